// The authorization-code dialog and the add-administrator flow of the real panel,
// with the engine stand-in judging the code: typed with keyboard messages, clicked.
#include <gtest/gtest.h>

#include "channel/channel_test_support.h"
#include "foundation/text.h"
#include "panel_driver.h"
#include "resources/panel/resource.h"
#include "support/test_support.h"

using namespace panel_testing;
using testing_support::ReadFileText;
using testing_support::WaitFor;

namespace {
// One limit serves every wait in this file: a dialog appearing, typed text echoing back, a colour
// settling and a window closing.
constexpr auto kDialogLimit = 15s;
const int kCodeField = IDC_AUTH_CODE, kClose = IDC_CLOSE, kMessageText = IDC_MESSAGE_TEXT;
const wchar_t kCodeTitle[] = L"Orm·防入侵集群系统 - 该操作需要验证授权码";
// The success reply is expected in kGreen; every refusal, including the panel's own too-short
// message, is expected in kRed.
const int kGreen = 0, kRed = 2;  // message kind colours

// Polls FindDialogWithText until a dialog appears or kDialogLimit passes. On a timeout it returns
// nullptr, because the last lookup assigned found nothing.
HWND WaitDialogWithText(PanelScene& scene, const std::wstring& text) {
    HWND dialog = nullptr;
    WaitFor(
        [&] {
            dialog = FindDialogWithText(scene.ProcessId(), text);
            return dialog != nullptr;
        },
        kDialogLimit);
    return dialog;
}

// A resident panel beside a running stand-in, its code dialog opened from the tray.
HWND OpenCodeDialog(PanelScene& scene) {
    if (!scene.Engine().Start()) return nullptr;
    scene.Start("autorun");
    if (!scene.WaitResident()) return nullptr;
    HWND menu = scene.OpenTrayMenu();
    if (!menu) return nullptr;
    scene.ChooseMenuEntry(menu, kAddAdmin);
    return WaitDialogWithText(scene, kCodeTitle);
}

std::wstring FieldText(HWND dialog) { return ChildText(dialog, kCodeField); }

// After the keystrokes, it waits until the field reads back exactly the code, so a following OK
// click cannot overtake the typing. For the empty code it succeeds as soon as the field reads
// empty.
bool TypeCode(HWND dialog, const std::wstring& code) {
    TypeText(::GetDlgItem(dialog, kCodeField), code);
    return WaitFor([&] { return FieldText(dialog) == code; }, kDialogLimit);
}

}  // namespace

// name becomes both the test-name suffix and part of the screenshot name, so it is written with
// underscores only.
struct ShortCode {
    const char* name;
    const wchar_t* code;
};

class PanelCodeTooShort : public ::testing::TestWithParam<ShortCode> {};

