// The skinned controls drawn by their own draw-item code into a memory bitmap and
// checked pixel by pixel; the panel's own rules that need no running panel: font
// sizes by screen width, which engine addresses may be opened, and the self-removal
// script run by the real command interpreter.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "controls/button_st.h"
#include "controls/hover_button.h"
#include "controls/xp_button.h"
#include "controls/xp_menu.h"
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

// --- CButtonST: face or the parent's pixels, the border by state, the icon ---------

namespace {

// A solid icon of `colour`, `width` x `height` pixels, whose hot spot (from which the
// button takes the size it draws) is at (hotX, hotY).
UniqueIcon SolidIcon(int width, int height, COLORREF colour, int hotX, int hotY) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueBitmap colourBits(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colourBits) return UniqueIcon();
    const DWORD opaque = 0xFF000000u | (DWORD(GetRValue(colour)) << 16) | (DWORD(GetGValue(colour)) << 8) |
                         GetBValue(colour);
    for (int i = 0; i < width * height; ++i) static_cast<DWORD*>(bits)[i] = opaque;
    std::string zeros(static_cast<size_t>((width + 15) / 16 * 2 * height), '\0');
    UniqueBitmap mask(::CreateBitmap(width, height, 1, 1, zeros.data()));
    ICONINFO made{FALSE, static_cast<DWORD>(hotX), static_cast<DWORD>(hotY), mask.get(), colourBits.get()};
    return UniqueIcon(::CreateIconIndirect(&made));
}

// A visible popup painted with a pattern whose every pixel tells where it lies (the
// column in red, the row band in green), with one push button at (x, y). The button
// stays hidden, so the pattern under it is what the parent shows there, as under a
// transparent button that has not painted yet.
class PatternHost {
public:
    static constexpr int kWidth = 200, kHeight = 100;
    static COLORREF PatternAt(int x, int y) { return RGB(x, 40 + (y / 4) * 8, 200); }

    PatternHost(int x, int y, int width, int height) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &PatternHost::Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ButtonSTPatternHost";
        ::RegisterClassW(&windowClass);  // fails harmlessly when a case before registered it
        parent_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ButtonSTPatternHost", L"host", WS_POPUP, 40,
                                    40, kWidth, kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
        button_ = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_PUSHBUTTON, x, y, width, height,
                                    parent_, reinterpret_cast<HMENU>(1), nullptr, nullptr);
        ::ShowWindow(parent_, SW_SHOWNORMAL);
        ::SetActiveWindow(parent_);
        ::UpdateWindow(parent_);
    }
    ~PatternHost() { ::DestroyWindow(parent_); }
    HWND Parent() const { return parent_; }
    HWND Button() const { return button_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_ERASEBKGND) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            for (int x = 0; x < kWidth; ++x)
                for (int band = 0; band < kHeight / 4; ++band) {
                    UniqueBrush brush(::CreateSolidBrush(PatternAt(x, band * 4)));
                    RECT cell{x, band * 4, x + 1, band * 4 + 4};
                    ::FillRect(dc, &cell, brush.get());
                }
            return 1;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    HWND parent_ = nullptr;
    HWND button_ = nullptr;
};

// Whether the screen shows the host's pattern, so the button has something to copy.
// The host's messages are handled meanwhile, its painting among them.
bool PatternOnScreen(HWND parent) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    POINT probe{37, 21};
    ::ClientToScreen(parent, &probe);
    HDC screen = ::GetDC(nullptr);
    const COLORREF seen = ::GetPixel(screen, probe.x, probe.y) & 0xFFFFFF;
    ::ReleaseDC(nullptr, screen);
    return seen == PatternHost::PatternAt(37, 21);
}

const COLORREF kIconColour = RGB(0, 200, 0);

}  // namespace

