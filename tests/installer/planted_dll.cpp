// A DLL left beside the installer under the name of one of the system's DLLs: when
// any process loads it, it appends that process's program path and its own path to
// C:\planted_dll_loaded.txt. It exports nothing the real DLL has.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char program[MAX_PATH] = {}, library[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    ::GetModuleFileNameA(self, library, MAX_PATH);
    const std::string line = std::string(program) + " loaded " + library + "\r\n";
    HANDLE file = ::CreateFileA("C:\\planted_dll_loaded.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    return TRUE;
}
