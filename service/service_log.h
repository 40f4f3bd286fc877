// The watchdog's log "log\ormipsd.log" below the program folder, with the same line
// layout as the installer's log. It is kept to 1 MiB (about 25,000 lines, a day of an
// engine that fails every few seconds) plus one older file "ormipsd.log.1".
#pragma once
#include <string>

inline constexpr unsigned long long kServiceLogLimitBytes = 1024 * 1024;
inline constexpr char kServiceLogName[] = "ormipsd.log";
inline constexpr char kServiceLogRolloverName[] = "ormipsd.log.1";

std::string ServiceLogFolder();
// Creates the log folder (one level) when it is missing.
void CreateServiceLogFolder();
// Appends one stamped line, creating the log folder when it is gone; a line that
// cannot be written is lost silently.
int WriteServiceLog(const std::string& text);
