// Things that overlap in the real panel: one action at a time (tray menu, double-click,
// the second instance's signal), closing while an action or an exchange runs, the
// installer's quit signal while the information dialog is open, and the tray icon
// after the shell announces a new notification area.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "panel_driver.h"
#include "resources/panel/resource.h"
#include "support/test_support.h"

using namespace panel_testing;
using testing_support::FileExists;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {
constexpr auto kDialogLimit = 15s;
constexpr auto kExitLimit = 15s;
// The status thread looks at the signal files every 500 ms.
constexpr auto kSignalLimit = 5s;
// What must not happen gets this long: an allowed menu or dialog shows within a few
// hundred milliseconds.
constexpr auto kQuietSpan = 2s;
// Part of an exchange with an engine that never answers (about 4 s in all).
constexpr auto kWithinTheExchange = 2s;
constexpr auto kStateLimit = 15s;
const UINT kTrayCallback = WM_USER + 100;
const UINT kTrayIconId = 134;
const int kCloseButton = IDC_CLOSE;
const int kGreenIcon = 0;
const wchar_t kInformationTitle[] = L"Orm·防入侵集群系统 - 基本信息";

void PostTrayEvent(HWND mainWindow, UINT mouseMessage) {
    ::PostMessageW(mainWindow, kTrayCallback, kTrayIconId, mouseMessage);
}

size_t InformationDialogs(DWORD processId) {
    size_t count = 0;
    for (HWND dialog : ProcessWindows(processId, L"#32770", true))
        for (const std::wstring& text : ChildTexts(dialog))
            if (text == kInformationTitle) ++count;
    return count;
}

bool MenuShows(DWORD processId) { return !ProcessWindows(processId, L"#32768", true).empty(); }

// A resident panel (autorun start) beside a running stand-in with `settings`.
HWND ResidentPanel(PanelScene& scene, const std::string& settings) {
    StartEngineAndResidentPanel(scene, settings);
    return scene.WaitMainWindow();
}
}  // namespace

TEST(PanelOverlap, DoubleClickOpensInformationAndTheTrayWaitsForItsEnd) {
    PanelScene scene;
    HWND mainWindow = ResidentPanel(scene, "[standin]\r\n");
    ASSERT_NE(mainWindow, nullptr);
    PostTrayEvent(mainWindow, WM_LBUTTONDBLCLK);
    HWND information = WaitDialogWithText(scene.ProcessId(), kInformationTitle, kDialogLimit);
    ASSERT_NE(information, nullptr) << "the double-click opened no information dialog";

    // While it is open: no menu, no second dialog from a double-click or from a second start.
    PostTrayEvent(mainWindow, WM_RBUTTONDOWN);
    EXPECT_FALSE(WaitFor([&] { return MenuShows(scene.ProcessId()); }, kQuietSpan)) << "a menu opened inside the action";
    if (MenuShows(scene.ProcessId())) ::PostMessageW(ProcessWindows(scene.ProcessId(), L"#32768", true).front(),
                                                     WM_KEYDOWN, VK_ESCAPE, 0);
    PostTrayEvent(mainWindow, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WriteFileBytes(scene.ConfigFile("showpanel.txt"), "1\r\n"));
    ASSERT_TRUE(WaitFor([&] { return !FileExists(scene.ConfigFile("showpanel.txt")); }, kSignalLimit));
    EXPECT_FALSE(WaitFor([&] { return InformationDialogs(scene.ProcessId()) > 1; }, kQuietSpan));

    // Once it is closed, the tray works again.
    ASSERT_TRUE(AnswerDialog(information, kCloseButton));
    EXPECT_TRUE(WaitFor([&] { return InformationDialogs(scene.ProcessId()) == 0; }, kDialogLimit));
    HWND menu = scene.OpenTrayMenu();
    ASSERT_NE(menu, nullptr);
    ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(scene.IsRunning());
}

