#include "panel/ormvex_panel_dlg.h"

#include "channel/engine_endpoint.h"
#include "foundation/files.h"
#include "foundation/hardware.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "framework/app.h"
#include "framework/gdi.h"
#include "panel/add_administrator.h"
#include "panel/dialog_edit_port.h"
#include "panel/dialog_msg.h"
#include "panel/dialog_msg_quit.h"
#include "panel/dialog_set.h"
#include "panel/dialog_show.h"
#include "panel/panel_message.h"
#include "panel/panel_values.h"
#include "panel/repair.h"
#include "panel/system_switch.h"
#include "panel/tray_menu.h"
#include "panel/uninstall.h"
#include "panel/web_address.h"
#include "resources/panel/resource.h"

namespace {
constexpr UINT_PTR kStartTimer = 2;
constexpr UINT kStartTimerMs = 500;         // the window shows this long, then lives in the tray
constexpr int kWindowWidth = 402, kWindowHeight = 252;
// Lets a message from a less privileged process (the shell) reach an elevated window.
// The call exists from Windows 7 on; before, nothing filters.
void AllowMessageFromShell(HWND window, UINT message) {
    using FilterFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    auto filter = user ? reinterpret_cast<FilterFunction>(
                             reinterpret_cast<void*>(::GetProcAddress(user, "ChangeWindowMessageFilterEx")))
                       : nullptr;
    constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
    if (filter && message) filter(window, message, kAllow, nullptr);
}
}  // namespace

COrmVexPanelDlg::COrmVexPanelDlg(HWND parent) : CDialogEx(IDD_PANEL_MAIN, parent) {}

// The status thread uses the channel, the tray icon and the status reader: it has to
// stop before any of them goes.
COrmVexPanelDlg::~COrmVexPanelDlg() {
    Quitting = 1;
    statusThread_.Stop();
}

template <typename Action>
void COrmVexPanelDlg::RunAction(Action action) {
    // Every dialog and the repair's service wait pump messages, so the tray icon's
    // callbacks arrive inside a running action; a second action there would run on
    // a window that the first one may still close.
    if (actionRunning_) return;
    actionRunning_ = true;
    action();
    actionRunning_ = false;
    if (!closePending_) return;
    closePending_ = false;
    CloseNow(pendingResult_, pendingCloseMutex_, pendingDestroy_);
}

void COrmVexPanelDlg::RequestClose(INT_PTR result, bool closeMutex, bool destroyWindow) {
    if (!actionRunning_) {
        CloseNow(result, closeMutex, destroyWindow);
        return;
    }
    closePending_ = true;
    pendingResult_ = result;
    pendingCloseMutex_ = closeMutex;
    pendingDestroy_ = destroyWindow;
}

void COrmVexPanelDlg::LeaveTray() {
    Quitting = 1;
    trayIcon_.Remove();
}

void COrmVexPanelDlg::CloseNow(INT_PTR result, bool closeMutex, bool destroyWindow) {
    LeaveTray();
    if (closeMutex) InstanceMutex.reset();
    if (destroyWindow) DestroyWindow();
    EndDialog(result);
}

void COrmVexPanelDlg::DoDataExchange(CDataExchange* exchange) {
    CDialogEx::DoDataExchange(exchange);
    if (!testButton_.GetSafeHwnd()) testButton_.SubclassDlgItem(IDC_TEST_BUTTON, m_hWnd);
}

BOOL COrmVexPanelDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    std::string folder = ProgramFolder();
    const std::string upgradeLeftover = folder + kPanelProgramFile + ".del";
    if (FileExistsReal(upgradeLeftover)) DeleteFileForce(upgradeLeftover);
    // Command line: only the second word counts.
    std::string commandLine = ::GetCommandLineA();
    ToLowerInPlace(commandLine);
    std::vector<std::string> words;
    SplitText(commandLine, " ", 1, words);
    if (words.size() >= 2) {
        if (TrimSpace(words[1]) == "uninstall") {
            RunUninstall(channel_, [this] {
                LeaveTray();
                EndDialog(IDOK);
            });
        }
        if (words[1].find("autorun") != std::string::npos) SuppressInfo = 1;
    }
    // Single instance: a second panel hands over to the first and ends.
    InstanceMutex.reset(::CreateMutexW(nullptr, FALSE, kPanelMutexName));
    if (InstanceMutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        WriteTextFile(folder + "config\\showpanel.txt", true, true, NowSecondsText());
        ::ExitProcess(1);
    }
    // Window, tray icon, channel key, status thread, start-up timer.
    StartMainWindow();
    // The autostart value comes back at every normal start.
    if (FileExistsReal(folder + kPanelProgramFile))
        CHardware().SetAutorun(folder + kPanelProgramFile, kAutorunValueName, kPanelAutorunWording);
    return TRUE;
}

