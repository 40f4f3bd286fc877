#include "foundation/log.h"

#include <windows.h>

#include "foundation/files.h"
#include "foundation/text.h"

namespace {

// Size of the file in bytes; 0 when it is missing.
unsigned long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A failed move (the old file held open without delete sharing) leaves the log as it
// is; the next line tries again.
void RollOverIfFull(const std::string& path, std::size_t lineBytes, const LogLineOptions& options) {
    if (options.maxBytes == 0 || options.rolloverPath.empty()) return;
    const unsigned long long size = FileSize(path);
    if (size == 0 || size + lineBytes <= options.maxBytes) return;
    ::MoveFileExA(path.c_str(), options.rolloverPath.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int AppendLogLine(const std::string& path, const std::string& message, const LogLineOptions& options) {
    if (options.createFolder) {
        const size_t slash = path.find_last_of('\\');
        if (slash != std::string::npos) {
            const std::string folder = path.substr(0, slash);
            if (!PathIs(folder, true)) ::CreateDirectoryA(folder.c_str(), nullptr);
        }
    }
    std::string line = NowStampText() + "\t" + message;
    if (options.removeLineFeeds) ReplaceAll("\n", line, "");
    // On disk every line feed becomes a carriage return and a line feed, the line ends with both.
    std::size_t lineBytes = line.size() + 2;
    for (char c : line) lineBytes += c == '\n' ? 1 : 0;
    RollOverIfFull(path, lineBytes, options);
    return WriteTextFile(path, true, true, line);
}

int WriteUpdateLog(const std::string& message, const std::string& path) {
    return AppendLogLine(path.empty() ? ModuleFolder() + "log\\update.log" : path, message, LogLineOptions{});
}
