// The shell's runs as they would reach Windows: RecordShellRun stands in for
// ShellExecuteA at a product's seam, records each call and still makes it (Wine starts
// the program but shows no window for a console program, whatever show command it
// was handed).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

struct ShellRun {
    bool noWindow;
    std::string verb, file, parameters;
    bool directoryNull;
    std::string directory;
    INT show;
};

inline std::vector<ShellRun> seenShellRuns;

inline HINSTANCE WINAPI RecordShellRun(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                       INT show) {
    auto text = [](LPCSTR t) { return std::string(t ? t : ""); };
    seenShellRuns.push_back(
        {window == nullptr, text(verb), text(file), text(parameters), directory == nullptr, text(directory), show});
    return ::ShellExecuteA(window, verb, file, parameters, directory, show);
}

}  // namespace testing_support