void COrmVexPanelDlg::StartMainWindow() {
    RECT placed = GetWindowRect();
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, placed.left, placed.top, placed.right - placed.left,
                   placed.bottom - placed.top, SWP_SHOWWINDOW);
    windowIcon_ = LoadIconResource(IDI_PANEL_WINDOW, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowIcon_.get()));
    std::wstring title = kProductNameWide + (L" - V" + GbkToWide(kProductVersion));
    SetWindowTextW(title);
    HICON trayPicture = static_cast<HICON>(::LoadImageW(AfxInstance(), MAKEINTRESOURCEW(IDI_TRAY_ON), IMAGE_ICON,
                                                        ::GetSystemMetrics(SM_CXSMICON),
                                                        ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    trayIcon_.Create(m_hWnd, title, trayPicture);
    // The shell announces a new notification area with this message (after it
    // restarted, or when it came up after us); the icon is added again then. An
    // elevated window has to let it in from the unelevated shell.
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    AllowMessageFromShell(m_hWnd, taskbarCreated_);
    ::MoveWindow(m_hWnd, placed.left, placed.top, kWindowWidth, kWindowHeight, TRUE);
    // Unscrambles the channel key now, at start-up; it is kept for every exchange.
    channel_.ChannelKeyText();
    StatusReader.SetFile(ProgramFolder() + "config\\cache.ini");
    const HWND window = m_hWnd;
    statusThread_.Start(ProgramFolder(), Quitting,
                        {[this] { CheckSystemState(); },
                         [window] { ::PostMessageW(window, kShowSignalMessage, 0, 0); },
                         [this] { QuitOnSignal(); }});
    ::SetTimer(m_hWnd, kStartTimer, kStartTimerMs, nullptr);
}

void COrmVexPanelDlg::OnTimer(UINT_PTR id) {
    if (id != kStartTimer) {
        CDialogEx::OnTimer(id);
        return;
    }
    ::KillTimer(m_hWnd, kStartTimer);
    ::ShowWindow(m_hWnd, SW_MINIMIZE);
    ::ShowWindow(m_hWnd, SW_HIDE);
    // The panel now sits idle in the tray for days; give its start-up pages back.
    ::SetProcessWorkingSetSize(::GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
    if (!SuppressInfo) RunAction([this] { ShowInformation(); });
    SuppressInfo = 0;
}

BOOL COrmVexPanelDlg::PreTranslateMessage(MSG* msg) {
    bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    if (key && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
    if (key && msg->wParam == VK_RETURN) return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT COrmVexPanelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CTrayIcon::kCallbackMessage) {
        if (lParam == WM_RBUTTONDOWN) RunAction([this] { ShowTrayMenu(); });
        if (lParam == WM_LBUTTONDBLCLK) RunAction([this] { ShowInformation(); });
    }
    if (message == kShowSignalMessage) {
        OnShowSignal();
        return 0;
    }
    if (taskbarCreated_ && message == taskbarCreated_) trayIcon_.AddAgain();
    return CDialogEx::WindowProc(message, wParam, lParam);
}

bool COrmVexPanelDlg::OnCommand(UINT id, UINT code, HWND control) {
    if (id == IDOK) {
        RequestClose(IDOK, false, false);
        return true;
    }
    if (id == IDC_TITLE || id == IDC_TEST_BUTTON) return true;
    if (id >= ID_MENU_OPEN_SITE && id <= ID_MENU_QUIT) return true;  // menu ids come from the tray menu only
    if (id == ID_MENU_ACCESS) return true;
    return CDialogEx::OnCommand(id, code, control);
}

void COrmVexPanelDlg::OnOK() { RequestClose(IDOK, true, true); }

void COrmVexPanelDlg::OnCancel() { RequestClose(IDCANCEL, true, true); }

void COrmVexPanelDlg::OnShowSignal() {
    // The status thread has deleted the signal file already; while the information
    // dialog or another action is open, the signal is spent without a second dialog.
    if (SuppressInfo) return;
    RunAction([this] { ShowInformation(); });
}

BOOL COrmVexPanelDlg::DestroyWindow() {
    LeaveTray();
    return CDialogEx::DestroyWindow();
}

BOOL COrmVexPanelDlg::OnEraseBkgnd(HDC dc) {
    if (!background_) background_ = LoadBitmapResource(IDB_PANEL_BACKGROUND);
    RECT client = GetClientRect();
    DrawBitmapPart(dc, background_.get(), 0, 0, client.right, client.bottom);
    return TRUE;
}

void COrmVexPanelDlg::OnPaint() {
    if (!::IsIconic(m_hWnd)) {
        CDialogEx::OnPaint();
        return;
    }
    CPaintDC dc(m_hWnd);
    RECT client = GetClientRect();
    int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc.get(), x, y, windowIcon_.get());
}

HCURSOR COrmVexPanelDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(windowIcon_.get()); }

