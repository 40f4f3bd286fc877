// Loaded into a running panel by the tests: writes the font every child of the
// process's visible windows holds into C:\panel_fonts.txt (UTF-8), then unloads
// itself. A font handle means something only inside the process that made it, so its
// face and size can be read only there. Lines: "screen<TAB>width<TAB>dots per inch",
// then one "window<TAB>control id<TAB>face<TAB>height<TAB>weight" per child; a child
// without a font of its own has the face "-".
#include <windows.h>

#include <string>

#include "foundation/unique_handle.h"

namespace {

HMODULE self = nullptr;
std::string lines;

std::string Utf8(const wchar_t* wide) {
    int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

BOOL CALLBACK AddChild(HWND child, LPARAM window) {
    std::string line = std::to_string(window) + "\t" + std::to_string(::GetDlgCtrlID(child)) + "\t";
    auto font = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
    LOGFONTW described{};
    if (font && ::GetObjectW(font, sizeof described, &described) == sizeof described)
        line += Utf8(described.lfFaceName) + "\t" + std::to_string(described.lfHeight) + "\t" +
                std::to_string(described.lfWeight);
    else
        line += "-\t0\t0";
    lines += line + "\n";
    return TRUE;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == ::GetCurrentProcessId() && ::IsWindowVisible(window))
        ::EnumChildWindows(window, AddChild, reinterpret_cast<LPARAM>(window));
    return TRUE;
}

// Written under a temporary name and renamed: the file is complete when it appears.
void WriteWhole(const char* path, const std::string& bytes) {
    const std::string part = std::string(path) + ".part";
    {
        UniqueFile file(
            ::CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return;
        DWORD written = 0;
        ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    ::MoveFileExA(part.c_str(), path, MOVEFILE_REPLACE_EXISTING);
}

DWORD WINAPI Probe(LPVOID) {
    const int dpi = ::GetDeviceCaps(UniqueScreenDC(::GetDC(nullptr)).get(), LOGPIXELSY);
    lines = "screen\t" + std::to_string(::GetSystemMetrics(SM_CXSCREEN)) + "\t" + std::to_string(dpi) + "\n";
    ::EnumWindows(AddWindow, 0);
    WriteWhole("C:\\panel_fonts.txt", lines);
    ::FreeLibraryAndExitThread(self, 0);
    return 0;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        UniqueHandleKernel thread(::CreateThread(nullptr, 0, Probe, nullptr, 0, nullptr));
    }
    return TRUE;
}
