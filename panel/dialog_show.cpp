/*
 * Implements the information dialog with the engine's version, both addresses and the install
 * folder. The caller puts the engine's record into InfoRecord before DoModal; FillControls cuts
 * the fields out of it and hides each copy button whose value is empty. OnInitDialog adds a
 * tooltip to the version when its text mentions an upgrade, and PreTranslateMessage feeds that
 * tooltip mouse moves. Clicks on the texts open the address or the folder with the shell, and the
 * copy buttons put the value on the clipboard.
 */
#include "panel/dialog_show.h"

#include "panel/web_address.h"

#include <commctrl.h>

#include "foundation/process.h"
#include "foundation/text.h"
#include "panel/panel_values.h"
#include "resources/panel/resource.h"

namespace {
constexpr int kWidth = 802, kHeight = 510;
constexpr COLORREF kLinkColour = RGB(35, 60, 255);
constexpr int kTooltipWidth = 360;
constexpr int kTooltipDelayMs = 100, kTooltipShowMs = 3000;
constexpr COLORREF kTooltipText = RGB(0, 0, 100), kTooltipBack = RGB(255, 255, 255);
}  // namespace

CDialogShow::CDialogShow(HWND parent) : CDialogFrame(IDD_PANEL_INFO, kWidth, kHeight, IDB_INFO_BACKGROUND, parent) {}
CDialogShow::~CDialogShow() = default;

void CDialogShow::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_VERSION, Version);
    DDX_Text(exchange, IDC_OUTER_URL, OuterAddress);
    DDX_Text(exchange, IDC_LOCAL_URL, LocalAddress);
    DDX_Text(exchange, IDC_INSTALL_FOLDER, InstallFolder);
}

void CDialogShow::FillControls() {
    CStringUtil converter;
    Version = converter.MultiToWide(TextBetween(InfoRecord, "<ver>", "</ver>"));
    OuterAddress = converter.MultiToWide(TextBetween(InfoRecord, "<outerurl>", "</outerurl>"));
    LocalAddress = converter.MultiToWide(TextBetween(InfoRecord, "<localurl>", "</localurl>"));
    InstallFolder = converter.MultiToWide(ProgramFolder());
    // Runs during OnInitDialog, so the copy buttons already exist and can be hidden.
    if (OuterAddress.empty()) ::ShowWindow(GetDlgItem(IDC_COPY_OUTER), SW_HIDE);
    if (LocalAddress.empty()) ::ShowWindow(GetDlgItem(IDC_COPY_LOCAL), SW_HIDE);
    if (InstallFolder.empty()) ::ShowWindow(GetDlgItem(IDC_COPY_FOLDER), SW_HIDE);
}

BOOL CDialogShow::OnInitDialog() {
    // The frame has run FillControls and UpdateData by now, so Version holds the text to check.
    CDialogFrame::OnInitDialog();
    // A hint on the version when an upgrade waits.
    if (Version.find(L"升级") != std::wstring::npos && tooltip.Create(m_hWnd)) {
        tooltip.SetMaxTipWidth(kTooltipWidth);
        tooltip.SetDelayTime(TTDT_INITIAL, kTooltipDelayMs);
        tooltip.SetDelayTime(TTDT_AUTOPOP, kTooltipShowMs);
        tooltip.SetTipTextColor(kTooltipText);
        tooltip.SetTipBkColor(kTooltipBack);
        tooltip.AddWindowTool(GetDlgItem(IDC_VERSION), L"请登录管理面板在线升级");
        tooltip.Activate(true);
        tooltipActive_ = true;
    }
    return TRUE;
}

BOOL CDialogShow::PreTranslateMessage(MSG* msg) {
    // The mouse moves go to the version control, not the tooltip, so the tooltip learns of them
    // only through this relay.
    if (tooltipActive_ && msg->message == WM_MOUSEMOVE) tooltip.RelayEvent(msg);
    return CDialogFrame::PreTranslateMessage(msg);
}

// The clipboard function's result is not checked here.
void CDialogShow::CopyText(const std::wstring& text) { CopyToClipboard(CStringUtil().WideToMulti(text)); }

bool CDialogShow::OnCommand(UINT id, UINT code, HWND control) {
    CStringUtil converter;
    switch (id) {
        case IDC_LOCAL_URL:
        case IDC_OUTER_URL: {
            if (code != STN_CLICKED) return false;
            // No UpdateData here: the members still hold what FillControls put into the static
            // texts.
            std::wstring address = id == IDC_LOCAL_URL ? LocalAddress : OuterAddress;
            OpenWebAddress(converter.WideToMulti(address));
            return true;
        }
        case IDC_INSTALL_FOLDER:
            // Only a click on the folder text opens it; other notifications return false,
            // unhandled.
            if (code != STN_CLICKED) return false;
            OpenWithShell(ProgramFolder());
            return true;
        case IDC_COPY_LOCAL:
            CopyText(LocalAddress);
            return true;
        case IDC_COPY_OUTER:
            CopyText(OuterAddress);
            return true;
        case IDC_COPY_FOLDER:
            // The folder is copied in its multibyte form directly, without the wide conversion.
            CopyToClipboard(ProgramFolder());
            return true;
        default:
            return CDialogFrame::OnCommand(id, code, control);
    }
}

std::vector<int> CDialogShow::BodyFontControls() const {
    return {IDC_VERSION, IDC_LOCAL_URL, IDC_OUTER_URL, IDC_INSTALL_FOLDER};
}

std::vector<std::pair<int, std::wstring>> CDialogShow::CopyButtons() const {
    return {{IDC_COPY_OUTER, L"复制外网网址到剪贴板"},
            {IDC_COPY_LOCAL, L"复制内网网址到剪贴板"},
            {IDC_COPY_FOLDER, L"复制软件安装路径到剪贴板"}};
}

COLORREF CDialogShow::TextColour(int id) const {
    if (id == IDC_LOCAL_URL || id == IDC_OUTER_URL || id == IDC_INSTALL_FOLDER) return kLinkColour;
    return static_cast<COLORREF>(-1);
}

// OK, Cancel and the folder copy button keep the normal cursor here.
bool CDialogShow::ShowsHandCursor(int id) const {
    return id == IDC_LOCAL_URL || id == IDC_OUTER_URL || id == IDC_COPY_LOCAL || id == IDC_COPY_OUTER ||
           id == IDC_INSTALL_FOLDER;
}
