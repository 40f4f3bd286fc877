// PumpMessages hands the quit message back to the caller's own loop.
#include <gtest/gtest.h>
#include <windows.h>

#include "foundation/message_pump.h"

TEST(PumpMessages, ReportsTheQuitMessage) {
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_TRUE(PumpMessages());
    ::PostQuitMessage(0);
    EXPECT_FALSE(PumpMessages());
}

TEST(PumpMessages, QuitMessageIsPostedAgainWithItsExitCode) {
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_USER, 0, 0);
    ::PostQuitMessage(41);
    EXPECT_FALSE(PumpMessages());
    MSG message{};
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit message is waiting again";
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 41u);
}