// With the transparent background on, the button starts from the parent's pixels that
// lie under it, and the icon sits centred on them, one pixel right and down when pressed.
TEST(ButtonST, TransparentButtonShowsTheParentsPixelsAndTheCentredIcon) {
    const int left = 30, top = 20, width = 60, height = 30;
    PatternHost host(left, top, width, height);
    ASSERT_TRUE(WaitFor([&] { return PatternOnScreen(host.Parent()); }, 10s)) << "the host never painted";
    for (bool pressed : {false, true}) {
        CButtonST button;
        ASSERT_TRUE(button.SubclassWindow(host.Button()));
        button.ShowIconOnly(SolidIcon(20, 12, kIconColour, 10, 6), L"确定");
        DrawSurface surface(width, height);
        DrawInto(button, surface, pressed ? ODS_SELECTED : 0);
        const int shift = pressed ? 1 : 0;
        const RECT icon{20 + shift, 9 + shift, 40 + shift, 21 + shift};
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const POINT at{x, y};
                const COLORREF expected = ::PtInRect(&icon, at) ? kIconColour : PatternHost::PatternAt(left + x, top + y);
                if (surface.Pixel(x, y) != expected) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << (pressed ? "pressed" : "released") << ": pixel (0,0) is "
                            << ColourText(surface.Pixel(0, 0)) << ", the parent has "
                            << ColourText(PatternHost::PatternAt(left, top));
        button.UnsubclassWindow();
    }
}

// The icon is drawn at twice its hot spot, not at its bitmap's size.
TEST(ButtonST, IconSizeComesFromTheHotSpot) {
    PatternHost host(0, 0, 60, 30);
    CButtonST button;
    ASSERT_TRUE(button.SubclassWindow(host.Button()));
    button.SetIcon(SolidIcon(20, 12, kIconColour, 5, 3));  // drawn 10 x 6
    DrawSurface surface(60, 30);
    DrawInto(button, surface, 0);
    int iconPixels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if (surface.Pixel(x, y) == kIconColour) ++iconPixels;
    EXPECT_EQ(iconPixels, 10 * 6);
    EXPECT_EQ(surface.Pixel(25, 12), kIconColour);  // centred: (60 - 10) / 2, (30 - 6) / 2
    EXPECT_EQ(surface.Pixel(34, 17), kIconColour);
}

// The second icon shows while the mouse is outside: a grey-scale or darker copy of the
// first when asked for; the first comes back while the button is hot.
TEST(ButtonST, DerivedSecondIconShowsOutsideTheFirstWhileHot) {
    struct Case {
        const char* name;
        CButtonST::SecondIcon second;
        COLORREF outside;
    };
    const BYTE grey = 200 * 59 / 100;
    for (const Case& c : {Case{"grey", CButtonST::SecondIcon::kGreyCopy, RGB(grey, grey, grey)},
                          Case{"darker", CButtonST::SecondIcon::kDarkerCopy, RGB(0, 150, 0)},
                          Case{"none", CButtonST::SecondIcon::kNone, kIconColour}}) {
        PatternHost host(0, 0, 60, 30);
        CButtonST button;
        ASSERT_TRUE(button.SubclassWindow(host.Button()));
        button.SetIcon(SolidIcon(20, 12, kIconColour, 10, 6), c.second);
        DrawSurface outside(60, 30);
        DrawInto(button, outside, 0);
        EXPECT_EQ(outside.Pixel(30, 15), c.outside) << c.name << " got " << ColourText(outside.Pixel(30, 15));
        ::SendMessageW(host.Button(), WM_MOUSEMOVE, 0, MAKELPARAM(30, 15));
        ASSERT_TRUE(button.IsHot()) << c.name << ": the mouse move over the active window did not make it hot";
        DrawSurface hot(60, 30);
        DrawInto(button, hot, 0);
        EXPECT_EQ(hot.Pixel(30, 15), kIconColour) << c.name;
    }
}

// The border by state: flat buttons show a raised edge only while hot, a sunken one
// while pressed, and none with the border off; the others the four-line 3-D edge,
// a shadow frame when pressed, and a focus rectangle 3 pixels in.
struct BorderCase {
    const char* name;
    bool flat;
    bool border;
    bool hot;
    UINT itemState;
    int topLeft;      // system colour index of the left and top edge, -1 the face
    int bottomRight;  // of the right and bottom edge
    int secondLeft;   // of the column one pixel in on the left, -1 the face
    bool focusRect;
};

void PrintTo(const BorderCase& c, std::ostream* out) { *out << c.name; }

class ButtonSTBorder : public ::testing::TestWithParam<BorderCase> {};

