// The skinned controls drawn by their own draw-item code into a memory bitmap and
// checked pixel by pixel; the panel's own rules that need no running panel: font
// sizes by screen width, which engine addresses may be opened, and the self-removal
// script run by the real command interpreter.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "foundation/controls/hover_button.h"
#include "foundation/controls/xp_button.h"
#include "foundation/unique_handle.h"
#include "panel/panel_values.h"
#include "panel/self_removal_script.h"
#include "panel/web_address.h"
#include "support/test_support.h"

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::WaitFor;
using namespace std::chrono_literals;

namespace {

const UINT kStripBitmap = 200;  // 100 x 18, four plain colours (make_strip.py)
const COLORREF kStripColours[] = {RGB(200, 30, 30), RGB(30, 160, 30), RGB(30, 30, 200), RGB(200, 170, 20)};
const COLORREF kUntouched = RGB(1, 2, 3);

// A 32-bit memory bitmap filled with kUntouched, with a DC to draw into.
class DrawSurface {
public:
    DrawSurface(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc_.reset(::CreateCompatibleDC(nullptr));
        bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, nullptr, nullptr, 0));
        old_ = ::SelectObject(dc_.get(), bitmap_.get());
        UniqueBrush fill(::CreateSolidBrush(kUntouched));
        RECT all{0, 0, width, height};
        ::FillRect(dc_.get(), &all, fill.get());
    }
    ~DrawSurface() { ::SelectObject(dc_.get(), old_); }
    HDC Dc() const { return dc_.get(); }
    COLORREF Pixel(int x, int y) const { return ::GetPixel(dc_.get(), x, y) & 0xFFFFFF; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    UniqueDC dc_;
    UniqueBitmap bitmap_;
    HGDIOBJ old_ = nullptr;
    int width_, height_;
};

// A hidden parent window with one push button, for the controls to bind to.
class ButtonHost {
public:
    ButtonHost(int x, int y, int width, int height, const wchar_t* text) {
        parent_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                    nullptr);
        button_ = ::CreateWindowExW(0, L"BUTTON", text, WS_CHILD | BS_PUSHBUTTON, x, y, width, height, parent_,
                                    reinterpret_cast<HMENU>(1), nullptr, nullptr);
    }
    ~ButtonHost() { ::DestroyWindow(parent_); }
    HWND Button() const { return button_; }
    RECT ButtonRectInParent() const {
        RECT r{};
        ::GetWindowRect(button_, &r);
        ::MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

private:
    HWND parent_ = nullptr;
    HWND button_ = nullptr;
};

void DrawInto(CWnd& control, const DrawSurface& surface, UINT itemState) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = itemState;
    item.hwndItem = control.GetSafeHwnd();
    item.hDC = surface.Dc();
    item.rcItem = RECT{0, 0, surface.Width(), surface.Height()};
    control.DrawItem(&item);
}

std::string ColourText(COLORREF c) {
    return "RGB(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
           std::to_string(GetBValue(c)) + ")";
}

}  // namespace

// --- CXPButton: rounded frame, 64-band gradient, hot and focus frame lines ---------

struct XPCase {
    const char* name;
    UINT itemState;
    bool hot;
    int redGreenDivisor;  // red = green = 255 - band / this
    int blueDivisor;      // blue = 255 - band / this
    int lines;            // 0 none, 1 hot colours, 2 focus colours
};

class XPButtonLook : public ::testing::TestWithParam<XPCase> {};

