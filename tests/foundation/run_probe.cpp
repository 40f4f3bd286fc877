// A child for the RunAndWait tests: "run_probe.exe <report file> <exit code> [...]".
// It writes what it was given into the report file: its whole command line and the
// show state that its starter asked for its windows (-1 for none); then it exits
// with the exit code.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/unique_handle.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    ::GetStartupInfoA(&startup);
    const int asked = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    const std::string report = std::string(::GetCommandLineA()) + "\n" + std::to_string(asked) + "\n";
    {
        UniqueFile file(::CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        ::WriteFile(file.get(), report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    }
    return std::atoi(argv[2]);
}