TEST_P(ButtonSTBorder, EdgesFollowTheState) {
    const BorderCase& c = GetParam();
    const int width = 60, height = 30;
    PatternHost host(0, 0, width, height);
    CButtonST button;
    ASSERT_TRUE(button.SubclassWindow(host.Button()));
    button.SetFlat(c.flat);
    button.DrawBorder(c.border);
    if (c.hot) {
        ::SendMessageW(host.Button(), WM_MOUSEMOVE, 0, MAKELPARAM(30, 15));
        ASSERT_TRUE(button.IsHot()) << "the mouse move over the active window did not make it hot";
    }
    DrawSurface surface(width, height);
    DrawInto(button, surface, c.itemState);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    auto colour = [&](int index) { return index < 0 ? face : ::GetSysColor(index) & 0xFFFFFF; };
    EXPECT_EQ(surface.Pixel(0, height / 2), colour(c.topLeft)) << "left edge";
    EXPECT_EQ(surface.Pixel(width / 2, 0), colour(c.topLeft)) << "top edge";
    EXPECT_EQ(surface.Pixel(width - 1, height / 2), colour(c.bottomRight)) << "right edge";
    EXPECT_EQ(surface.Pixel(width / 2, height - 1), colour(c.bottomRight)) << "bottom edge";
    EXPECT_EQ(surface.Pixel(1, height / 2), colour(c.secondLeft)) << "one pixel in";
    EXPECT_EQ(surface.Pixel(width / 2, height / 2), face) << "the face";
    int focusPixels = 0;
    for (int x = 4; x < width - 4; ++x)
        if (surface.Pixel(x, 3) != face) ++focusPixels;
    EXPECT_EQ(focusPixels > 0, c.focusRect) << focusPixels << " pixels off the face on the focus line";
}

INSTANTIATE_TEST_SUITE_P(
    States, ButtonSTBorder,
    ::testing::Values(
        BorderCase{"flat", true, true, false, 0, -1, -1, -1, false},
        BorderCase{"flat_hot", true, true, true, 0, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, -1, false},
        BorderCase{"flat_hot_without_border", true, false, true, 0, -1, -1, -1, false},
        BorderCase{"flat_pressed", true, true, false, ODS_SELECTED, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, -1, false},
        BorderCase{"flat_pressed_without_border", true, false, false, ODS_SELECTED, -1, -1, -1, false},
        BorderCase{"flat_focused", true, true, false, ODS_FOCUS, -1, -1, -1, false},
        BorderCase{"raised", false, true, false, 0, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT, false},
        BorderCase{"raised_focused", false, true, false, ODS_FOCUS, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW,
                   COLOR_3DLIGHT, true},
        BorderCase{"raised_pressed", false, true, false, ODS_SELECTED, COLOR_BTNSHADOW, COLOR_BTNSHADOW, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- CXPMenu: item backgrounds, icon column and box, icon, tick, text runs ----------

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kPanelSelection = RGB(82, 196, 26);
const COLORREF kMenuIconColour = RGB(200, 30, 160);
// A 16-pixel icon in a column of 16 + 8; the text starts 6 pixels right of it.
const int kColumnWidth = 24, kTextLeft = 30;

void DrawMenuItem(CXPMenu& menu, const CXPMenuItem& item, const DrawSurface& surface, UINT itemState) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = item.m_id;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = itemState;
    draw.hDC = surface.Dc();
    draw.rcItem = RECT{0, 0, surface.Width(), surface.Height()};
    draw.itemData = reinterpret_cast<ULONG_PTR>(&item);
    menu.DrawItem(&draw);
}

// Pixels in the rectangle that do (or do not) have the colour.
int CountColour(const DrawSurface& surface, const RECT& area, COLORREF colour, bool equal = true) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((surface.Pixel(x, y) == colour) == equal) ++count;
    return count;
}

}  // namespace

struct MenuItemCase {
    const char* name;
    UINT itemState;
    bool icon;
    COLORREF background;  // of the whole entry outside the icon box and the text
    int iconAt;           // top-left corner of the 16 x 16 icon, -1 no icon
    bool tickBox;         // the box filled with the selection colour, a black tick in it
};

void PrintTo(const MenuItemCase& c, std::ostream* out) { *out << c.name; }

class XPMenuItemLook : public ::testing::TestWithParam<MenuItemCase> {};

