#include "installer/system_library.h"

#include <string>

namespace {

// Declared here so that older headers and systems need not know the call.
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);

// Windows without the search flags (Windows 7 before its loader update) refuses the
// flag; the full path of the system folder names the same file there. For a 32-bit
// process under WOW64 the system folder's path reaches its own system folder too.
HMODULE LoadFromSystemFolder(const wchar_t* fileName) {
    if (HMODULE module = ::LoadLibraryExW(fileName, nullptr, kSearchSystem32)) return module;
    if (::GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder) + L"\\" + fileName;
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

bool LoadLibrariesFromSystemFolderOnly() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    auto set = kernel ? reinterpret_cast<SetDefaultDllDirectoriesCall>(
                            reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")))
                      : nullptr;
    return set && set(kSearchSystem32);
}

CSystemLibrary::CSystemLibrary(const wchar_t* fileName) : module_(LoadFromSystemFolder(fileName)) {}
