/*
 * ChangeAccessSettings asks the engine for its addresses and access restriction with "getinfo" and
 * stores them in LocalUrl, OuterUrl and OnlyLocal, which CDialogSet reads in FillControls. OnOK
 * writes the box back into OnlyLocal as "1" or "0", after a confirmation when restricting. Only
 * after OK does the function send "setinfo" with the new value and show the engine's answer. The
 * address texts open in the browser; the copy buttons put an address on the clipboard and report
 * the result in a small white text.
 */
#include "panel/dialog_set.h"

#include "panel/web_address.h"

#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "panel/dialog_msg.h"
#include "channel/engine_channel.h"
#include "panel/panel_message.h"
#include "panel/panel_values.h"
#include "resources/panel/resource.h"

namespace {
constexpr int kWidth = 617, kHeight = 442;
constexpr COLORREF kLinkColour = RGB(35, 60, 255);
constexpr COLORREF kSecondaryColour = RGB(100, 100, 100);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// These two controls sit on white areas: they get a white background and grey text instead of the
// frame's see-through style.
bool OnWhite(int id) { return id == IDC_ONLY_LOCAL || id == IDC_COPY_FEEDBACK; }
}  // namespace

CDialogSet::CDialogSet(HWND parent)
    : CDialogFrame(IDD_PANEL_SET, kWidth, kHeight, IDB_SET_BACKGROUND, parent),
      whiteBrush_(::CreateSolidBrush(kWhite)) {}
CDialogSet::~CDialogSet() = default;

void CDialogSet::DoDataExchange(CDataExchange* exchange) {
    DDX_Check(exchange, IDC_ONLY_LOCAL, OnlyLocalBox);
    DDX_Text(exchange, IDC_LOCAL_URL, LocalAddress);
    DDX_Text(exchange, IDC_OUTER_URL, OuterAddress);
}

void CDialogSet::FillControls() {
    // Any value but "1", an empty answer included, leaves the box cleared.
    OnlyLocalBox = OnlyLocal == "1" ? BST_CHECKED : BST_UNCHECKED;
    LocalAddress = GbkToWide(LocalUrl);
    OuterAddress = GbkToWide(OuterUrl);
    ::SetWindowTextW(GetDlgItem(IDC_COPY_FEEDBACK), L"");
}

void CDialogSet::OnOK() {
    // The box as the user left it.
    UpdateData(true);
    // Restricting access asks first; anything but OK keeps the dialog open.
    if (OnlyLocalBox == BST_CHECKED) {
        INT_PTR answer = ShowPanelMessage(
            CDialogMsg::kQuestion, true, kProductNameWide,
            L"确定开启只允许本机访问选项吗？\n开启后将无法通过其他IP访问防入侵集群系统，更加安全！", m_hWnd);
        // Returning without EndDialog keeps the dialog open and OnlyLocal unchanged.
        if (answer != IDOK) return;
        OnlyLocal = "1";
    } else {
        // Lifting the restriction needs no question.
        OnlyLocal = "0";
    }
    EndDialog(IDOK);
}

void CDialogSet::CopyAddress(const std::wstring& address) {
    // The wide address goes to the clipboard as multibyte text; a zero result counts as failure.
    bool copied = CopyToClipboard(CStringUtil().WideToMulti(address)) != 0;
    HWND feedback = GetDlgItem(IDC_COPY_FEEDBACK);
    ::SetWindowTextW(feedback, copied ? L"复制成功" : L"复制失败");
    // The text is drawn over the dialog's picture, so the area under it repaints too.
    RECT area{};
    ::GetWindowRect(feedback, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    ::InvalidateRect(m_hWnd, &area, TRUE);
    ::UpdateWindow(m_hWnd);
}

bool CDialogSet::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
        case IDC_LOCAL_URL:
        case IDC_OUTER_URL: {
            // Only clicks on the link texts count; other notifications return false, unhandled.
            if (code != STN_CLICKED) return false;
            // Reads the controls first, so the address opened is the one shown.
            UpdateData(true);
            const std::wstring& address = id == IDC_LOCAL_URL ? LocalAddress : OuterAddress;
            OpenWebAddress(CStringUtil().WideToMulti(address));
            return true;
        }
        case IDC_COPY_LOCAL:
        case IDC_COPY_OUTER:
            UpdateData(true);
            CopyAddress(id == IDC_COPY_LOCAL ? LocalAddress : OuterAddress);
            return true;
        default:
            return CDialogFrame::OnCommand(id, code, control);
    }
}

HBRUSH CDialogSet::OnCtlColor(HDC dc, HWND control, UINT kind) {
    int id = ::GetDlgCtrlID(control);
    // The dialog background and all other controls keep the frame's painting.
    if (kind == WM_CTLCOLORDLG || !OnWhite(id)) return CDialogFrame::OnCtlColor(dc, control, kind);
    ::SetBkColor(dc, kWhite);
    ::SetTextColor(dc, kSecondaryColour);
    return whiteBrush_.get();
}

std::vector<int> CDialogSet::BodyFontControls() const {
    return {IDC_LOCAL_URL, IDC_OUTER_URL, IDC_ONLY_LOCAL, IDC_COPY_FEEDBACK, IDC_COPY_LOCAL, IDC_COPY_OUTER};
}

std::vector<std::pair<int, std::wstring>> CDialogSet::CopyButtons() const {
    return {{IDC_COPY_LOCAL, L"复制到剪贴板"}, {IDC_COPY_OUTER, L"复制到剪贴板"}};
}

COLORREF CDialogSet::TextColour(int id) const {
    if (id == IDC_LOCAL_URL || id == IDC_OUTER_URL) return kLinkColour;
    // -1 is the frame's value for the default colour.
    return static_cast<COLORREF>(-1);
}

bool CDialogSet::ShowsHandCursor(int id) const {
    return id == IDOK || id == IDCANCEL || id == IDC_LOCAL_URL || id == IDC_OUTER_URL || id == IDC_COPY_LOCAL ||
           id == IDC_COPY_OUTER;
}

void ChangeAccessSettings(CEngineChannel& channel) {
    std::string answer;
    // The answer's <data> part carries either the values or the engine's error text, so it is cut
    // out before the outcome is checked.
    bool done = channel.SendEngineCommand("getinfo", "", answer);
    std::string data = TextBetween(answer, "<data>", "</data>");
    if (!done) {
        ShowPanelMessage(CDialogMsg::kError, false, L"错误", GbkToWide(data));
        return;
    }
    LocalUrl = TextBetween(data, "<localurl>", "</localurl>");
    OuterUrl = TextBetween(data, "<outerurl>", "</outerurl>");
    OnlyLocal = TextBetween(data, "<onlylocal>", "</onlylocal>");
    CDialogSet settings;
    // Cancel or the close button sends nothing; OnlyLocal reaches the engine only after OK.
    if (settings.DoModal() != IDOK) return;
    // The new restriction; the addresses are only shown.
    done = channel.SendEngineCommand("setinfo", "<onlylocal>" + OnlyLocal + "</onlylocal>", answer);
    data = TextBetween(answer, "<data>", "</data>");
    if (done)
        ShowPanelMessage(CDialogMsg::kInformation, false, L"修改成功", GbkToWide(data));
    else
        ShowPanelMessage(CDialogMsg::kError, false, L"错误", GbkToWide(data));
}
