// Stands in for a program that the installer or the shell starts (the panel, the
// engine, the browser): appends one line per start to C:\started_programs.txt,
// "<wShowWindow> <dwFlags> <command line>" from the STARTUPINFO its starter gave.
// While C:\hold_starts.txt exists it then waits, so that a test can hold a starter
// that waits for it at that point.
#include <windows.h>

#include <string>

#include "foundation/unique_handle.h"

namespace {
constexpr char kRecordFile[] = "C:\\started_programs.txt";
constexpr char kHoldFile[] = "C:\\hold_starts.txt";
// Two recorders may start at once; the one that finds the file in use tries again.
constexpr int kAppendAttempts = 200;
constexpr DWORD kAppendRetryMs = 10;
// A hold file a test forgot cannot keep the program for ever.
constexpr DWORD kHoldLimitMs = 300000;
constexpr DWORD kHoldPollMs = 50;

bool Append(const std::string& line) {
    UniqueFile file(::CreateFileA(kRecordFile, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return ::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoA(&startup);
    const std::string line = std::to_string(startup.wShowWindow) + " " + std::to_string(startup.dwFlags) + " " +
                             ::GetCommandLineA() + "\r\n";
    bool recorded = false;
    for (int attempt = 0; attempt < kAppendAttempts && !recorded; ++attempt) {
        recorded = Append(line);
        if (!recorded) ::Sleep(kAppendRetryMs);
    }
    for (DWORD waited = 0; waited < kHoldLimitMs && ::GetFileAttributesA(kHoldFile) != INVALID_FILE_ATTRIBUTES;
         waited += kHoldPollMs)
        ::Sleep(kHoldPollMs);
    return recorded ? 0 : 1;
}
