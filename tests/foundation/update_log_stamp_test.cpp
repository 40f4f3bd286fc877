// The update log's time stamp, read by its pattern: "yyyy-mm-dd hh:mm:ss", the local
// time of the call, then a tab and the message.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "foundation/log.h"
#include "support/test_support.h"

namespace {

using Stamp = std::tuple<int, int, int, int, int, int>;

// Local time as a tuple, so two readings compare field by field, year first.
Stamp Now() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return Stamp(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

}  // namespace

TEST(UpdateLogStamp, LineBeginsWithTheLocalTimeInItsPattern) {
    testing_support::ScratchFolder dir;
    const std::string log = dir / "update.log";
    // Reading the clock on both sides of the write pins the stamp between them, even if the second
    // changes during the call.
    const Stamp before = Now();
    ASSERT_EQ(WriteUpdateLog("stamped", log), 1);
    const Stamp after = Now();
    const std::string line = testing_support::ReadFileText(log);

    // Each 'd' stands for a required digit, and every other character, including the tab, must
    // match exactly.
    const std::string pattern = "dddd-dd-dd dd:dd:dd\t";
    // The size check proves the file holds only one line: the stamp, the message and CRLF.
    ASSERT_EQ(line.size(), pattern.size() + std::string("stamped\r\n").size()) << line;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd')
            EXPECT_TRUE(line[i] >= '0' && line[i] <= '9') << "position " << i << ": " << line;
        else
            EXPECT_EQ(line[i], pattern[i]) << "position " << i << ": " << line;
    }
    EXPECT_EQ(line.substr(pattern.size()), "stamped\r\n");

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six numbers must parse; the test stops here if they don't.
    ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second), 6);
    const Stamp stamped(year, month, day, hour, minute, second);
    EXPECT_LE(before, stamped);
    EXPECT_LE(stamped, after);
}
