/*
 * Draws an owner-drawn icon button in flat or three-dimensional style, with hot tracking and an
 * optional grey or darker icon shown while the mouse is outside. PreSubclassWindow makes the
 * button owner-drawn, WindowProc keeps hot_ in step with the mouse, and DrawItem paints each state
 * in layers: background, frame, icon, caption and focus rectangle. The background is either a face
 * colour or a copy of the parent's pixels that is captured once and then reused. SetIcon may be
 * called before the window exists; it repaints only once there is a window.
 */
#include "controls/button_st.h"

#include <utility>

#include "framework/gdi.h"

namespace {

// An icon's hot spot lies at its centre, so twice the hot spot gives the size: a 32 x 32 icon has
// its hot spot at (16, 16). A null or unreadable icon gives 0 x 0.
SIZE IconSizeFromHotSpot(HICON icon) {
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info)) return SIZE{0, 0};
    // GetIconInfo hands over new mask and colour bitmaps that the caller must delete; the guards
    // delete them.
    UniqueBitmap mask(info.hbmMask);
    UniqueBitmap colour(info.hbmColor);
    return SIZE{static_cast<LONG>(info.xHotspot * 2), static_cast<LONG>(info.yHotspot * 2)};
}

// A grey-scale (or darker) copy of an icon, pixel by pixel on a 32-bit DIB.
HICON DeriveIcon(HICON source, bool grey) {
    ICONINFO info{};
    if (!source || !::GetIconInfo(source, &info)) return nullptr;
    UniqueBitmap mask(info.hbmMask);
    UniqueBitmap colour(info.hbmColor);
    SIZE size = BitmapSize(colour.get());
    if (size.cx <= 0 || size.cy <= 0) return nullptr;
    BITMAPINFO bitmapInfo{};
    bitmapInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bitmapInfo.bmiHeader.biWidth = size.cx;
    // A negative height makes the DIB top-down, so the pixels run row by row from the top.
    bitmapInfo.bmiHeader.biHeight = -size.cy;
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    CWindowDC screen(nullptr);
    UniqueBitmap copy(::CreateDIBSection(screen.get(), &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!copy) return nullptr;
    ::GetDIBits(screen.get(), colour.get(), 0, static_cast<UINT>(size.cy), bits, &bitmapInfo, DIB_RGB_COLORS);
    auto* pixel = static_cast<BYTE*>(bits);
    for (LONG i = 0; i < size.cx * size.cy; ++i, pixel += 4) {
        if (grey) {
            // The pixels are stored as blue, green, red and alpha, so index 2 is red. For red 200,
            // green 100 and blue 50: (6000 + 5900 + 550) / 100 = 124. The alpha byte is left as it
            // is.
            BYTE level = static_cast<BYTE>((pixel[2] * 30 + pixel[1] * 59 + pixel[0] * 11) / 100);
            pixel[0] = pixel[1] = pixel[2] = level;
        } else {
            // The darker copy keeps three quarters of each colour channel: a channel of 200
            // becomes 150.
            for (int c = 0; c < 3; ++c) pixel[c] = static_cast<BYTE>(pixel[c] * 3 / 4);
        }
    }
    // Starts from a copy of the source's own info, so the icon flag and the hot spot carry over.
    // CreateIconIndirect copies the bitmaps it is given, so the guards can free the originals when
    // the function returns.
    ICONINFO made = info;
    made.hbmColor = copy.get();
    made.hbmMask = mask.get();
    return ::CreateIconIndirect(&made);
}

}  // namespace

CButtonST::CButtonST() {
    colours_[kFaceOut] = colours_[kFaceIn] = colours_[kFaceFocus] = ::GetSysColor(COLOR_BTNFACE);
    colours_[kTextOut] = colours_[kTextIn] = colours_[kTextFocus] = ::GetSysColor(COLOR_BTNTEXT);
}

CButtonST::~CButtonST() = default;

void CButtonST::PreSubclassWindow() {
    LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    // The default-button type is recorded before the type bits are replaced by BS_OWNERDRAW.
    // Without owner drawing, DrawItem would never be called.
    wasDefault_ = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    ::SendMessageW(m_hWnd, BM_SETSTYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, TRUE);
}

BOOL CButtonST::PreTranslateMessage(MSG* msg) {
    // The tooltip sees mouse messages only when they are relayed to it. Returning FALSE lets every
    // message go on to normal dispatch.
    if (tooltip_.IsCreated() && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) tooltip_.RelayEvent(msg);
    return FALSE;
}

