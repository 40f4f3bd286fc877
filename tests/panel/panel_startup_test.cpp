// Start-up of the real panel: the refusal beside no engine, the hand-over of a second
// start, signal files, and quitting through the installer's signal file.
#include <gtest/gtest.h>

#include "panel_driver.h"
#include "support/test_support.h"

using namespace panel_testing;
using testing_support::FileExists;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {
// The status thread looks at the signal files every 500 ms.
constexpr auto kSignalLimit = 5s;
constexpr auto kExitLimit = 10s;
const wchar_t kInformationTitle[] = L"Orm·防入侵集群系统 - 基本信息";

// True once the start-up timer's handler has made whatever request and dialog it
// makes: the tray menu opens from a message posted to the main window, and a posted
// message is handled only in a message loop, that is after the handler or inside the
// dialog it opened after its request.
bool WaitStartUpTimerDone(PanelScene& scene) {
    HWND menu = scene.OpenTrayMenu();
    if (!menu) return false;
    ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    return WaitWindowGone(menu);
}
}  // namespace

TEST(PanelStart, RefusesWithoutTheEngineBesideIt) {
    PanelScene scene;
    ASSERT_TRUE(::DeleteFileA((scene.Folder() + "ormvex.exe").c_str()));
    scene.Start();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            box = FindDialogWithText(scene.ProcessId(), L"请将文件放到 Orm·防入侵集群系统 目录！");
            return box != nullptr;
        },
        20s));
    wchar_t caption[32] = {};
    ::GetWindowTextW(box, caption, 32);
    EXPECT_EQ(std::wstring(caption), L"Orm");
    SaveScreenshot(box, "panel_refusal");
    EXPECT_EQ(scene.WaitMainWindow(0ms), nullptr);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    DWORD code = 99;
    ASSERT_TRUE(scene.WaitExit(0, kExitLimit, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(AutorunValuePresent());
}

TEST(PanelStart, SecondStartHandsOverAndEndsWithOne) {
    PanelScene scene;
    scene.Start("autorun");
    ASSERT_TRUE(scene.WaitResident());
    EXPECT_TRUE(AutorunValuePresent());
    size_t second = scene.Start();
    DWORD code = 0;
    ASSERT_TRUE(scene.WaitExit(second, kExitLimit, &code));
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(scene.IsRunning(0));
    // The running panel takes the hand-over signal within half a second or so.
    EXPECT_TRUE(WaitFor([&] { return !FileExists(scene.ConfigFile("showpanel.txt")); }, kSignalLimit));
    EXPECT_TRUE(scene.IsRunning(0));
}

// A normal start asks the engine for "showme" and shows the information dialog from
// its start-up timer; an autorun start does neither. The engine runs and answers, so
// the dialog could come, and it does come when asked from the menu afterwards.
TEST(PanelStart, AutorunStartShowsNoInformationDialog) {
    PanelScene scene;
    ASSERT_TRUE(scene.Engine().Start());
    scene.Start("AutoRun-at-logon");
    ASSERT_TRUE(scene.WaitResident());
    ASSERT_TRUE(WaitStartUpTimerDone(scene));
    EXPECT_EQ(RecordedRequests(scene), "");
    EXPECT_TRUE(ProcessWindows(scene.ProcessId(), L"#32770", true).empty());

    ASSERT_TRUE(ChooseTrayEntry(scene, kShowInfo));
    EXPECT_NE(WaitDialogWithText(scene.ProcessId(), kInformationTitle), nullptr) << RecordedRequests(scene);
}

// Both signal files are left from before a normal start. The panel stays, and the
// information comes once, from the start-up timer on the main window's thread; a
// stale show signal taken as new would open it at once on the status thread.
TEST(PanelStart, SignalFilesPresentAtStartAreIgnored) {
    PanelScene scene;
    ASSERT_TRUE(scene.Engine().Start());
    ASSERT_TRUE(WriteFileBytes(scene.ConfigFile("quitpanel.txt"), "old\r\n"));
    ASSERT_TRUE(WriteFileBytes(scene.ConfigFile("showpanel.txt"), "old\r\n"));
    scene.Start();
    HWND window = scene.WaitMainWindow();
    ASSERT_NE(window, nullptr);
    HWND information = WaitDialogWithText(scene.ProcessId(), kInformationTitle);
    ASSERT_NE(information, nullptr) << RecordedRequests(scene);
    EXPECT_EQ(::GetWindowThreadProcessId(information, nullptr), ::GetWindowThreadProcessId(window, nullptr))
        << "the information was opened by the status thread";
    ASSERT_TRUE(WaitFor(
        [&] { return !FileExists(scene.ConfigFile("quitpanel.txt")) && !FileExists(scene.ConfigFile("showpanel.txt")); },
        kSignalLimit));
    // Still running after two more passes of the status thread; the signals were read as
    // stale, and the information was asked for once.
    EXPECT_FALSE(scene.WaitExit(0, 1500ms, nullptr));
    EXPECT_EQ(RecordedRequests(scene), "<cmd>showme</cmd>\r\n");
}

TEST(PanelStart, QuitSignalEndsThePanelWithZero) {
    PanelScene scene;
    scene.Start("autorun");
    ASSERT_TRUE(scene.WaitResident());
    ASSERT_TRUE(WriteFileBytes(scene.ConfigFile("quitpanel.txt"), "1\r\n"));
    DWORD code = 99;
    ASSERT_TRUE(scene.WaitExit(0, kExitLimit, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(FileExists(scene.ConfigFile("quitpanel.txt")));
}

TEST(PanelStart, ReturnAndEscapeDoNotCloseTheStartingWindow) {
    PanelScene scene;
    scene.Start("autorun");
    HWND window = scene.WaitMainWindow();
    ASSERT_NE(window, nullptr);
    // For review: the window as it shows during its first half second.
    auto painted = [&] {
        RECT r = WindowRect(window);
        UniqueScreenDC screen(::GetDC(nullptr));
        COLORREF c = ::GetPixel(screen.get(), r.left + 10, r.top + 10);
        return ::IsWindowVisible(window) && !::IsIconic(window) && GetGValue(c) > 150 && GetRValue(c) < 120;
    };
    if (WaitFor(painted, 5s, 5ms)) SaveScreenshot(window, "panel_main_window");
    ::PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(scene.WaitResident());
    EXPECT_TRUE(scene.IsRunning());
}