TEST_P(XPButtonLook, FrameGradientAndLines) {
    const XPCase& c = GetParam();
    const int width = 60, height = 30;
    ButtonHost host(0, 0, width, height, L"");
    CXPButton button;
    ASSERT_TRUE(button.SubclassWindow(host.Button()));
    if (c.hot) ::SendMessageW(host.Button(), WM_MOUSEHOVER, 0, 0);
    DrawSurface surface(width, height);
    DrawInto(button, surface, c.itemState);

    // The rounded outer frame.
    EXPECT_EQ(surface.Pixel(width / 2, 0), RGB(135, 128, 202));
    EXPECT_EQ(surface.Pixel(0, height / 2), RGB(135, 128, 202));
    // The gradient: row y (in the button) takes band y * 63 / h of the area inside the
    // system edges; rows past band 63 keep the last band.
    const int edgeX = ::GetSystemMetrics(SM_CXEDGE), edgeY = ::GetSystemMetrics(SM_CYEDGE);
    const RECT inner{edgeX, edgeY, width - edgeX, height - edgeY};
    const int h = inner.bottom - inner.top;
    const int firstRow = c.lines ? inner.top + 1 : inner.top;  // the top line covers the first row
    for (int y = firstRow; y < inner.bottom; ++y) {
        int band = y * 63 / h;
        if (band > 63) band = 63;
        const int rg = 255 - band / c.redGreenDivisor;
        const COLORREF expected = RGB(rg, rg, 255 - band / c.blueDivisor);
        for (int x : {int(inner.left) + 2, width / 2, int(inner.right) - 3})
            ASSERT_EQ(surface.Pixel(x, y), expected) << "row " << y << " column " << x << " band " << band
                                                     << " expected " << ColourText(expected) << " got "
                                                     << ColourText(surface.Pixel(x, y));
    }
    // Frame lines inside the gradient: left, top, right, bottom.
    const COLORREF hotLines[] = {RGB(250, 196, 88), RGB(252, 210, 121), RGB(251, 202, 106), RGB(229, 151, 0)};
    const COLORREF focusLines[] = {RGB(153, 198, 222), RGB(162, 201, 222), RGB(162, 189, 222), RGB(162, 201, 222)};
    const int midY = (inner.top + inner.bottom) / 2;
    if (c.lines) {
        const COLORREF* lines = c.lines == 1 ? hotLines : focusLines;
        EXPECT_EQ(surface.Pixel(inner.left, midY), lines[0]);
        EXPECT_EQ(surface.Pixel(width / 2, inner.top), lines[1]);
        EXPECT_EQ(surface.Pixel(inner.right - 1, midY), lines[2]);
        EXPECT_EQ(surface.Pixel(width / 2, inner.bottom), lines[3]);
    } else {
        EXPECT_NE(surface.Pixel(inner.left, midY), hotLines[0]);
        EXPECT_NE(surface.Pixel(inner.left, midY), focusLines[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, XPButtonLook,
    ::testing::Values(XPCase{"normal", 0, false, 3, 5, 0}, XPCase{"selected", ODS_SELECTED, false, 3, 4, 0},
                      XPCase{"default", ODS_DEFAULT, false, 3, 4, 0}, XPCase{"focused", ODS_FOCUS, false, 3, 4, 2},
                      XPCase{"hot", 0, true, 4, 5, 1}, XPCase{"hot_and_focused", ODS_FOCUS, true, 4, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XPButtonCaption, EmptyCaptionDrawsOnlyFrameAndGradientACaptionDrawsText) {
    const int width = 80, height = 30;
    auto centreRowPixels = [&](const wchar_t* caption) {
        ButtonHost host(0, 0, width, height, caption);
        CXPButton button;
        EXPECT_TRUE(button.SubclassWindow(host.Button()));
        DrawSurface surface(width, height);
        DrawInto(button, surface, 0);
        int differing = 0;
        for (int y = height / 2 - 5; y <= height / 2 + 5; ++y)
            for (int x = 10; x < width - 10; ++x)
                if (surface.Pixel(x, y) != surface.Pixel(6, y)) ++differing;
        return differing;
    };
    EXPECT_EQ(centreRowPixels(L""), 0);
    EXPECT_GT(centreRowPixels(L"测试"), 0);
}

// --- CHoverButton: a quarter of the strip, the state's image and nothing over it ---

TEST(HoverButton, StripOf100PixelsMakesA25PixelButtonInPlace) {
    ButtonHost host(30, 20, 60, 60, L"");
    CHoverButton button;
    ASSERT_TRUE(button.SubclassWindow(host.Button()));
    ASSERT_TRUE(button.LoadStrip(kStripBitmap));
    RECT r = host.ButtonRectInParent();
    EXPECT_EQ(r.right - r.left, 25);
    EXPECT_EQ(r.bottom - r.top, 18);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 20);
}

struct HoverCase {
    const char* name;
    UINT itemState;
    bool hot;
    bool focusImage;
    int image;
};

class HoverButtonImage : public ::testing::TestWithParam<HoverCase> {};

TEST_P(HoverButtonImage, DrawsTheStatesImageAloneEvenWithATooltip) {
    const HoverCase& c = GetParam();
    ButtonHost host(0, 0, 60, 60, L"");
    CHoverButton button;
    ASSERT_TRUE(button.SubclassWindow(host.Button()));
    ASSERT_TRUE(button.LoadStrip(kStripBitmap));
    button.SetTooltipText(L"关闭窗口");
    button.EnableFocusImage(c.focusImage);
    if (c.hot) ::SendMessageW(host.Button(), WM_MOUSEHOVER, 0, 0);
    DrawSurface surface(25, 18);
    DrawInto(button, surface, c.itemState);
    int wrong = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 25; ++x)
            if (surface.Pixel(x, y) != kStripColours[c.image]) ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels that are not image " << c.image << " (text drawn over it?)";
}

INSTANTIATE_TEST_SUITE_P(States, HoverButtonImage,
                         ::testing::Values(HoverCase{"normal", 0, false, true, 0},
                                           HoverCase{"pressed", ODS_SELECTED, false, true, 1},
                                           HoverCase{"pressed_beats_hot", ODS_SELECTED, true, true, 1},
                                           HoverCase{"hot", 0, true, true, 2},
                                           HoverCase{"focused", ODS_FOCUS, false, true, 3},
                                           HoverCase{"focused_without_focus_image", ODS_FOCUS, false, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Panel rules -------------------------------------------------------------------

TEST(PanelFonts, SizesFollowTheScreenWidth) {
    struct Case {
        int width, body, title;
    };
    for (const Case& c : {Case{800, 94, 122}, Case{1920, 94, 122}, Case{1921, 73, 95}, Case{2560, 55, 72},
                          Case{3840, 36, 48}}) {
        EXPECT_EQ(BodyFontTenths(c.width), c.body) << c.width;
        EXPECT_EQ(TitleFontTenths(c.width), c.title) << c.width;
    }
}

TEST(PanelWebAddress, OnlyHttpAndHttpsAreOpened) {
    struct Case {
        const char* address;
        bool web;
    };
    for (const Case& c : {Case{"http://localhost:6689", true}, Case{"https://203.0.113.7:6689/x", true},
                          Case{"HTTP://LOCALHOST", true}, Case{"HttpS://h", true}, Case{"", false},
                          Case{"http:/localhost", false}, Case{" http://localhost", false},
                          Case{"file:///C:/windows/system32/cmd.exe", false}, Case{"C:\\windows\\notepad.exe", false},
                          Case{"javascript:alert(1)", false}, Case{"httpx://h", false}, Case{"mailto:a@b", false}})
        EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
    // A refused address never reaches the shell.
    EXPECT_FALSE(OpenWebAddress("C:\\windows\\notepad.exe"));
}

// The uninstalling panel may take longer to end than one pause of the script: the
// script keeps trying until its program can be deleted.
TEST(SelfRemovalScript, WaitsUntilTheRunningProgramCanBeDeleted) {
    testing_support::ScratchFolder scratch;
    const std::string folder = scratch / "OrmVexGone\\";
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    const std::string program = folder + "OrmVexPanel.exe";
    ASSERT_TRUE(::CopyFileA((testing_support::TestProgramFolder() + "test_sleeper.exe").c_str(), program.c_str(),
                            FALSE));
    // The stand-in for the panel runs 4 s, several of the script's one-second pauses.
    UniqueHandleKernel panel = testing_support::StartProgram("\"" + program + "\" 4000");
    ASSERT_TRUE(panel);
    ASSERT_FALSE(::DeleteFileA(program.c_str())) << "the running program could be deleted at once";
    const std::string script = folder + "OrmVexUninstall1.bat";
    ASSERT_TRUE(WriteSelfRemovalScript(script, program, true, folder));
    UniqueHandleKernel interpreter = testing_support::StartProgram("cmd.exe /c \"" + script + "\"");
    ASSERT_TRUE(interpreter);
    ASSERT_EQ(::WaitForSingleObject(interpreter.get(), 60000), WAIT_OBJECT_0) << "the script did not end";
    EXPECT_EQ(::WaitForSingleObject(panel.get(), 0), WAIT_OBJECT_0) << "the script ended before the program";
    EXPECT_FALSE(FileExists(program));
    EXPECT_FALSE(FileExists(script));
    // Wine's cmd keeps the running script open until it ends, so there "rd /s" empties
    // the folder but cannot remove it; then nothing may be left in it.
    if (testing_support::RunsOnWine())
        EXPECT_TRUE(::RemoveDirectoryA(folder.c_str())) << "the folder still holds something";
    else
        EXPECT_FALSE(FolderExists(folder));
}

TEST(SelfRemovalScript, KeepsTheFolderWhenNotAskedAndDeletesAFreeProgramAtOnce) {
    testing_support::ScratchFolder scratch;
    const std::string folder = scratch / "OrmVexKept\\";
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    const std::string program = folder + "OrmVexPanel.exe";
    ASSERT_TRUE(testing_support::WriteFileBytes(program, "MZ"));
    ASSERT_TRUE(testing_support::WriteFileBytes(folder + "kept.txt", "1"));
    const std::string script = folder + "OrmVexUninstall2.bat";
    ASSERT_TRUE(WriteSelfRemovalScript(script, program, false, folder));
    UniqueHandleKernel interpreter = testing_support::StartProgram("cmd.exe /c \"" + script + "\"");
    ASSERT_TRUE(interpreter);
    ASSERT_EQ(::WaitForSingleObject(interpreter.get(), 60000), WAIT_OBJECT_0);
    EXPECT_FALSE(FileExists(program));
    EXPECT_FALSE(FileExists(script));
    EXPECT_TRUE(FileExists(folder + "kept.txt"));
}
