// The panel's own command-line words: only the second blank-separated word counts,
// letters in any case; "uninstall" must be the whole word, "autorun" may be part of it.
#include <gtest/gtest.h>

#include "panel_driver.h"
#include "resources/panel/resource.h"
#include "support/test_support.h"

using namespace panel_testing;
using testing_support::WaitFor;

namespace {
constexpr auto kDialogLimit = 15s;
constexpr auto kExitLimit = 15s;
constexpr auto kQuietSpan = 3s;
const wchar_t kInformationTitle[] = L"Orm·防入侵集群系统 - 基本信息";
enum Start { kUninstall, kNormal, kAutorun };
}  // namespace

struct WordCase {
    const char* name;
    const char* arguments;  // after the quoted program path and one blank
    Start start;
};

class PanelCommandLine : public ::testing::TestWithParam<WordCase> {};

TEST_P(PanelCommandLine, SecondWordDecidesTheStart) {
    const WordCase& c = GetParam();
    PanelScene scene;
    ASSERT_TRUE(scene.Engine().WriteSettings("[standin]\r\n"));
    ASSERT_TRUE(scene.Engine().Start());
    scene.Start(c.arguments);
    if (c.start == kUninstall) {
        // The uninstall's first question; declining it ends the panel with 0.
        HWND question = WaitDialogWithText(scene.ProcessId(), L"软件卸载", kDialogLimit);
        ASSERT_NE(question, nullptr) << "no uninstall";
        EXPECT_EQ(scene.WaitMainWindow(0ms), nullptr);
        ClickControl(question, IDCANCEL);
        DWORD code = 99;
        ASSERT_TRUE(scene.WaitExit(0, kExitLimit, &code));
        EXPECT_EQ(code, 0u);
        return;
    }
    ASSERT_TRUE(scene.WaitResident()) << "no normal start";
    EXPECT_EQ(FindDialogWithText(scene.ProcessId(), L"软件卸载"), nullptr);
    if (c.start == kNormal) {
        // A normal start shows the information dialog half a second after start.
        HWND information = WaitDialogWithText(scene.ProcessId(), kInformationTitle, kDialogLimit);
        ASSERT_NE(information, nullptr);
        ASSERT_TRUE(AnswerDialog(information, IDC_CLOSE));
    } else {
        // A normal start's dialog comes within a second of the start-up timer.
        EXPECT_FALSE(WaitFor([&] { return FindDialogWithText(scene.ProcessId(), kInformationTitle) != nullptr; },
                             kQuietSpan));
    }
    EXPECT_TRUE(scene.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Words, PanelCommandLine,
    ::testing::Values(WordCase{"capitals", "UNINSTALL", kUninstall},
                      WordCase{"two_blanks_before", " uninstall", kUninstall},
                      WordCase{"third_word_ignored", "UnInstall extra", kUninstall},
                      WordCase{"only_beginning_with_uninstall", "uninstallx", kNormal},
                      WordCase{"uninstall_as_third_word", "x uninstall", kNormal},
                      WordCase{"autorun_inside_a_word", "xAUTORUNx", kAutorun}),
    [](const auto& info) { return std::string(info.param.name); });
