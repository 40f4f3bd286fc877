// The information dialog of the real panel with the engine stand-in answering
// "showme": its fields, copy buttons, clickable addresses and its layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "panel_driver.h"
#include "resources/panel/resource.h"
#include "support/test_support.h"

using namespace panel_testing;
using testing_support::FileExists;
using testing_support::ClearClipboard;
using testing_support::ClipboardText;
using testing_support::WaitFor;

namespace {
constexpr auto kDialogLimit = 15s;
const int kVersion = IDC_VERSION, kOuterUrl = IDC_OUTER_URL, kLocalUrl = IDC_LOCAL_URL, kFolder = IDC_INSTALL_FOLDER;
const int kCopyOuter = IDC_COPY_OUTER, kCopyLocal = IDC_COPY_LOCAL, kCopyFolder = IDC_COPY_FOLDER, kClose = IDC_CLOSE;

// Polls FindDialogWithText until it finds the dialog or kDialogLimit runs out. The result comes
// from the captured handle, not from WaitFor's return, so a timeout gives null.
HWND WaitInformation(PanelScene& scene) {
    HWND dialog = nullptr;
    WaitFor(
        [&] {
            dialog = FindDialogWithText(scene.ProcessId(), L"Orm·防入侵集群系统 - 基本信息");
            return dialog != nullptr;
        },
        kDialogLimit);
    return dialog;
}

const char kFullRecord[] =
    "[standin]\r\nversion=1.1.0\r\nouterurl=http://203.0.113.7:6689\r\nuser=admin\r\npass=secret\r\n";

// The stand-in with `record` and a panel started normally; the information dialog
// that the start opens, or null when it did not come.
HWND StartWithInformation(PanelScene& scene, const std::string& record) {
    // EXPECT rather than ASSERT, because the helper returns a handle. A failed write or start is
    // recorded, and the caller's non-null check on the dialog then stops the test.
    EXPECT_TRUE(scene.Engine().WriteSettings(record));
    EXPECT_TRUE(scene.Engine().Start());
    scene.Start();
    return WaitInformation(scene);
}
}  // namespace

TEST(PanelInformation, ShowsTheRecordAfterANormalStart) {
    PanelScene scene;
    HWND dialog = StartWithInformation(scene, kFullRecord);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ChildText(dialog, kVersion), L"1.1.0");
    EXPECT_EQ(ChildText(dialog, kOuterUrl), L"http://203.0.113.7:6689");
    EXPECT_EQ(ChildText(dialog, kLocalUrl), L"http://localhost:6689");
    EXPECT_EQ(ChildText(dialog, kFolder), L"C:\\ormvex_test\\");
    // With a full record, every copy button shows and IDOK stays hidden.
    for (int copy : {kCopyOuter, kCopyLocal, kCopyFolder}) EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, copy)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDOK)));
    RECT r = WindowRect(dialog);
    // The scaled window size that ExpectLayout's placements are computed against.
    EXPECT_EQ(r.right - r.left, 802);
    EXPECT_EQ(r.bottom - r.top, 510);
    SaveScreenshot(dialog, "panel_information");
    // The close button ends it; the panel stays in the tray.
    ClickControl(dialog, kClose);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, kDialogLimit));
    EXPECT_TRUE(scene.IsRunning());
}

TEST(PanelInformation, MissingOuterAddressLeavesItsFieldEmptyAndHidesItsCopyButton) {
    PanelScene scene;
    ASSERT_TRUE(RegisterAddressRecorder(scene.Folder()));
    // The record has no outerurl line, so the outer field gets no text.
    HWND dialog = StartWithInformation(scene, "[standin]\r\nversion=1.1.0\r\n");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ChildText(dialog, kOuterUrl), L"");
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, kCopyOuter)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, kCopyLocal)));
    SaveScreenshot(dialog, "panel_information_no_outer_address");
    // A click on the empty field opens nothing; one on the local address opens it.
    ClickControl(dialog, kOuterUrl);
    ClickControl(dialog, kLocalUrl);
    EXPECT_EQ(WaitOpenedAddress(), "http://localhost:6689");
}

