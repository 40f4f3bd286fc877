// RunAndWait seen from the child: its command line exactly as given, its window asked
// to stay hidden, and a child that fails is still one that was started and waited for.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/process.h"
#include "support/test_support.h"

namespace {

using testing_support::ReadFileText;
using testing_support::ScratchFolder;

struct Report {
    std::string commandLine;
    std::string askedShow;  // the show state the child's windows were given, "-1" for none
};

Report ReadReport(const std::string& path) {
    const std::string text = ReadFileText(path);
    Report report;
    const std::size_t first = text.find('\n');
    const std::size_t second = text.find('\n', first + 1);
    if (first == std::string::npos || second == std::string::npos) return report;
    report.commandLine = text.substr(0, first);
    report.askedShow = text.substr(first + 1, second - first - 1);
    return report;
}

}  // namespace

TEST(RunAndWait, ChildGetsTheParametersUnchangedAHiddenWindowAndMayFail) {
    ScratchFolder dir;
    const std::string probe = testing_support::TestProgramFolder() + "run_probe.exe";
    struct Case {
        const char* label;
        std::string rest;  // behind the report path
    };
    const Case cases[] = {
        {"exit code 0", " 0"},
        {"blanks inside and behind the parameters", " 0 a  b   \"c  d\"  "},
        {"a child that fails", " 7 failing"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string report = dir / ("report" + std::to_string(++n) + ".txt");
        const std::string parameters = report + c.rest;
        EXPECT_EQ(RunAndWait(probe, parameters), 1) << "started and waited for, whatever its exit code";
        const Report seen = ReadReport(report);
        EXPECT_EQ(seen.commandLine, probe + " " + parameters);
        EXPECT_EQ(seen.askedShow, std::to_string(SW_HIDE)) << "its window is hidden";
    }
}
