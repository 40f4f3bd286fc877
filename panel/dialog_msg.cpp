/*
 * Implements the message box. SetMessage stores the kind, title, text and Cancel choice and loads
 * the kind's bitmap; OnInitDialog later puts them into the controls, so SetMessage has to come
 * before DoModal. The window paints itself white with a grey frame instead of an image, and every
 * control but the two picture controls shares the white brush.
 */
#include "panel/dialog_msg.h"

#include "framework/gdi.h"
#include "panel/panel_values.h"
#include "resources/panel/resource.h"

namespace {
constexpr int kButtonIconWidth = 62, kButtonIconHeight = 34;
constexpr COLORREF kFrameColour = RGB(214, 214, 214);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Bare line feeds become line breaks the edit control shows.
std::wstring WithCarriageReturns(const std::wstring& text) {
    // A line feed gets a carriage return only when none precedes it, so text already using CR LF
    // stays as it is: "a\nb\r\nc" becomes "a\r\nb\r\nc". The 8 extra characters are only a
    // starting allowance; more line feeds grow the string.
    std::wstring result;
    result.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) result += L'\r';
        result += text[i];
    }
    return result;
}
}  // namespace

CDialogMsg::CDialogMsg(HWND parent) : CDialogMsg(IDD_PANEL_MSG, parent) {}
CDialogMsg::CDialogMsg(UINT templateId, HWND parent)
    : CDialogEx(templateId, parent), whiteBrush(::CreateSolidBrush(kWhite)) {}
CDialogMsg::~CDialogMsg() = default;

// Any value outside the enum, as well as kInformation, shows the information bitmap.
UINT CDialogMsg::KindBitmapId(int kind) {
    switch (kind) {
        case kSuccess: return IDB_KIND_SUCCESS;
        case kWarning: return IDB_KIND_WARNING;
        case kError: return IDB_KIND_ERROR;
        case kQuestion: return IDB_KIND_QUESTION;
        default: return IDB_KIND_INFO;
    }
}

void CDialogMsg::SetMessage(int kind, bool showCancel, const std::wstring& title, const std::wstring& text) {
    Kind = kind;
    ShowCancel = showCancel;
    Title = title;
    Text = text;
    // KindBitmap keeps the bitmap alive while the icon control shows it in DressCommonParts.
    KindBitmap = LoadBitmapResource(KindBitmapId(kind));
}

BOOL CDialogMsg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    okButton.SubclassDlgItem(IDOK, m_hWnd);
    cancelButton.SubclassDlgItem(IDCANCEL, m_hWnd);
    ::ShowWindow(GetDlgItem(IDCANCEL), ShowCancel ? SW_SHOW : SW_HIDE);
    ::SetWindowTextW(GetDlgItem(IDC_TITLE), Title.c_str());
    ::SetWindowTextW(GetDlgItem(IDC_MESSAGE_TEXT), WithCarriageReturns(Text).c_str());
    ::SendMessageW(GetDlgItem(IDC_TITLE), WM_SETFONT, reinterpret_cast<WPARAM>(TitleFont.get()), TRUE);
    ::SendMessageW(GetDlgItem(IDC_MESSAGE_TEXT), WM_SETFONT, reinterpret_cast<WPARAM>(BodyFont.get()), TRUE);
    // Kind icon, topmost, and the icon buttons.
    DressCommonParts();
    // Set only once the controls hold the message.
    Initialized = true;
    return TRUE;
}

void CDialogMsg::DressCommonParts() {
    ::SendMessageW(GetDlgItem(IDC_KIND_ICON), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(KindBitmap.get()));
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    struct Face {
        CButtonST* button;
        UINT icon;
        const wchar_t* tip;
    } faces[] = {{&okButton, IDI_BUTTON_OK, L"确定"}, {&cancelButton, IDI_BUTTON_CANCEL, L"取消"}};
    for (const Face& face : faces)
        face.button->ShowIconOnly(LoadIconResource(face.icon, kButtonIconWidth, kButtonIconHeight), face.tip);
}

BOOL CDialogMsg::OnEraseBkgnd(HDC dc) {
    RECT client = GetClientRect();
    ::FillRect(dc, &client, whiteBrush.get());
    // The frame brush is created and freed on each erase; only the white brush is kept.
    UniqueBrush frame(::CreateSolidBrush(kFrameColour));
    ::FrameRect(dc, &client, frame.get());
    return TRUE;
}

HBRUSH CDialogMsg::OnCtlColor(HDC dc, HWND control, UINT) {
    // The kind icon and the check picture draw without a background, so their images are not boxed
    // in white.
    if (::GetDlgCtrlID(control) == IDC_KIND_ICON || ::GetDlgCtrlID(control) == IDC_CHECK_PICTURE) {
        ::SetBkMode(dc, TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    ::SetBkColor(dc, kWhite);
    return whiteBrush.get();
}

void CDialogMsg::OnLButtonDown(UINT, POINT) { StartCaptionDrag(); }
