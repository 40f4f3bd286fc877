// Time-stamped log lines: "2026-03-07 09:05:03<TAB>message\r\n", appended in one
// open-write-close, so a line is on disk when the call returns. A log may be given a
// size limit with one rollover file.
#pragma once
#include <string>

struct LogLineOptions {
    bool removeLineFeeds = true;     // the installer's log drops "\n" from messages
    bool createFolder = false;       // the watchdog creates its log folder (one level)
    // 0: the file grows without limit. Otherwise a line that would take a non-empty
    // file past maxBytes first moves the file to rolloverPath (replacing an earlier
    // one), and the line begins a new file.
    unsigned long long maxBytes = 0;
    std::string rolloverPath;
};

// Appends one stamped line to path; 1 when written, 0 when the file cannot be opened.
int AppendLogLine(const std::string& path, const std::string& message, const LogLineOptions& options);

// The installer's log: path empty selects ModuleFolder() + "log\update.log".
int WriteUpdateLog(const std::string& message, const std::string& path = std::string());