TEST_P(XPMenuItemLook, BackgroundColumnIconAndText) {
    const MenuItemCase& c = GetParam();
    CXPMenu menu;
    menu.SetSelectedBarColor(kPanelSelection);
    CMenuXPText item(32781, L"打开面板", c.icon ? SolidIcon(16, 16, kMenuIconColour, 8, 8) : UniqueIcon());
    DrawSurface surface(160, 24);
    DrawMenuItem(menu, item, surface, c.itemState);

    // The icon box, or the icon column with nothing in it.
    const RECT box{0, 0, kColumnWidth, 24};
    if (c.iconAt >= 0) {
        const RECT icon{c.iconAt, c.iconAt, c.iconAt + 16, c.iconAt + 16};
        EXPECT_EQ(CountColour(surface, icon, kMenuIconColour), 16 * 16) << "the icon";
        EXPECT_EQ(CountColour(surface, box, kMenuIconColour), 16 * 16) << "the icon elsewhere too";
        EXPECT_EQ(CountColour(surface, box, c.background) + 16 * 16, kColumnWidth * 24) << "around the icon";
    } else if (c.tickBox) {
        const int tick = CountColour(surface, box, RGB(0, 0, 0));
        EXPECT_GT(tick, 6) << "the tick";
        EXPECT_EQ(CountColour(surface, box, kPanelSelection) + tick, kColumnWidth * 24) << "the ticked box";
    } else {
        EXPECT_EQ(CountColour(surface, box, c.background), kColumnWidth * 24) << "the icon column";
    }
    // The gap before the text, and the text itself on the entry's background.
    EXPECT_EQ(CountColour(surface, RECT{kColumnWidth, 0, kTextLeft, 24}, c.background), (kTextLeft - kColumnWidth) * 24);
    const RECT text{kTextLeft, 0, 160, 24};
    const int textPixels = CountColour(surface, text, c.background, false);
    EXPECT_GT(textPixels, 20) << "no text drawn";
    EXPECT_LT(textPixels, 160 * 24 / 2) << "the background is not " << ColourText(c.background);
}