void COrmVexPanelDlg::OnLButtonDown(UINT, POINT point) {
    ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void COrmVexPanelDlg::OpenManagementSite() {
    std::string answer;
    bool done = channel_.SendEngineCommand("geturl", "", answer);
    std::string data = TextBetween(answer, "<data>", "</data>");
    if (!done) {
        ShowPanelMessage(CDialogMsg::kError, false, L"错误", GbkToWide(data));
        return;
    }
    std::string address = TextBetween(data, "<localurl>", "</localurl>");
    if (address.empty()) address = std::string("http://localhost:") + kPanelPort;
    OpenWebAddress(address);
}

void COrmVexPanelDlg::ShowInformation() {
    std::string answer;
    bool done = channel_.SendEngineCommand("showme", "", answer);
    std::string data = TextBetween(answer, "<data>", "</data>");
    if (done) {
        InfoRecord = data;
        SuppressInfo = 1;
        CDialogShow information;
        information.DoModal();
        SuppressInfo = 0;
        return;
    }
    if (data.empty()) return;
    ShowPanelMessage(CDialogMsg::kError, false, L"错误", GbkToWide(data));
}

void COrmVexPanelDlg::QuitFromTray() {
    // Ask, with the box cleared.
    DontShowTrayAgain = false;
    CDialogMsgQuit question;
    question.SetQuitMessage(L"退出托盘确认", L"以后不再显示托盘");
    if (question.DoModal() != IDOK) return;
    // OK: drop the autostart value when asked, then close.
    if (DontShowTrayAgain) CHardware().RemoveAutorun(kAutorunValueName);
    // Runs inside this action; the window closes once the action has ended.
    OnOK();
}

void COrmVexPanelDlg::ShowTrayMenu() {
    if (UINT chosen = ChooseFromTrayMenu(m_hWnd, SystemState)) RunMenuCommand(chosen);
}

void COrmVexPanelDlg::RunMenuCommand(UINT id) {
    switch (id) {
        case ID_MENU_OPEN_SITE:
            OpenManagementSite();
            break;
        case ID_MENU_SHOW_INFO:
            ShowInformation();
            break;
        case ID_MENU_ADD_ADMIN:
            AddAdministrator(channel_);
            break;
        case ID_MENU_QUIT:
            QuitFromTray();
            break;
        case ID_MENU_ACCESS:
            ChangeAccessSettings(channel_);
            break;
        case ID_MENU_TURN_ON:
            TurnSystemOn(channel_);
            break;
        case ID_MENU_TURN_OFF:
            TurnSystemOffTemporarily(channel_);
            break;
        case ID_MENU_CHANGE_PORT:
            ChangePort(channel_);
            break;
        case ID_MENU_REPAIR:
            RepairInstallation(channel_);
            break;
        default:
            break;
    }
}

// Ends the process from the status thread: the window's thread may sit in an action
// for seconds, and the installer waits for the panel to go. Nothing is destroyed
// before the process ends, so no thread can be left using it.
void COrmVexPanelDlg::QuitOnSignal() {
    LeaveTray();
    ::ExitProcess(0);
}

void COrmVexPanelDlg::CheckSystemState() {
    // A waiting request owns the channel; its answer decides soon enough.
    if (channel_.RequestBusy()) return;
    if (IsEngineReachable()) {
        std::string unusual = StatusReader.ReadString("unusual", "ORMVEX");
        SystemState = unusual.empty() ? kStateOn : unusual == "1" ? kStateOff : kStateAbnormal;
    } else {
        SystemState = kStateAbnormal;
    }
    // The icon, at every check; the tray icon skips it while it is not shown.
    static const UINT icons[] = {IDI_TRAY_ON, IDI_TRAY_OFF, IDI_TRAY_ABNORMAL};
    trayIcon_.SetIconById(icons[SystemState]);
}
