// The tray icon's calls into the shell: what each one hands over, and that a shell
// that hangs in one of them holds up no other thread of the panel. The shell's
// notification call is replaced, so every argument that would reach Windows is seen.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "controls/tray_icon.h"
#include "support/test_support.h"

using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace {

const UINT kTestIcon = 201;  // the panel's own tray picture, in the test's resources
constexpr auto kCallLimit = 5s;

struct ShellCall {
    DWORD message;
    NOTIFYICONDATAW data;
};

std::mutex callsLock;
std::vector<ShellCall> calls;
HANDLE shellHang = nullptr;      // when set, the shell hangs in NIM_ADD until it is signalled
std::atomic<bool> shellEntered{false};

BOOL WINAPI RecordingShell(DWORD message, PNOTIFYICONDATAW data) {
    {
        std::lock_guard<std::mutex> hold(callsLock);
        calls.push_back({message, *data});
    }
    if (message == NIM_ADD && shellHang) {
        shellEntered = true;
        ::WaitForSingleObject(shellHang, INFINITE);
    }
    return TRUE;
}

class TrayIconCalls : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        shellEntered = false;
        CTrayIcon::shellNotify = &RecordingShell;
        owner = ::CreateWindowW(L"STATIC", L"tray owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        picture = static_cast<HICON>(::LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, 0, 0, LR_SHARED));
        ASSERT_NE(picture, nullptr);
    }
    void TearDown() override {
        CTrayIcon::shellNotify = &::Shell_NotifyIconW;
        ::DestroyWindow(owner);
    }
    std::vector<ShellCall> Calls() {
        std::lock_guard<std::mutex> hold(callsLock);
        return calls;
    }

    HWND owner = nullptr;
    HICON picture = nullptr;
};

}  // namespace

TEST_F(TrayIconCalls, EachCallNamesTheIconAndWhatChanges) {
    {
        CTrayIcon icon;
        ASSERT_TRUE(icon.Create(owner, L"Orm·防入侵集群系统", picture));
        icon.SetIconById(kTestIcon);
        icon.Remove();
        icon.Remove();
        icon.SetIconById(kTestIcon);
        icon.AddAgain();
    }
    const std::vector<ShellCall> seen = Calls();
    ASSERT_EQ(seen.size(), 3u) << "a removed icon was touched again";
    const DWORD messages[] = {NIM_ADD, NIM_MODIFY, NIM_DELETE};
    const UINT flags[] = {NIF_MESSAGE | NIF_ICON | NIF_TIP, NIF_ICON, 0};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const NOTIFYICONDATAW& d = seen[i].data;
        EXPECT_EQ(seen[i].message, messages[i]);
        EXPECT_EQ(d.cbSize, sizeof(NOTIFYICONDATAW));
        EXPECT_EQ(d.hWnd, owner);
        EXPECT_EQ(d.uID, CTrayIcon::kIconId);
        EXPECT_EQ(d.uFlags, flags[i]);
    }
    EXPECT_EQ(seen[0].data.uCallbackMessage, CTrayIcon::kCallbackMessage);
    EXPECT_EQ(seen[0].data.hIcon, picture);
    EXPECT_STREQ(seen[0].data.szTip, L"Orm·防入侵集群系统");
    EXPECT_NE(seen[1].data.hIcon, nullptr);
    EXPECT_NE(seen[1].data.hIcon, picture);
}

// The window thread waits in the shell; the status thread's look at the icon and its
// change of the picture go on. A picture changed meanwhile reaches the shell once
// the add is through.
TEST_F(TrayIconCalls, AHangingShellHoldsUpNoOtherThread) {
    UniqueHandleKernel hang(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    shellHang = hang.get();
    CTrayIcon icon;
    auto adding = std::async(std::launch::async, [&] { return icon.Create(owner, L"tip", picture); });
    ASSERT_TRUE(WaitFor([] { return shellEntered.load(); }, kCallLimit)) << "the shell was never called";
    auto statusThread = std::async(std::launch::async, [&] {
        icon.SetIconById(kTestIcon);
        return icon.IsAdded();
    });
    const bool answered = statusThread.wait_for(kCallLimit) == std::future_status::ready;
    ::SetEvent(hang.get());
    shellHang = nullptr;
    EXPECT_TRUE(answered) << "the status thread waited for the shell";
    EXPECT_TRUE(adding.get());
    EXPECT_FALSE(statusThread.get()) << "the icon counted as added before the shell took it";
    const std::vector<ShellCall> seen = Calls();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_NE(seen[1].data.hIcon, picture) << "the picture changed during the add never reached the shell";
}
