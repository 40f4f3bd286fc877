// A double click on a tick box reaches the setup window as a click and then a
// double-click notification; the box must flip once, not twice.
#include <gtest/gtest.h>
#include <windows.h>

#include "setup_driver.h"
#include "support/test_support.h"

using namespace setup_testing;

namespace {

bool Checked(HWND dialog, int boxId) {
    return ::SendMessageW(::GetDlgItem(dialog, boxId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// What the mouse sends to a control for a double click at its centre.
void DoubleClick(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    RECT r{};
    ::GetClientRect(control, &r);
    const LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(control, WM_LBUTTONUP, 0, at);
    ::SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(control, WM_LBUTTONUP, 0, at);
}

TEST(SetupClicks, DoubleClickOnATickFlipsItOnce) {
    struct Case {
        int tick, box;  // the drawn tick and the hidden check box it drives
        bool before;
    } cases[] = {{kAgreeTick, kAgreeBox, false}, {kDesktopTick, kDesktopBox, true}};
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(30s);
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        ASSERT_EQ(Checked(dialog, c.box), c.before);
        DoubleClick(dialog, c.tick);
        // The messages are sent, not posted: both notifications have been handled
        // when the last send returns.
        EXPECT_EQ(Checked(dialog, c.box), !c.before);
    }
}

}  // namespace
