// The watchdog's log keeps to its size limit with one older file, and its lines keep
// their layout across the rollover.
#include <gtest/gtest.h>

#include <string>

#include "foundation/files.h"
#include "service/service_log.h"
#include "support/test_support.h"

using testing_support::FileExists;
using testing_support::ReadFileText;
using testing_support::WriteFileBytes;

namespace {

// "yyyy-mm-dd hh:mm:ss<TAB>x\r\n"
constexpr std::size_t kLineOfX = 19 + 1 + 1 + 2;

std::string LogPath() { return ServiceLogFolder() + kServiceLogName; }
std::string OldPath() { return ServiceLogFolder() + kServiceLogRolloverName; }

// Earlier lines of the given total size, as a crash loop would have left them.
std::string Filler(std::size_t size) {
    std::string text;
    while (text.size() + 64 <= size) text += std::string(60, 'a') + "\r\n";
    text += std::string(size - text.size(), 'b');
    return text;
}

bool IsOneLineOfX(const std::string& text) {
    return text.size() == kLineOfX && text[4] == '-' && text[10] == ' ' && text.substr(19) == "\tx\r\n";
}

}  // namespace

TEST(ServiceLog, LineThatWouldPassTheLimitMovesTheLogToTheOlderFileAndBeginsANewOne) {
    struct Case {
        const char* label;
        std::size_t before;   // size of the log before the line
        bool olderFileThere;  // an earlier rollover left its file
        bool rolls;
    };
    const Case cases[] = {
        {"the line just fits", kServiceLogLimitBytes - kLineOfX, false, false},
        {"one byte too many", kServiceLogLimitBytes - kLineOfX + 1, false, true},
        {"a log already past the limit", kServiceLogLimitBytes + 5000, false, true},
        {"the older file is replaced", kServiceLogLimitBytes, true, true},
        {"a small log", 100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CreateFolderPath(ServiceLogFolder());
        ::DeleteFileA(OldPath().c_str());
        const std::string before = Filler(c.before);
        ASSERT_TRUE(WriteFileBytes(LogPath(), before));
        if (c.olderFileThere) {
            ASSERT_TRUE(WriteFileBytes(OldPath(), "older\r\n"));
        }

        ASSERT_EQ(WriteServiceLog("x"), 1);
        const std::string log = ReadFileText(LogPath());
        if (c.rolls) {
            EXPECT_TRUE(IsOneLineOfX(log)) << log.size();
            EXPECT_TRUE(ReadFileText(OldPath()) == before) << "the older file holds the whole log as it was";
        } else {
            ASSERT_EQ(log.size(), before.size() + kLineOfX);
            EXPECT_TRUE(log.compare(0, before.size(), before) == 0) << "the earlier lines stay";
            EXPECT_TRUE(IsOneLineOfX(log.substr(before.size())));
            EXPECT_EQ(ReadFileText(OldPath()), c.olderFileThere ? "older\r\n" : "");
        }
        EXPECT_LE(log.size(), kServiceLogLimitBytes);
        ::DeleteFileA(LogPath().c_str());
    }
}
