// The real OrmVexInstall.exe started with "install <folder>": it shows no window, ends
// by itself with its exit code, and a close request from outside (taskkill without
// /f, the end of the session) interrupts it with the interrupted code.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/hardware.h"
#include "foundation/text.h"
#include "installer/run_failure.h"
#include "installer/silent_install.h"
#include "installer/silent_process.h"
#include "setup_driver.h"
#include "support/test_support.h"

using namespace setup_testing;
using testing_support::ReadFileText;
using testing_support::WaitFor;

namespace {

// The whole run must end within this limit; a new installation includes starting both services.
constexpr auto kRunLimit = 180s;

// Counts one look's visible windows of a process and remembers its window of the silent class, if
// any.
struct ProcessWindows {
    DWORD processId;
    int visible = 0;
    HWND silentWindow = nullptr;
};

// Always returns TRUE so enumeration reaches every top-level window; windows of other processes
// are skipped.
BOOL CALLBACK CountWindow(HWND window, LPARAM lParam) {
    auto& seen = *reinterpret_cast<ProcessWindows*>(lParam);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != seen.processId) return TRUE;
    if (::IsWindowVisible(window)) ++seen.visible;
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (std::wstring(className) == kSilentWindowClass) seen.silentWindow = window;
    return TRUE;
}

ProcessWindows WindowsOf(DWORD processId) {
    ProcessWindows seen{processId};
    ::EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&seen));
    return seen;
}

TEST(SilentRun, NewInstallationShowsNoWindowAndEndsWithZero) {
    const std::string d = "C:\\ormvexexe\\";
    SetupRun run("install C:\\ormvexexe");
    // Looked at until the end: no window of the run is ever visible.
    int visibleSeen = 0, looks = 0;
    bool silentWindowSeen = false;
    // Looks every 50 ms until the process exits. Visible counts are summed over all looks, so one
    // look with a visible window fails the test.
    ASSERT_TRUE(WaitFor(
        [&] {
            const ProcessWindows seen = WindowsOf(run.Id());
            visibleSeen += seen.visible;
            silentWindowSeen = silentWindowSeen || seen.silentWindow;
            ++looks;
            return !run.IsRunning();
        },
        kRunLimit, 50ms))
        << UpdateLog(d);
    // Seeing the silent window proves the looks fell inside the run, so a zero visible count is
    // not empty.
    EXPECT_TRUE(silentWindowSeen) << "the run was looked at " << looks << " times and never seen";
    EXPECT_EQ(visibleSeen, 0);
    EXPECT_EQ(run.ExitCode(), 0u) << UpdateLog(d) << ReadFileText(SilentMachineLogPath());
    EXPECT_EQ(ReadRecord("apppath"), d);
    EXPECT_NE(UpdateLog(d).find(ToGbk(L"安装完成！")), std::string::npos) << UpdateLog(d);
}

// Both refusals must end with their kind's code and leave no recorded install folder.
TEST(SilentRun, ExitCodesOfRefusalsBeforeAnythingChanges) {
    struct Case {
        const char* arguments;
        RunFailure kind;
    } cases[] = {
        {"install", RunFailure::InputRefused},
        {"install C:\\ormvex5&pwn", RunFailure::InputRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        SetupRun run(c.arguments);
        ASSERT_TRUE(run.WaitExit(60s));
        EXPECT_EQ(run.ExitCode(), static_cast<DWORD>(ExitCodeOf(c.kind))) << ReadFileText(SilentMachineLogPath());
    }
    EXPECT_EQ(ReadRecord("apppath"), "");
}

// The engine's set-up never ends in this payload: the run is certainly at work when
// the close request comes.
TEST(SilentRun, CloseRequestInterruptsTheRunWithTheInterruptedCode) {
    const std::string d = "C:\\ormvexstop\\";
    SetupRun run("install C:\\ormvexstop", testing_support::Fixture("hostile\\payload_hanging_engine.zip"));
    // Waiting for ormvex.exe proves the run reached the engine's set-up before the close request
    // is posted.
    ASSERT_TRUE(WaitFor([] { return CHardware().IsProcessRunning("ormvex.exe") == 1; }, 120s))
        << "the run never reached the engine's set-up: " << UpdateLog(d) << ReadFileText(SilentMachineLogPath());
    // The window of the silent class receives the close request.
    HWND window = WindowsOf(run.Id()).silentWindow;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(::PostMessageW(window, WM_CLOSE, 0, 0));
    ASSERT_TRUE(run.WaitExit(20s));
    EXPECT_EQ(run.ExitCode(), static_cast<DWORD>(ExitCodeOf(RunFailure::Interrupted)));
    const std::string interrupted = ToGbk(L"静默安装被中断（退出码2）：C:\\ormvexstop");
    EXPECT_NE(ReadFileText(SilentMachineLogPath()).find(interrupted), std::string::npos)
        << ReadFileText(SilentMachineLogPath());
    EXPECT_NE(UpdateLog(d).find(interrupted), std::string::npos) << UpdateLog(d);
    // The hanging engine outlives the interrupted run and is killed so later tests start without
    // it.
    CHardware().KillProcessByName("ormvex.exe");
}

}  // namespace