struct CopyCase {
    const char* name;
    int button;
    const char* expected;
};

class PanelInformationCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(PanelInformationCopy, PutsExactlyTheTextOnTheClipboard) {
    const CopyCase& c = GetParam();
    PanelScene scene;
    HWND dialog = StartWithInformation(scene, kFullRecord);
    ASSERT_NE(dialog, nullptr);
    // Clearing first keeps clipboard text from an earlier run from satisfying the wait. On
    // failure, the clipboard's current text is printed.
    ClearClipboard();
    ClickControl(dialog, c.button);
    EXPECT_TRUE(WaitFor([&] { return ClipboardText() == c.expected; }, kDialogLimit)) << ClipboardText();
}

INSTANTIATE_TEST_SUITE_P(Buttons, PanelInformationCopy,
                         ::testing::Values(CopyCase{"outer", kCopyOuter, "http://203.0.113.7:6689"},
                                           CopyCase{"local", kCopyLocal, "http://localhost:6689"},
                                           CopyCase{"folder", kCopyFolder, "C:\\ormvex_test\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelInformation, SecondStartShowsItInTheRunningPanel) {
    PanelScene scene;
    ASSERT_TRUE(scene.Engine().WriteSettings(kFullRecord));
    ASSERT_TRUE(scene.Engine().Start());
    // An autorun start makes the panel resident without opening the information dialog, which the
    // next line checks.
    scene.Start("autorun");
    ASSERT_TRUE(scene.WaitResident());
    EXPECT_EQ(FindDialogWithText(scene.ProcessId(), L"Orm·防入侵集群系统 - 基本信息"), nullptr);
    // Start returns an index that identifies this second process to WaitExit.
    size_t second = scene.Start();
    DWORD code = 0;
    ASSERT_TRUE(scene.WaitExit(second, 15s, &code));
    // The second start ends with code 1 after handing over to the running panel.
    EXPECT_EQ(code, 1u);
    // Timing starts only once the second process has ended, so its own run time is not counted.
    auto handedOver = std::chrono::steady_clock::now();
    HWND dialog = WaitInformation(scene);
    ASSERT_NE(dialog, nullptr);
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - handedOver);
    // One pass of the status thread plus one exchange with the engine.
    EXPECT_LT(waited.count(), 1500) << "information dialog after " << waited.count() << " ms";
    std::printf("measured: second start ended to information dialog shown: %lld ms\n",
                static_cast<long long>(waited.count()));
}

// Counts, across every dialog-class window of the process (hidden ones included), the child texts
// equal to the information title. Two open information dialogs give 2.
static int OpenInformationDialogs(PanelScene& scene) {
    int open = 0;
    for (HWND window : ProcessWindows(scene.ProcessId(), L"#32770", true))
        for (const std::wstring& text : ChildTexts(window))
            if (text == L"Orm·防入侵集群系统 - 基本信息") ++open;
    return open;
}

TEST(PanelInformation, SignalWhileItIsOpenOpensNoSecondOne) {
    PanelScene scene;
    ASSERT_TRUE(scene.Engine().WriteSettings(kFullRecord));
    ASSERT_TRUE(scene.Engine().Start());
    scene.Start();
    ASSERT_NE(WaitInformation(scene), nullptr);
    // Writing showpanel.txt is the signal. Its removal shows that the panel has taken it.
    ASSERT_TRUE(testing_support::WriteFileBytes(scene.ConfigFile("showpanel.txt"), "1\r\n"));
    ASSERT_TRUE(WaitFor([&] { return !FileExists(scene.ConfigFile("showpanel.txt")); }, kDialogLimit));
    // The status thread's next passes see no file and no second dialog appears.
    EXPECT_FALSE(WaitFor([&] { return OpenInformationDialogs(scene) > 1; }, 1500ms));
    EXPECT_EQ(OpenInformationDialogs(scene), 1);
}

// Where the layout rule puts each control of the 538 x 348 template in the 802 x 510 window.
struct Placement {
    int id;
    // Each placement is checked by scaling 538 to 802 across and 348 to 510 down.
    int x, y, width, height;  // dialog units of the template
};

// Compares each control's window rectangle, taken relative to the dialog's top-left corner, with
// the template position scaled to the window size. For the version field, the expected left edge
// is 146 × 802 / 538 ≈ 217.6, the top is 64 × 510 / 348 ≈ 93.8, and the right is 422 × 802 / 538 ≈
// 629.1.
void ExpectLayout(HWND dialog) {
    const Placement placements[] = {{IDC_TITLE, 31, 9, 319, 19},     {kVersion, 146, 64, 276, 16},
                                    {kOuterUrl, 146, 221, 276, 16}, {kCopyOuter, 428, 216, 61, 24},
                                    {kLocalUrl, 146, 260, 276, 16}, {kCopyLocal, 428, 255, 62, 24},
                                    {kFolder, 146, 300, 276, 16},   {kCopyFolder, 428, 294, 61, 24}};
    RECT window = WindowRect(dialog);
    for (const Placement& p : placements) {
        RECT r = WindowRect(::GetDlgItem(dialog, p.id));
        double left = p.x * 802.0 / 538, top = p.y * 510.0 / 348;
        double right = (p.x + p.width) * 802.0 / 538, bottom = (p.y + p.height) * 510.0 / 348;
        // Dialog units become whole pixels before the scaling: two pixels of rounding.
        EXPECT_NEAR(r.left - window.left, left, 2.5) << p.id;
        EXPECT_NEAR(r.top - window.top, top, 2.5) << p.id;
        EXPECT_NEAR(r.right - window.left, right, 2.5) << p.id;
        EXPECT_NEAR(r.bottom - window.top, bottom, 2.5) << p.id;
    }
    RECT close = WindowRect(::GetDlgItem(dialog, kClose));
    // For the close button, only the left edge is scaled: 512 × 802 / 538 ≈ 763.2. Its size is a
    // fixed 18 pixels whatever the scaling.
    EXPECT_NEAR(close.left - window.left, 512 * 802.0 / 538, 2.5);
    EXPECT_EQ(close.right - close.left, 18);  // a quarter of the 72-pixel strip
    EXPECT_EQ(close.bottom - close.top, 18);
}

TEST(PanelInformation, ControlsSitWhereTheScalingPutsThem) {
    PanelScene scene;
    HWND dialog = StartWithInformation(scene, kFullRecord);
    ASSERT_NE(dialog, nullptr);
    ExpectLayout(dialog);
}

TEST(PanelInformation, ControlsSitInTheSamePlacesUnderALargerSystemFont) {
    // 144 dots per inch: the template's dialog units grow by half.
    UniqueHKey desktop;
    // Sets the user's LogPixels before the panel starts, so the panel reads 144 when it lays out
    // its template. UniqueHKey closes the key.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                desktop.put(), nullptr),
              ERROR_SUCCESS);
    DWORD dpi = 144;
    ASSERT_EQ(::RegSetValueExA(desktop.get(), "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi),
              ERROR_SUCCESS);
    PanelScene scene;
    HWND dialog = StartWithInformation(scene, kFullRecord);
    ASSERT_NE(dialog, nullptr);
    // Without this, a layout that passed could simply mean that the panel still ran at the normal
    // font.
    ASSERT_EQ(ProcessScreenDpi(scene.ProcessId(), scene.Folder()), 144) << "the panel runs with the larger font";
    ExpectLayout(dialog);
    RECT r = WindowRect(dialog);
    UniqueScreenDC screen(::GetDC(nullptr));
    // The green title band shows once the dialog has painted itself.
    WaitFor([&] { return ::GetPixel(screen.get(), r.left + 400, r.top + 4) == RGB(0x52, 0xC4, 0x1A); }, kDialogLimit);
    SaveScreenshot(dialog, "panel_information_large_font");
}
