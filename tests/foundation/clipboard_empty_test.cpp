// CopyToClipboard with an empty text replaces what was there with an empty CF_TEXT.
#include <gtest/gtest.h>
#include <windows.h>

#include "foundation/process.h"
#include "support/test_support.h"

TEST(CopyToClipboard, EmptyTextLeavesAnEmptyAnsiText) {
    ASSERT_EQ(CopyToClipboard("earlier text"), 1);
    ASSERT_EQ(testing_support::ClipboardText(), "earlier text");
    EXPECT_EQ(CopyToClipboard(""), 1);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    HANDLE data = ::GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr) << "CF_TEXT is there";
    const char* bytes = static_cast<const char*>(::GlobalLock(data));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], '\0');
    ::GlobalUnlock(data);
    ::CloseClipboard();
}
