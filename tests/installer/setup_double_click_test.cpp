// A double click on a tick or a link of the setup window acts once: the window gets
// the click and then the double-click notification, and only the click counts. The
// start recorder stands in for the browser, one entry per page opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "setup_driver.h"
#include "start_record.h"
#include "support/test_support.h"

using namespace setup_testing;
using start_record::StartsWith;
using testing_support::ReadFileText;
using testing_support::WaitFor;

namespace {

constexpr auto kWindowLimit = 20s;
constexpr auto kRecorderEndLimit = 20s;

bool Checked(HWND dialog, int boxId) {
    return ::SendMessageW(::GetDlgItem(dialog, boxId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The shell has started every recorder it will start for the page before the
// notification that asked for it returned.
size_t Openings(const std::string& page) {
    return start_record::SettledStarts(page, L"start_recorder.exe", kRecorderEndLimit);
}

struct DoubleClickCase {
    const char* name;
    int control;
    int box;            // a tick's hidden check box, or 0 for a link
    const char* page;   // a link's page path
};

void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.name; }

class SetupDoubleClick : public ::testing::TestWithParam<DoubleClickCase> {};

TEST_P(SetupDoubleClick, ActsOnce) {
    const DoubleClickCase& c = GetParam();
    ASSERT_TRUE(start_record::RegisterRecorderForWebAddresses("C:\\setup\\"));
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    const bool before = c.box && Checked(dialog, c.box);
    SendDoubleClickNotifications(dialog, c.control);
    if (c.box) {
        EXPECT_EQ(Checked(dialog, c.box), !before);
    } else {
        EXPECT_EQ(Openings(c.page), 1u) << ReadFileText(start_record::kRecordFile);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SetupWindow, SetupDoubleClick,
    ::testing::Values(DoubleClickCase{"AgreementTick", kAgreeTick, kAgreeBox, nullptr},
                      DoubleClickCase{"DesktopTick", kDesktopTick, kDesktopBox, nullptr},
                      DoubleClickCase{"AgreementLink", kAgreementLink, 0, "/document/xuke.html"},
                      DoubleClickCase{"ProductLink", kProductLink, 0, "/soft/vex/"}),
    [](const ::testing::TestParamInfo<DoubleClickCase>& info) { return std::string(info.param.name); });

}  // namespace
