/*
 * Places the watchdog's log in a log folder beside the program; lines go through the shared writer
 * with its size limit and rollover.
 */
#include "service/service_log.h"

#include <windows.h>

#include "foundation/files.h"
#include "foundation/log.h"

std::string ServiceLogFolder() { return ModuleFolder() + "log\\"; }

void CreateServiceLogFolder() {
    const std::string folder = ServiceLogFolder();
    if (!PathIs(folder, true)) ::CreateDirectoryA(folder.c_str(), nullptr);
}

int WriteServiceLog(const std::string& text) {
    LogLineOptions options;
    options.createFolder = true;
    // Line feeds inside a text are passed on unchanged.
    options.removeLineFeeds = false;
    options.maxBytes = kServiceLogLimitBytes;
    options.rolloverPath = ServiceLogFolder() + kServiceLogRolloverName;
    return AppendLogLine(ServiceLogFolder() + kServiceLogName, text, options);
}
