/*
 * Implements the shared dialog frame. OnInitDialog subclasses the close, OK, Cancel and copy
 * buttons and records the screen rectangles of the window and of each child. It fixes the window
 * to the constructor's pixel size, then lets the subclass fill its members before UpdateData moves
 * them into the controls. OnSize stretches each recorded child rectangle by the ratio of the
 * current window size to the recorded one. The subclass hooks do nothing by default, so a subclass
 * overrides only what its template needs.
 */
#include "panel/dialog_frame.h"

#include "foundation/product.h"
#include "framework/gdi.h"
#include "panel/panel_values.h"
#include "resources/panel/resource.h"

namespace {
constexpr int kOkCancelWidth = 62, kOkCancelHeight = 34;
constexpr int kCopyWidth = 86, kCopyHeight = 34;
constexpr COLORREF kTitleColour = RGB(255, 255, 255);
constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);
// The input boxes of the pictures are white.
constexpr COLORREF kEditBackground = RGB(255, 255, 255);
}  // namespace

// The white edit brush is made once here and returned for every WM_CTLCOLOREDIT, so painting never
// creates a brush per message.
CDialogFrame::CDialogFrame(UINT templateId, int width, int height, UINT backgroundId, HWND parent)
    : CDialogEx(templateId, parent),
      editBrush_(::CreateSolidBrush(kEditBackground)),
      width_(width),
      height_(height),
      backgroundId_(backgroundId) {}

CDialogFrame::~CDialogFrame() = default;

// Left and top are taken as offsets from the recorded window's left and top edges, right and
// bottom as offsets from its right and bottom edges, each scaled by the size ratio and truncated.
// Example: recorded window 0..200 wide, window now 0..400, control from 20 to 180: scale 2, left =
// 0 + 20*2 = 40, right = 400 + (180-200)*2 = 360.
RECT CDialogFrame::ScaledRect(const RECT& recorded, const RECT& recordedWindow, const RECT& window) {
    double scaleX = static_cast<double>(window.right - window.left) / (recordedWindow.right - recordedWindow.left);
    double scaleY = static_cast<double>(window.bottom - window.top) / (recordedWindow.bottom - recordedWindow.top);
    RECT placed;
    placed.left = window.left + static_cast<LONG>((recorded.left - recordedWindow.left) * scaleX);
    placed.top = window.top + static_cast<LONG>((recorded.top - recordedWindow.top) * scaleY);
    placed.right = window.right + static_cast<LONG>((recorded.right - recordedWindow.right) * scaleX);
    placed.bottom = window.bottom + static_cast<LONG>((recorded.bottom - recordedWindow.bottom) * scaleY);
    return placed;
}

BOOL CDialogFrame::OnInitDialog() {
    CDialogEx::OnInitDialog();
    closeButton.SubclassDlgItem(IDC_CLOSE, m_hWnd);
    okButton.SubclassDlgItem(IDOK, m_hWnd);
    cancelButton.SubclassDlgItem(IDCANCEL, m_hWnd);
    for (const auto& copy : CopyButtons()) {
        copyButtons.push_back(std::make_unique<CButtonST>());
        copyButtons.back()->SubclassDlgItem(copy.first, m_hWnd);
    }
    // The layout as the template made it.
    layout.clear();
    // Index 0 holds the window rectangle, and child i sits at index i in the order GetWindow walks
    // the children; OnSize walks them in the same order, so the child order must stay the same
    // between the two.
    layout.push_back(GetWindowRect());
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        layout.push_back(r);
    }
    // The fixed size; the size message lays the controls out.
    RECT placed = layout.front();
    ::MoveWindow(m_hWnd, placed.left, placed.top, width_, height_, TRUE);
    // Caption and a taskbar button of its own.
    SetWindowTextW(kProductNameWide);
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    // Values into the controls.
    FillControls();
    // FillControls has just set the members; UpdateData(false) copies them into the controls
    // through the subclass's DoDataExchange.
    UpdateData(false);
    // Any earlier pattern brush goes before `background` is replaced, so the brush never refers to
    // a bitmap that is gone.
    backgroundBrush.reset();
    background = LoadBitmapResource(backgroundId_);
    backgroundBrush.reset(::CreatePatternBrush(background.get()));
    ::SendMessageW(GetDlgItem(IDC_TITLE), WM_SETFONT, reinterpret_cast<WPARAM>(TitleFont.get()), TRUE);
    for (int id : BodyFontControls())
        ::SendMessageW(GetDlgItem(id), WM_SETFONT, reinterpret_cast<WPARAM>(BodyFont.get()), TRUE);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Runs after the buttons were subclassed above, since dressing needs their windows.
    DressButtons();
    return TRUE;
}

