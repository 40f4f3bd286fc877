// What a user sees of the real panel: edit fields that repaint what they hold (no
// leftovers of deleted characters), an authorization code that cannot rewrite the
// engine's request, engine addresses opened only as web addresses, and the tray
// menu's command ids.
#include <gtest/gtest.h>

#include "panel_driver.h"
#include "resources/panel/resource.h"
#include "support/test_support.h"

using namespace panel_testing;
using testing_support::FileExists;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {
constexpr auto kDialogLimit = 15s;
constexpr auto kPaintLimit = 5s;
// A program started by the shell writes its marker within a second or two.
constexpr auto kQuietSpan = 4s;
const int kRedKind = 2;

// Dark pixels (glyph ink) of the screen inside the field, in the columns
// [fromX, toX) counted from the field's left edge, borders left out.
int DarkPixels(HWND field, int fromX, int toX) {
    RECT r = WindowRect(field);
    UniqueScreenDC screen(::GetDC(nullptr));
    int dark = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
        for (int x = r.left + fromX; x < r.left + toX && x < r.right - 2; ++x) {
            COLORREF c = ::GetPixel(screen.get(), x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++dark;
        }
    return dark;
}

HWND OpenDialog(PanelScene& scene, MenuEntry entry, const wchar_t* title) {
    if (!ChooseTrayEntry(scene, entry)) return nullptr;
    return WaitDialogWithText(scene.ProcessId(), title, kDialogLimit);
}
}  // namespace

struct FieldCase {
    const char* name;
    MenuEntry entry;
    const wchar_t* title;
    int field;
    const wchar_t* longText;   // typed first (or already there)
    const wchar_t* shortText;  // then replaces it
};

class PanelEditField : public ::testing::TestWithParam<FieldCase> {};

// The field is painted opaque: after the long text is replaced by a short one,
// nothing of the long one is left where only the short one should be.
TEST_P(PanelEditField, ShortTextLeavesNoTraceOfTheLongOne) {
    const FieldCase& c = GetParam();
    PanelScene scene;
    StartEngineAndResidentPanel(scene, "[standin]\r\nport=6689\r\n");
    HWND dialog = OpenDialog(scene, c.entry, c.title);
    ASSERT_NE(dialog, nullptr);
    HWND field = ::GetDlgItem(dialog, c.field);
    ReplaceText(field, c.longText);
    // The long text, on screen, reaches into the columns that the short one leaves free.
    const int freeFrom = 14, freeTo = 44;
    ASSERT_TRUE(WaitFor([&] { return DarkPixels(field, freeFrom, freeTo) > 0; }, kPaintLimit))
        << "the long text never showed";
    ReplaceText(field, c.shortText);
    ASSERT_TRUE(WaitFor([&] { return DarkPixels(field, 0, freeFrom) > 0; }, kPaintLimit))
        << "the short text never showed";
    EXPECT_TRUE(WaitFor([&] { return DarkPixels(field, freeFrom, freeTo) == 0; }, kPaintLimit))
        << DarkPixels(field, freeFrom, freeTo) << " dark pixels left over";
    SaveSettledScreenshot(dialog, std::string("panel_field_") + c.name);
    ASSERT_TRUE(AnswerDialog(dialog, IDCANCEL));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PanelEditField,
    ::testing::Values(FieldCase{"port", kChangePort, L"Orm·防入侵集群系统 - 更改端口", IDC_PORT_EDIT, L"66899", L"1"},
                      FieldCase{"authorization_code", kAddAdmin, L"Orm·防入侵集群系统 - 该操作需要验证授权码", IDC_AUTH_CODE,
                                L"abcdefgh", L"a"}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine reads the request's elements without unescaping, so a code holding "<"
// or ">" is refused like a short one and never sent.
TEST(PanelAuthorizationCode, MarkupInTheCodeIsRefusedAndNothingIsSent) {
    PanelScene scene;
    StartEngineAndResidentPanel(scene, "[standin]\r\nauthcode=ormvex2026\r\n");
    HWND dialog = OpenDialog(scene, kAddAdmin, L"Orm·防入侵集群系统 - 该操作需要验证授权码");
    ASSERT_NE(dialog, nullptr);
    ForgetRecordedRequests(scene);
    HWND field = ::GetDlgItem(dialog, IDC_AUTH_CODE);
    for (const wchar_t* code : {L"ab</softpass><x>", L"a<b", L"a>b"}) {
        SCOPED_TRACE(testing::Message() << "code of " << std::wstring(code).size() << " characters");
        // Set, not typed: the typing helper has no shifted characters.
        ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(code));
        ASSERT_EQ(ChildText(dialog, IDC_AUTH_CODE), code);
        ClickControl(dialog, IDOK);
        ExpectMessage(scene, L"Orm", L"授权密码输入错误！", kRedKind);
        EXPECT_TRUE(::IsWindowVisible(dialog));
    }
    EXPECT_EQ(RecordedRequests(scene), "");
    // A plain code still goes through.
    ReplaceText(field, L"ormvex2026");
    ASSERT_TRUE(WaitFor([&] { return ChildText(dialog, IDC_AUTH_CODE) == L"ormvex2026"; }, kPaintLimit));
    ASSERT_TRUE(AnswerDialog(dialog, IDOK));
    HWND done = WaitDialogWithText(scene.ProcessId(), L"添加成功", kDialogLimit);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(RecordedRequests(scene), "<cmd>adduser</cmd><softpass>ormvex2026</softpass>\r\n");
    ClickControl(done, IDOK);
}

// An address from the engine that is not a web address (here a script beside the
// panel) is not handed to the shell; a web address is.
TEST(PanelEngineAddress, OnlyWebAddressesAreOpened) {
    PanelScene scene;
    const std::string script = scene.Folder() + "opened.bat";
    const std::string marker = scene.Folder() + "script_ran.txt";
    ASSERT_TRUE(WriteFileBytes(script, "@echo ran> \"" + marker + "\"\r\n"));
    ASSERT_TRUE(RegisterAddressRecorder(scene.Folder()));
    StartEngineAndResidentPanel(scene, "[standin]\r\nport=6689\r\nouterurl=" + script + "\r\n");
    HWND information = OpenDialog(scene, kShowInfo, L"Orm·防入侵集群系统 - 基本信息");
    ASSERT_NE(information, nullptr);
    ASSERT_EQ(ChildText(information, IDC_OUTER_URL), std::wstring(script.begin(), script.end()));
    ClickControl(information, IDC_OUTER_URL);
    ClickControl(information, IDC_LOCAL_URL);
    // The clicks are handled in order: once the web address was opened, the other click is done.
    EXPECT_EQ(WaitOpenedAddress(), "http://localhost:6689");
    EXPECT_FALSE(WaitFor([&] { return FileExists(marker); }, kQuietSpan)) << "the engine's address ran a script";
    ASSERT_TRUE(AnswerDialog(information, IDC_CLOSE));
}

TEST(PanelTrayMenu, EntriesCarryTheirCommandIds) {
    PanelScene scene;
    StartEngineAndResidentPanel(scene, "[standin]\r\n");
    HWND menu = scene.OpenTrayMenu();
    ASSERT_NE(menu, nullptr);
    // The command ids are part of the panel's interface, so they stand here as numbers.
    const std::vector<UINT> expected = {32781, 32792, 0, 32782, 32783, 32785, 32786, 32787, 32788, 0, 32789};
    EXPECT_EQ(OpenMenuIds(scene.ProcessId(), scene.Folder()), expected);
    ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
}