LRESULT CButtonST::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE: {
            HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
            // The button turns hot only in flat mode and only while its top-level window is
            // active. hot_ keeps the leave request from being made again on every move.
            if (flat_ && !hot_ && ::GetActiveWindow() == top) {
                hot_ = true;
                Invalidate();
                // TME_LEAVE asks for the single WM_MOUSELEAVE message that turns hot_ off again.
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
                ::TrackMouseEvent(&track);
            }
            break;
        }
        case WM_MOUSELEAVE:
            hot_ = false;
            Invalidate();
            break;
        case WM_ERASEBKGND:
            return TRUE;  // the owner drawing paints everything
        default:
            break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The derived copy is made from `inside` before `inside` is moved into the other overload.
void CButtonST::SetIcon(UniqueIcon inside, SecondIcon second) {
    UniqueIcon outside;
    if (second != SecondIcon::kNone) outside.reset(DeriveIcon(inside.get(), second == SecondIcon::kGreyCopy));
    SetIcon(std::move(inside), std::move(outside));
}

void CButtonST::SetIcon(UniqueIcon inside, UniqueIcon outside) {
    // Both icons are drawn at the size taken from `inside`.
    iconSize_ = IconSizeFromHotSpot(inside.get());
    iconIn_ = std::move(inside);
    iconOut_ = std::move(outside);
    if (m_hWnd) Invalidate();
}

void CButtonST::SetTooltipText(const std::wstring& text) {
    tooltip_.SetButtonTip(m_hWnd, text);
}

void CButtonST::ShowIconOnly(UniqueIcon icon, const std::wstring& tip) {
    SetIcon(std::move(icon));
    DrawTransparent(true);
    DrawBorder(false);
    SetTooltipText(tip);
    ::SetWindowTextW(m_hWnd, L"");
}

COLORREF CButtonST::FaceColour(bool focused) const {
    // Focus wins over hot, and hot wins over outside. DrawCaption always passes false, so captions
    // use the hot or the outside text colour.
    return focused ? colours_[kFaceFocus] : hot_ ? colours_[kFaceIn] : colours_[kFaceOut];
}
COLORREF CButtonST::TextColour(bool focused) const {
    return focused ? colours_[kTextFocus] : hot_ ? colours_[kTextIn] : colours_[kTextOut];
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    HDC dc = drawItem->hDC;
    RECT rect = drawItem->rcItem;
    bool pressed = (drawItem->itemState & ODS_SELECTED) != 0;
    bool focused = (drawItem->itemState & ODS_FOCUS) != 0;
    bool disabled = (drawItem->itemState & ODS_DISABLED) != 0;
    ::SetBkMode(dc, TRANSPARENT);
    if (transparent_)
        PaintTransparentCopy(dc, rect);
    else
        DrawFace(dc, rect, focused, pressed);
    // The layers are painted in this order so that the frame, icon and text land on top of the
    // background.
    DrawFrame(dc, rect, focused, pressed);
    std::wstring text = GetWindowTextW();
    if (iconIn_) DrawIconImage(dc, rect, pressed, disabled, !text.empty());
    if (!text.empty()) DrawCaption(dc, rect, pressed, disabled, text);
    // The focus rectangle is drawn 3 pixels inside the edge, and only for the three-dimensional
    // style.
    if (focused && !flat_) {
        RECT focus = rect;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(dc, &focus);
    }
}

void CButtonST::PaintTransparentCopy(HDC dc, const RECT& rect) {
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The parent's pixels are captured on the first transparent paint and reused for every later
    // paint. The window rectangle is mapped from screen coordinates to the parent's client
    // coordinates, which is where the copy is taken from.
    if (!background_) {
        HWND parent = ::GetParent(m_hWnd);
        RECT placed = GetWindowRect();
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&placed), 2);
        CWindowDC parentDc(parent);
        background_.reset(::CreateCompatibleBitmap(parentDc.get(), width, height));
        UniqueDC memory(::CreateCompatibleDC(parentDc.get()));
        // The guards are destroyed in reverse order, so the bitmap is deselected before the memory
        // DC is deleted.
        CSelectObject chosen(memory.get(), background_.get());
        ::BitBlt(memory.get(), 0, 0, width, height, parentDc.get(), placed.left, placed.top, SRCCOPY);
    }
    DrawBitmapPart(dc, background_.get(), rect.left, rect.top, width, height);
}