// The close button takes a strip image; OK, Cancel and the copy buttons show only an icon of a
// fixed pixel size, with a tooltip.
void CDialogFrame::DressButtons() {
    closeButton.LoadStrip(IDB_CLOSE_STRIP);
    closeButton.SetTooltipText(L"关闭窗口");
    auto dress = [](CButtonST& button, UINT icon, int width, int height, const std::wstring& tip) {
        button.ShowIconOnly(LoadIconResource(icon, width, height), tip);
    };
    dress(okButton, IDI_BUTTON_OK, kOkCancelWidth, kOkCancelHeight, L"确定");
    dress(cancelButton, IDI_BUTTON_CANCEL, kOkCancelWidth, kOkCancelHeight, L"取消");
    auto copies = CopyButtons();
    // Buttons and CopyButtons entries are paired by position, stopping at the shorter list, so
    // entry i's tooltip goes to the button subclassed from entry i's id.
    for (size_t i = 0; i < copies.size() && i < copyButtons.size(); ++i)
        dress(*copyButtons[i], IDI_BUTTON_COPY, kCopyWidth, kCopyHeight, copies[i].second);
}

void CDialogFrame::OnSize(UINT, int, int) {
    // Size messages that arrive before OnInitDialog recorded the layout leave the controls alone.
    if (layout.empty()) return;
    RECT window = GetWindowRect();
    // Index 0 is the window itself, so children start at 1; children beyond the recorded count are
    // not moved.
    size_t index = 1;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child && index < layout.size();
         child = ::GetWindow(child, GW_HWNDNEXT), ++index) {
        // The result is in screen coordinates; MapWindowPoints turns its two corners into the
        // client coordinates that MoveWindow needs for a child.
        RECT placed = ScaledRect(layout[index], layout.front(), window);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
        ::MoveWindow(child, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, TRUE);
    }
}

bool CDialogFrame::OnCommand(UINT id, UINT code, HWND control) {
    // The close button ends the dialog as Cancel, so a caller that checks DoModal for IDOK treats
    // it as cancelling.
    if (id == IDC_CLOSE) {
        EndDialog(IDCANCEL);
        return true;
    }
    return CDialogEx::OnCommand(id, code, control);
}

BOOL CDialogFrame::OnEraseBkgnd(HDC dc) {
    RECT client = GetClientRect();
    // Until the background brush exists, the default erase runs.
    if (!backgroundBrush) return static_cast<BOOL>(Default());
    ::FillRect(dc, &client, backgroundBrush.get());
    return TRUE;
}

HBRUSH CDialogFrame::OnCtlColor(HDC dc, HWND control, UINT kind) {
    // The dialog's own background is the image's pattern brush.
    if (kind == WM_CTLCOLORDLG) return backgroundBrush.get();
    // An edit field repaints only the characters it has: drawn see-through, deleted
    // or overtyped characters would stay on screen. Only static texts show the image.
    if (kind == WM_CTLCOLOREDIT) {
        ::SetBkColor(dc, kEditBackground);
        return editBrush_.get();
    }
    ::SetBkMode(dc, TRANSPARENT);
    // Other controls draw their text without a background over the image; the title is white,
    // other ids take TextColour, and kDefaultColour (-1) leaves the device context's text colour
    // as it is.
    int id = ::GetDlgCtrlID(control);
    COLORREF colour = id == IDC_TITLE ? kTitleColour : TextColour(id);
    if (colour != kDefaultColour) ::SetTextColor(dc, colour);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

// A click on the bare dialog moves the window as a caption drag would.
void CDialogFrame::OnLButtonDown(UINT, POINT) { StartCaptionDrag(); }

BOOL CDialogFrame::OnSetCursor(HWND window, UINT hitTest, UINT message) {
    // Only child windows are asked about, by their control id; the dialog itself keeps the default
    // cursor.
    if (window != m_hWnd && ShowsHandCursor(::GetDlgCtrlID(window))) {
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649))  /* IDC_HAND */);
        return TRUE;
    }
    return CDialogEx::OnSetCursor(window, hitTest, message);
}

// The base hooks fill nothing, name no body-font controls and no copy buttons, keep the default
// colour and never show a hand.
void CDialogFrame::FillControls() {}
std::vector<int> CDialogFrame::BodyFontControls() const { return {}; }
std::vector<std::pair<int, std::wstring>> CDialogFrame::CopyButtons() const { return {}; }
COLORREF CDialogFrame::TextColour(int) const { return kDefaultColour; }
bool CDialogFrame::ShowsHandCursor(int) const { return false; }