TEST(PanelOverlap, CloseAskedDuringAnActionFollowsItsEnd) {
    PanelScene scene;
    HWND mainWindow = ResidentPanel(scene, "[standin]\r\n");
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(ChooseTrayEntry(scene, kChangePort));
    HWND portDialog = WaitDialogWithText(scene.ProcessId(), L"Orm·防入侵集群系统 - 更改端口", kDialogLimit);
    ASSERT_NE(portDialog, nullptr);
    // The window is asked to close while the port dialog runs inside its action.
    ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(scene.WaitExit(0, kQuietSpan, nullptr));
    EXPECT_TRUE(::IsWindow(mainWindow)) << "the main window went while its action still ran";
    EXPECT_TRUE(::IsWindow(portDialog));
    // The action ends; then the panel closes.
    ClickControl(portDialog, IDCANCEL);
    DWORD code = 99;
    ASSERT_TRUE(scene.WaitExit(0, kExitLimit, &code));
    EXPECT_EQ(code, 0u);
}

TEST(PanelOverlap, ClosingWhileAnExchangeWaitsEndsOnlyAfterIt) {
    PanelScene scene;
    // No answer ever comes: the exchange that the second start's signal begins waits its full 4 s.
    HWND mainWindow = ResidentPanel(scene, "[standin]\r\n[test]\r\nanswer=never\r\n");
    ASSERT_NE(mainWindow, nullptr);
    ForgetRecordedRequests(scene);
    ASSERT_TRUE(WriteFileBytes(scene.ConfigFile("showpanel.txt"), "1\r\n"));
    ASSERT_TRUE(WaitFor([&] { return RecordedRequests(scene).find("showme") != std::string::npos; }, kSignalLimit))
        << "the exchange did not start";
    ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    // Whatever waits for the engine keeps the channel and the window it uses until it is done.
    EXPECT_FALSE(scene.WaitExit(0, kWithinTheExchange, nullptr)) << "the panel ended inside the exchange";
    DWORD code = 99;
    ASSERT_TRUE(scene.WaitExit(0, kExitLimit, &code));
    EXPECT_EQ(code, 0u);
}

TEST(PanelOverlap, QuitSignalIsSeenWhileTheInformationDialogIsOpen) {
    PanelScene scene;
    ASSERT_NE(ResidentPanel(scene, "[standin]\r\n"), nullptr);
    // The second start's signal opens the dialog that used to hold the status loop.
    ASSERT_TRUE(WriteFileBytes(scene.ConfigFile("showpanel.txt"), "1\r\n"));
    ASSERT_NE(WaitDialogWithText(scene.ProcessId(), kInformationTitle, kDialogLimit), nullptr);
    ASSERT_TRUE(WriteFileBytes(scene.ConfigFile("quitpanel.txt"), "1\r\n"));
    DWORD code = 99;
    ASSERT_TRUE(scene.WaitExit(0, kExitLimit, &code)) << "the quit signal was not seen";
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(FileExists(scene.ConfigFile("quitpanel.txt")));
}

TEST(PanelOverlap, TrayIconComesBackWhenTheShellAnnouncesANewTray) {
    PanelScene scene;
    HWND mainWindow = ResidentPanel(scene, "[standin]\r\non=1\r\n");
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(WaitFor([] { return TrayIconState() == kGreenIcon; }, kStateLimit));
    // The shell forgets the icon, as a restarted shell does.
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = mainWindow;
    icon.uID = kTrayIconId;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &icon));
    ASSERT_TRUE(WaitFor([] { return TrayIconState() == -1; }, kStateLimit)) << "the icon did not go";
    // The new notification area announces itself to every top-level window.
    ::PostMessageW(mainWindow, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(WaitFor([] { return TrayIconState() == kGreenIcon; }, kStateLimit)) << "the icon stayed away";
    HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (tray) SaveScreenshot(tray, "panel_tray_icon_added_again");
    HWND menu = scene.OpenTrayMenu();
    ASSERT_NE(menu, nullptr);
    ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
}