void CButtonST::DrawFace(HDC dc, const RECT& rect, bool focused, bool) {
    RECT face = rect;
    // A focused three-dimensional button gets a 1-pixel black frame, and its face shrinks by 1
    // pixel on each side.
    if (!flat_ && focused) {
        UniqueBrush black(::CreateSolidBrush(RGB(0, 0, 0)));
        ::FrameRect(dc, &face, black.get());
        ::InflateRect(&face, -1, -1);
    }
    UniqueBrush fill(::CreateSolidBrush(FaceColour(focused)));
    ::FillRect(dc, &face, fill.get());
}

void CButtonST::DrawFrame(HDC dc, const RECT& rect, bool, bool pressed) {
    auto line = [dc](int x1, int y1, int x2, int y2, int colourIndex) {
        UniquePen pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(colourIndex)));
        CSelectObject chosen(dc, pen.get());
        ::MoveToEx(dc, x1, y1, nullptr);
        ::LineTo(dc, x2, y2);
    };
    // When pressed, a flat button gets a sunken edge (if borders are on) and a three-dimensional
    // one gets a plain shadow frame. Nothing further is drawn.
    if (pressed) {
        if (flat_) {
            if (drawBorder_) {
                RECT edge = rect;
                ::DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
            }
        } else {
            UniqueBrush shadow(::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW)));
            ::FrameRect(dc, &rect, shadow.get());
        }
        return;
    }
    if (!flat_) {
        // This is a two-pixel bevel. The outer highlight and the inner 3-D light run along the
        // left and top; the outer dark shadow and the inner shadow run along the bottom and right.
        // LineTo leaves out the end point, which is why the right edge runs to rect.bottom.
        line(rect.left, rect.bottom - 1, rect.left, rect.top, COLOR_BTNHILIGHT);
        line(rect.left, rect.top, rect.right - 1, rect.top, COLOR_BTNHILIGHT);
        line(rect.left + 1, rect.bottom - 2, rect.left + 1, rect.top + 1, COLOR_3DLIGHT);
        line(rect.left + 1, rect.top + 1, rect.right - 2, rect.top + 1, COLOR_3DLIGHT);
        line(rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1, COLOR_3DDKSHADOW);
        line(rect.right - 1, rect.top, rect.right - 1, rect.bottom, COLOR_3DDKSHADOW);
        line(rect.left + 1, rect.bottom - 2, rect.right - 2, rect.bottom - 2, COLOR_BTNSHADOW);
        line(rect.right - 2, rect.top + 1, rect.right - 2, rect.bottom - 1, COLOR_BTNSHADOW);
    } else if (hot_ && drawBorder_) {
        RECT edge = rect;
        ::DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    }
}

void CButtonST::DrawIconImage(HDC dc, const RECT& rect, bool pressed, bool disabled, bool hasText) {
    // The outside icon is used only when one was set and the mouse is not over the button.
    HICON icon = (!hot_ && iconOut_) ? iconOut_.get() : iconIn_.get();
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Without text the icon is centred: in a 40-pixel-wide button a 16-pixel icon starts at left +
    // 12. With text it sits margin_ pixels from the left.
    int x = hasText ? rect.left + margin_ : rect.left + (width - iconSize_.cx) / 2;
    int y = rect.top + (height - iconSize_.cy) / 2;
    if (pressed) {
        x += pressedOffset_.x;
        y += pressedOffset_.y;
    }
    // A disabled button shows its icon embossed in grey by DrawStateW.
    if (disabled) {
        ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, iconSize_.cx, iconSize_.cy,
                     DST_ICON | DSS_DISABLED);
        return;
    }
    // DrawIconEx keeps the icon's alpha channel, so its edges blend into the skin.
    ::DrawIconEx(dc, x, y, icon, iconSize_.cx, iconSize_.cy, 0, nullptr, DI_NORMAL);
}

void CButtonST::DrawBitmapImage(HDC, const RECT&, bool, bool) {}

void CButtonST::DrawCaption(HDC dc, const RECT& rect, bool pressed, bool disabled, const std::wstring& text) {
    RECT area = rect;
    // The caption starts to the right of the icon: with a 16-pixel icon and a margin of 3, that is
    // 22 pixels in.
    if (iconIn_) area.left += iconSize_.cx + 2 * margin_;
    if (pressed) ::OffsetRect(&area, pressedOffset_.x, pressedOffset_.y);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CSelectObject chosen(dc, font);
    ::SetTextColor(dc, disabled ? ::GetSysColor(COLOR_GRAYTEXT) : TextColour(false));
    ::DrawTextW(dc, text.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