TEST_P(PanelCodeTooShort, KeepsTheDialogOpenWithTheInputMessage) {
    PanelScene scene;
    HWND dialog = OpenCodeDialog(scene);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(TypeCode(dialog, GetParam().code));
    ClickControl(dialog, IDOK);
    HWND message = WaitDialogWithText(scene, L"授权密码输入错误！");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(ChildText(message, IDC_TITLE), L"Orm");
    // The colour is polled rather than read once, because the message window may paint its kind
    // after it is found.
    EXPECT_TRUE(WaitFor([&] { return MessageKindColour(message) == kRed; }, kDialogLimit));
    SaveScreenshot(message, std::string("add_user_too_short_") + GetParam().name);
    ClickControl(message, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(message); }, kDialogLimit));
    // Still open, still holding what was typed, and nothing went to the engine.
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(FieldText(dialog), GetParam().code);
    EXPECT_EQ(RecordedRequests(scene).find("adduser"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Codes, PanelCodeTooShort,
                         ::testing::Values(ShortCode{"empty", L""}, ShortCode{"one_character", L"x"},
                                           ShortCode{"one_chinese_character", L"码"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Expects an outer size of 482 by 330. The field's left, top and right edges are measured from the
// window's top-left corner, with 2 pixels of slack each.
TEST(PanelCodeDialog, ShowsStarsForTheTypedCodeInItsFrame) {
    PanelScene scene;
    HWND dialog = OpenCodeDialog(scene);
    ASSERT_NE(dialog, nullptr);
    RECT r = WindowRect(dialog);
    EXPECT_EQ(r.right - r.left, 482);
    EXPECT_EQ(r.bottom - r.top, 330);
    HWND field = ::GetDlgItem(dialog, kCodeField);
    ASSERT_TRUE(TypeCode(dialog, L"ormvex2026"));
    // Both must hold: the field masks with '*' and carries the ES_PASSWORD style.
    EXPECT_EQ(::SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_TRUE(::GetWindowLongW(field, GWL_STYLE) & ES_PASSWORD);
    // The field lies on the box of the background picture (134,186 to 415,216).
    RECT f = WindowRect(field);
    EXPECT_NEAR(f.left - r.left, 138, 2);
    EXPECT_NEAR(f.top - r.top, 189, 2);
    EXPECT_NEAR(f.right - r.left, 412, 2);
    SaveScreenshot(dialog, "add_user_code_typed");
}

struct CancelRoute {
    const char* name;
    int control;  // 0: the Escape key
};

class PanelAddUserCancelled : public ::testing::TestWithParam<CancelRoute> {};

TEST_P(PanelAddUserCancelled, SendsNoCommand) {
    PanelScene scene;
    HWND dialog = OpenCodeDialog(scene);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(TypeCode(dialog, L"ormvex2026"));
    // A control of 0 posts Escape to the code field itself, with lParam 1 as a repeat count of
    // one, instead of clicking a button.
    if (GetParam().control)
        ClickControl(dialog, GetParam().control);
    else
        ::PostMessageW(::GetDlgItem(dialog, kCodeField), WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, kDialogLimit));
    // A later request shows that the channel works and that nothing came before it.
    HWND menu = scene.OpenTrayMenu();
    ASSERT_NE(menu, nullptr);
    scene.ChooseMenuEntry(menu, kShowInfo);
    // Waits for "showme" first, so the absence of "adduser" is read from a log that demonstrably
    // received later traffic.
    ASSERT_TRUE(WaitFor([&] { return RecordedRequests(scene).find("showme") != std::string::npos; }, kDialogLimit));
    EXPECT_EQ(RecordedRequests(scene).find("adduser"), std::string::npos) << RecordedRequests(scene);
    EXPECT_TRUE(scene.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanelAddUserCancelled,
                         ::testing::Values(CancelRoute{"cancel_button", IDCANCEL}, CancelRoute{"close_button", kClose},
                                           CancelRoute{"escape_key", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row per reply: the code to type, the title and text of the expected message, and the kind
// colour it must settle on.
struct EngineVerdict {
    const char* name;
    const wchar_t* code;
    const wchar_t* title;
    const wchar_t* text;
    int colour;
};

class PanelAddUserAnswer : public ::testing::TestWithParam<EngineVerdict> {};

TEST_P(PanelAddUserAnswer, ShowsTheEnginesReply) {
    const EngineVerdict& v = GetParam();
    PanelScene scene;
    HWND dialog = OpenCodeDialog(scene);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(TypeCode(dialog, v.code));
    ClickControl(dialog, IDOK);
    HWND message = WaitDialogWithText(scene, v.title);
    ASSERT_NE(message, nullptr);
    // By the time the reply shows, the code dialog is already destroyed, not merely hidden.
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(ChildText(message, kMessageText), v.text);
    // Replies offer only OK, unlike the question in the access flow, which shows Cancel.
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(message, IDCANCEL)));
    EXPECT_TRUE(WaitFor([&] { return MessageKindColour(message) == v.colour; }, kDialogLimit));
    SaveScreenshot(message, std::string("add_user_answer_") + v.name);
    // The code went out as typed, in the system code page.
    std::string sent = "<softpass>" + ToGbk(v.code) + "</softpass>";
    // The search string joins the command and the password element with nothing between them, so
    // the code must directly follow "<cmd>adduser</cmd>".
    EXPECT_NE(RecordedRequests(scene).find("<cmd>adduser</cmd>" + sent), std::string::npos) << RecordedRequests(scene);
    ClickControl(message, IDOK);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(message); }, kDialogLimit));
    EXPECT_TRUE(scene.IsRunning());
}

// Only the exact "ormvex2026" succeeds. "ORMVEX2026" and "ormvex2025" are refused by the engine,
// and "ab" reaches the engine too, while the one-character codes above never leave the panel.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, PanelAddUserAnswer,
    ::testing::Values(EngineVerdict{"right_code", L"ormvex2026", L"添加成功", L"管理员添加成功，账号：orm_admin1", kGreen},
                      EngineVerdict{"wrong_code", L"ormvex2025", L"错误", L"授权码错误", kRed},
                      EngineVerdict{"two_characters_reach_the_engine", L"ab", L"错误", L"授权码错误", kRed},
                      EngineVerdict{"code_differing_in_case", L"ORMVEX2026", L"错误", L"授权码错误", kRed}),
    [](const auto& info) { return std::string(info.param.name); });
