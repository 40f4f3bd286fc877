// What start_recorder.exe wrote: one entry per start of a program it stood in for,
// with the show command its starter asked for. And how tests put it in place: as a
// member of a payload, or as the prefix's handler of web addresses.
#pragma once
#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/unique_handle.h"
#include "support/test_support.h"

namespace start_record {

constexpr char kRecordFile[] = "C:\\started_programs.txt";
// While this file exists, every recorder waits after recording.
constexpr char kHoldFile[] = "C:\\hold_starts.txt";
constexpr char kRecorder[] = "start_recorder.exe";

struct Start {
    int showCommand = -1;
    DWORD flags = 0;
    std::string commandLine;
};

inline std::vector<Start> Starts() {
    std::vector<Start> starts;
    std::istringstream lines(testing_support::ReadFileText(kRecordFile));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Start start;
        std::istringstream fields(line);
        fields >> start.showCommand >> start.flags;
        std::getline(fields >> std::ws, start.commandLine);
        starts.push_back(start);
    }
    return starts;
}

// The starts whose command line holds `part`.
inline std::vector<Start> StartsWith(const std::string& part) {
    std::vector<Start> found;
    for (const Start& start : Starts())
        if (start.commandLine.find(part) != std::string::npos) found.push_back(start);
    return found;
}

// True while a process of that program file name runs (compared without letter case).
inline bool ProgramRunning(const wchar_t* name) {
    UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0) return true;
    return false;
}

// The starts whose command line holds `part`, counted once the first of them is
// recorded and no process of `program` runs any more (each start is recorded before
// its process ends); 0 when none came within the limit.
inline size_t SettledStarts(const std::string& part, const wchar_t* program, std::chrono::milliseconds limit) {
    if (!testing_support::WaitFor([&] { return !StartsWith(part).empty(); }, limit)) return 0;
    testing_support::WaitFor([&] { return !ProgramRunning(program); }, limit);
    return StartsWith(part).size();
}

// The recorder copied into the prefix (a command line carries a path there well) and
// made the program that opens http and https addresses.
inline bool RegisterRecorderForWebAddresses(const std::string& folder) {
    std::string source = testing_support::TestProgramFolder();
    if (source.compare(0, 5, "unix\\") == 0) source = "\\\\?\\" + source;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string recorder = folder + kRecorder;
    if (!::CopyFileA((source + kRecorder).c_str(), recorder.c_str(), FALSE)) return false;
    for (const char* scheme : {"http", "https"}) {
        HKEY key = nullptr;
        const std::string command = std::string(scheme) + "\\shell\\open\\command";
        if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, command.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            return false;
        UniqueHKey owned(key);
        const std::string value = "\"" + recorder + "\" \"%1\"";
        if (::RegSetValueExA(owned.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
            return false;
        // A DDE conversation would go to a browser that is not there.
        ::RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string(scheme) + "\\shell\\open\\ddeexec").c_str());
    }
    return true;
}

}  // namespace start_record
