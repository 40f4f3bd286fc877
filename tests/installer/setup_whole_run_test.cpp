// A whole interactive new installation whose payload carries the start recorder as
// the panel program (and the updater), with the recorder also standing in for the
// browser: the new panel is started with "autorun" and show command 8 (shown, not
// activated), and a double click on the success dialog's open area or product link
// opens its page once.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/text.h"
#include "payload_carrier.h"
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
constexpr char kFolder[] = "C:\\ormvexshown\\";
constexpr int kShowWithoutActivation = 8;  // SW_SHOWNA

TEST(SetupWholeRun, PanelStartsWithShowCommand8AndSuccessDialogDoubleClicksActOnce) {
    ASSERT_TRUE(start_record::RegisterRecorderForWebAddresses("C:\\setup\\"));
    SetupRun run("", testing_support::Fixture("payload_recorded_panel.zip"));
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartNewInstallation(run, dialog, L"C:\\ormvexshown\\"));
    HWND success = run.WaitSuccessDialog(120s);
    ASSERT_NE(success, nullptr) << UpdateLog(kFolder);

    // The panel was started before the success dialog, shown without activation.
    const std::string panel = std::string(kFolder) + "OrmVexPanel.exe";
    ASSERT_TRUE(WaitFor([&] { return !StartsWith(panel).empty(); }, kRecorderEndLimit))
        << ReadFileText(start_record::kRecordFile);
    const auto panelStarts = StartsWith(panel);
    ASSERT_EQ(panelStarts.size(), 1u) << ReadFileText(start_record::kRecordFile);
    EXPECT_NE(panelStarts[0].commandLine.find(" autorun"), std::string::npos) << panelStarts[0].commandLine;
    EXPECT_TRUE(panelStarts[0].flags & STARTF_USESHOWWINDOW) << panelStarts[0].flags;
    EXPECT_EQ(panelStarts[0].showCommand, kShowWithoutActivation);

    // The open area opens the local address, the product link the product page: once each.
    const std::string local = ToGbk(ChildText(success, kAddressField));
    ASSERT_EQ(local.rfind("http://localhost:6689/", 0), 0u) << local;
    struct Case {
        int control;
        std::string page;
    } cases[] = {{kOpenArea, local}, {kProductLink, "/soft/vex/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        SendDoubleClickNotifications(success, c.control);
        EXPECT_EQ(start_record::SettledStarts(c.page, L"start_recorder.exe", kRecorderEndLimit), 1u)
            << ReadFileText(start_record::kRecordFile);
    }
    EXPECT_TRUE(::IsWindow(success));
    PressButton(success, kCloseButton);
    EXPECT_TRUE(run.WaitExit(20s));
}

}  // namespace
