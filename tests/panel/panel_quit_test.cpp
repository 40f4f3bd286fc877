// Leaving the tray through the menu's quit entry and its confirmation dialog.
#include <gtest/gtest.h>

#include "panel_driver.h"
#include "resources/panel/resource.h"
#include "support/test_support.h"

using namespace panel_testing;
using testing_support::WaitFor;

namespace {
constexpr auto kDialogLimit = 10s;
constexpr auto kExitLimit = 10s;
const int kCheckPicture = IDC_CHECK_PICTURE;

// Opens the tray menu, picks the quit entry and polls up to kDialogLimit for the confirmation
// dialog; returns null if the menu never opens or the dialog never appears, since WaitFor's result
// is ignored and dialog stays null.
HWND OpenQuitDialog(PanelScene& scene) {
    HWND menu = scene.OpenTrayMenu();
    if (!menu) return nullptr;
    scene.ChooseMenuEntry(menu, kQuit);
    HWND dialog = nullptr;
    WaitFor(
        [&] {
            dialog = FindDialogWithText(scene.ProcessId(), L"退出托盘确认");
            return dialog != nullptr;
        },
        kDialogLimit);
    return dialog;
}
}  // namespace

// tickBox says whether the check picture is clicked before OK; autorunKept is whether the autorun
// value should still exist after the panel exits; name labels the instance and its screenshot.
struct QuitCase {
    const char* name;
    bool tickBox;
    bool autorunKept;
};

class PanelQuit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(PanelQuit, ConfirmedQuitEndsThePanel) {
    const QuitCase& c = GetParam();
    PanelScene scene;
    scene.Start("autorun");
    ASSERT_TRUE(scene.WaitResident());
    // The autorun value is checked present first, so the check after exit reflects only what the
    // quit did.
    ASSERT_TRUE(AutorunValuePresent());
    HWND dialog = OpenQuitDialog(scene);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ChildText(dialog, IDC_CHECK_LABEL), L"以后不再显示托盘");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, IDCANCEL)));
    const int kOrange = 3;  // the question icon
    EXPECT_TRUE(WaitFor([&] { return MessageKindColour(dialog) == kOrange; }, kDialogLimit));
    if (c.tickBox) {
        // The picture control shows another bitmap once the click was handled.
        HWND box = ::GetDlgItem(dialog, kCheckPicture);
        LRESULT before = ::SendMessageW(box, STM_GETIMAGE, IMAGE_BITMAP, 0);
        ClickControl(dialog, kCheckPicture);
        ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(box, STM_GETIMAGE, IMAGE_BITMAP, 0) != before; }, kDialogLimit));
    }
    SaveScreenshot(dialog, std::string("panel_quit_") + c.name);
    ClickControl(dialog, IDOK);
    // 99 fails the check below, so an exit code left unwritten cannot pass as 0.
    DWORD code = 99;
    // Index 0 is the panel started above.
    ASSERT_TRUE(scene.WaitExit(0, kExitLimit, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(AutorunValuePresent(), c.autorunKept);
}

// The name generator gives instances such as Box/PanelQuit.ConfirmedQuitEndsThePanel/box_ticked.
INSTANTIATE_TEST_SUITE_P(Box, PanelQuit,
                         ::testing::Values(QuitCase{"box_empty", false, true}, QuitCase{"box_ticked", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelQuitDialog, CancelKeepsThePanelInTheTray) {
    PanelScene scene;
    scene.Start("autorun");
    ASSERT_TRUE(scene.WaitResident());
    HWND dialog = OpenQuitDialog(scene);
    ASSERT_NE(dialog, nullptr);
    // The box is ticked before Cancel, so the autorun check below shows that a cancelled quit
    // ignores it.
    ClickControl(dialog, kCheckPicture);
    ClickControl(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, kDialogLimit));
    EXPECT_TRUE(scene.IsRunning());
    EXPECT_TRUE(AutorunValuePresent());
    // Escape answers like Cancel.
    dialog = OpenQuitDialog(scene);
    ASSERT_NE(dialog, nullptr);
    ::PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, kDialogLimit));
    EXPECT_TRUE(scene.IsRunning());
}