INSTANTIATE_TEST_SUITE_P(
    States, XPMenuItemLook,
    ::testing::Values(MenuItemCase{"plain", 0, false, kWhite, -1, false},
                      MenuItemCase{"selected", ODS_SELECTED, false, kPanelSelection, -1, false},
                      MenuItemCase{"icon", 0, true, kWhite, 3, false},
                      MenuItemCase{"icon_selected", ODS_SELECTED, true, kPanelSelection, 2, false},
                      MenuItemCase{"ticked", ODS_CHECKED, false, kWhite, -1, true},
                      MenuItemCase{"greyed_selected", ODS_SELECTED | ODS_GRAYED, false, kWhite, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A tab splits the text: the part before it starts at the text's left edge, the part
// after it ends at the right edge, 6 pixels in.
TEST(XPMenu, TextAfterATabIsRightAligned) {
    CXPMenu menu;
    const int width = 260;
    CMenuXPText item(1, L"开\t关", UniqueIcon());
    DrawSurface surface(width, 24);
    DrawMenuItem(menu, item, surface, 0);
    int first = width, last = -1, inMiddle = 0;
    for (int x = kColumnWidth; x < width; ++x) {
        const bool ink = CountColour(surface, RECT{x, 0, x + 1, 24}, kWhite, false) > 0;
        if (!ink) continue;
        first = x < first ? x : first;
        last = x;
        if (x > 80 && x < width - 60) ++inMiddle;
    }
    EXPECT_GE(first, kTextLeft);
    EXPECT_LE(first, kTextLeft + 3);
    EXPECT_LE(last, width - 6 - 1);
    EXPECT_GE(last, width - 6 - 4);
    EXPECT_EQ(inMiddle, 0) << "the tab was drawn as text or space";
}

// A separator: the entry's background, an etched line along the top of its lower
// half, and the icon column over the line's start.
TEST(XPMenu, SeparatorIsAnEtchedLineBesideTheIconColumn) {
    CXPMenu menu;
    CMenuXPSeparator separator;
    const int height = 8;
    DrawSurface surface(160, height);
    DrawMenuItem(menu, separator, surface, 0);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF;
    EXPECT_EQ(surface.Pixel(80, height / 2), shadow);
    EXPECT_EQ(surface.Pixel(80, height / 2 + 1), light);
    EXPECT_EQ(surface.Pixel(10, height / 2), kWhite) << "the icon column covers the line";
    EXPECT_EQ(CountColour(surface, RECT{0, 0, 160, height / 2}, kWhite), 160 * (height / 2));
}

// Entries whose data is not a valid item object are left alone, drawn and measured.
TEST(XPMenu, EntriesWithoutTheMarkerAreNotDrawnOrMeasured) {
    CXPMenu menu;
    CMenuXPText item(1, L"开", UniqueIcon());
    item.m_marker = 0;
    DrawSurface surface(100, 24);
    DrawMenuItem(menu, item, surface, ODS_SELECTED);
    EXPECT_EQ(CountColour(surface, RECT{0, 0, 100, 24}, kUntouched), 100 * 24);
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, 1, 7, 9, reinterpret_cast<ULONG_PTR>(&item)};
    menu.MeasureItem(&measure);
    EXPECT_EQ(measure.itemWidth, 7u);
    EXPECT_EQ(measure.itemHeight, 9u);
}

// A text item is at least icon size + 8 high and 2 x icon size + text + 26 wide, a
// separator half a check mark high; the system's check-mark width comes off.
TEST(XPMenu, MeasuresTextItemsAndSeparators) {
    CXPMenu menu;
    CMenuXPText empty(1, L"", UniqueIcon());
    CMenuXPSeparator separator;
    const int checkWidth = ::GetSystemMetrics(SM_CXMENUCHECK);
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, 1, 0, 0, reinterpret_cast<ULONG_PTR>(&empty)};
    menu.MeasureItem(&measure);
    EXPECT_EQ(static_cast<int>(measure.itemHeight), 24);
    EXPECT_EQ(static_cast<int>(measure.itemWidth), 2 * 16 + 26 + 1 - checkWidth);
    MEASUREITEMSTRUCT line{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(&separator)};
    menu.MeasureItem(&line);
    EXPECT_EQ(static_cast<int>(line.itemHeight), ::GetSystemMetrics(SM_CYMENUCHECK) / 2);
    EXPECT_EQ(line.itemWidth, 0u);
}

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

// An earlier version accepted a % in the installation folder's name. The script must
// read such a name as text: "ormvex%x%" read as "ormvex" would empty someone else's
// folder, and a defined name expanded on the interpreter's command line would leave
// the script unfound and the panel program in place.
TEST(SelfRemovalScript, APercentInTheFolderNameIsTextAndNoOtherFolderIsTouched) {
    ASSERT_TRUE(::SetEnvironmentVariableA("ORMVEXPART", "Gone"));
    struct Case {
        const char* folder;
        const char* misreadAs;  // the folder the name would be read as
    };
    const Case cases[] = {
        {"OrmVex%ORMVEXPART%1", "OrmVexGone1"},
        {"OrmVex%ORMVEXUNSET%2", "OrmVex2"},
        {"Orm Vex 100% & (3)", nullptr},
    };
    testing_support::ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = scratch / (std::string(c.folder) + "\\");
        ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
        const std::string program = folder + "OrmVexPanel.exe";
        ASSERT_TRUE(testing_support::WriteFileBytes(program, "MZ"));
        ASSERT_TRUE(testing_support::WriteFileBytes(folder + "page.html", "1"));
        std::string other;
        if (c.misreadAs) {
            other = scratch / (std::string(c.misreadAs) + "\\");
            ASSERT_TRUE(::CreateDirectoryA(other.c_str(), nullptr));
            ASSERT_TRUE(testing_support::WriteFileBytes(other + "theirs.txt", "1"));
        }
        const std::string script = folder + "OrmVexUninstall3.bat";
        ASSERT_TRUE(WriteSelfRemovalScript(script, program, true, folder));
        UniqueHandleKernel interpreter = StartSelfRemoval(script);
        ASSERT_TRUE(interpreter);
        ASSERT_EQ(::WaitForSingleObject(interpreter.get(), 60000), WAIT_OBJECT_0) << "the script did not end";
        EXPECT_FALSE(FileExists(program)) << "the script never ran";
        EXPECT_FALSE(FileExists(folder + "page.html"));
        EXPECT_FALSE(FileExists(script));
        if (c.misreadAs) {
            EXPECT_TRUE(FileExists(other + "theirs.txt")) << "another folder was emptied";
        }
    }
}
