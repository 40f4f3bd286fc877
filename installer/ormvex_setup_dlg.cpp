/*
 * Runs the installer's setup window, from choosing the mode to supervising the install. At start
 * it dresses the controls and picks the mode: a recorded folder that still exists makes the path
 * read-only, and with the update command line the run becomes unattended and starts at once. The
 * install button, or that unattended start, runs four checks in order: the agreement, the path,
 * the upgrade decision and the confirmation. It then starts a worker on a CInstallRun shared with
 * that thread. A 500 ms timer polls the run and either ends the dialog or reports the failure.
 * m_strPath is the wide field bound by data exchange, m_strInstallDir its multibyte twin, and
 * m_bUnattended silences every box.
 */
#include "installer/ormvex_setup_dlg.h"

#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "framework/gdi.h"
#include "installer/browse_folder.h"
#include "installer/dialog_msg.h"
#include "installer/install_checks.h"
#include "installer/install_mode.h"
#include "installer/install_pending.h"
#include "installer/setup_values.h"
#include "resources/installer/resource.h"

namespace {
// OnInitDialog forces the window to this size, whatever size the dialog template gives it.
constexpr int kWindowWidth = 600, kWindowHeight = 410;
constexpr int kInstallIconWidth = 125, kInstallIconHeight = 44;
constexpr int kChooseIconWidth = 79, kChooseIconHeight = 34;
// The edit's text rectangle is shifted 2 px right and down, and its left margin is also 2 px.
constexpr int kPathInset = 2;
// The supervise timer repeats every 500 ms until the run settles; the hide timer fires once, 50 ms
// after kHideSetupMessage, and kills itself.
constexpr UINT_PTR kSuperviseTimer = 1, kHideTimer = 2;
constexpr UINT kSuperviseMs = 500, kHideMs = 50;
constexpr COLORREF kGreyText = RGB(100, 100, 100);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// These are disabled while checks and the worker run; the tick pictures, close and minimize are
// not in the list and stay usable.
constexpr int kInputControls[] = {IDC_EDIT_PATH, IDC_BUTTON_CHOOSE, IDOK, IDCANCEL};
}  // namespace

// The white brush is made once and returned for the path edit in OnCtlColor.
COrmVexSetupDlg::COrmVexSetupDlg() : CDialogEx(IDD_ORMVEXSETUP_DIALOG), whiteBrush_(::CreateSolidBrush(kWhite)) {
    // The icon comes from this module's resources and serves WM_SETICON, the minimized paint and
    // the drag icon.
    icon_ = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
}
COrmVexSetupDlg::~COrmVexSetupDlg() = default;

void COrmVexSetupDlg::DoDataExchange(CDataExchange* exchange) {
    // UpdateData(true) copies these three controls into the members; UpdateData(false) copies the
    // members back into the controls.
    DDX_Text(exchange, IDC_EDIT_PATH, m_strPath);
    DDX_Check(exchange, IDC_CHECK_DESKTOP, m_bDesktopLink);
    DDX_Check(exchange, IDC_CHECK_AGREE, m_bAgree);
}

BOOL COrmVexSetupDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // The layout is recorded before MoveWindow below resizes the window, so the OnSize that
    // follows has recorded positions to scale from.
    layout_.Record(m_hWnd);
    SetWindowTextW(SetupWindowTitle());
    ::SetWindowTextW(GetDlgItem(IDC_LINK_PRODUCT), L"");
    ::SetWindowTextW(GetDlgItem(IDC_LINK_AGREEMENT), L"");
    ::SetWindowTextW(GetDlgItem(IDC_VERSION), GbkToWide(kProductVersion).c_str());
    // background_ keeps the bitmap for the dialog's lifetime; the pattern brush made from it
    // paints the client area and transparent controls.
    background_ = LoadBitmapResource(IDB_SETUP_BACKGROUND);
    backgroundBrush_.reset(::CreatePatternBrush(background_.get()));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    // The window keeps its current top-left corner and takes the fixed 600×410 size.
    RECT r = GetWindowRect();
    ::MoveWindow(m_hWnd, r.left, r.top, kWindowWidth, kWindowHeight, TRUE);
    DressControls();
    // The desktop link starts ticked and the agreement empty, matching the two bitmaps loaded
    // next; SelectMode's UpdateData(false) pushes the values to the controls.
    m_bDesktopLink = 1;
    desktopTick_ = LoadBitmapResource(IDB_DESKTOP_TICKED);
    agreeTick_ = LoadBitmapResource(IDB_AGREE_EMPTY);
    ::SendMessageW(GetDlgItem(IDC_TICK_DESKTOP), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(desktopTick_.get()));
    ::SendMessageW(GetDlgItem(IDC_TICK_AGREE), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(agreeTick_.get()));
    // SelectMode comes last because in an unattended run it starts the install straight away,
    // which needs the controls dressed.
    SelectMode();
    return TRUE;
}

void COrmVexSetupDlg::DressControls() {
    auto font = [this](int id, const UniqueFont& f) {
        ::SendMessageW(GetDlgItem(id), WM_SETFONT, reinterpret_cast<WPARAM>(f.get()), TRUE);
    };
    font(IDC_TITLE, TitleFont);
    font(IDC_VERSION, VersionFont);
    for (int id : {IDC_PATH_LABEL, IDC_LINK_PRODUCT, IDC_EDIT_PATH, IDC_CHECK_DESKTOP, IDC_CHECK_AGREE,
                   IDC_LINK_AGREEMENT, IDC_STATUS})
        font(id, BodyFont);
    // The text rectangle is taken from the edit's client area and moved by kPathInset before
    // EM_SETRECT.
    RECT field{};
    ::GetClientRect(GetDlgItem(IDC_EDIT_PATH), &field);
    ::OffsetRect(&field, kPathInset, kPathInset);
    ::SendMessageW(GetDlgItem(IDC_EDIT_PATH), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&field));
    ::SendMessageW(GetDlgItem(IDC_EDIT_PATH), EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(kPathInset, 0));

    // The install button is the IDOK control, so OnCommand's IDOK case is the install button.
    chooseButton_.SubclassDlgItem(IDC_BUTTON_CHOOSE, m_hWnd);
    chooseButton_.ShowIconOnly(LoadIconResource(IDI_BUTTON_CHOOSE, kChooseIconWidth, kChooseIconHeight),
                               L"更改目录");
    installButton_.SubclassDlgItem(IDOK, m_hWnd);
    installButton_.ShowIconOnly(
        LoadIconResource(IDI_BUTTON_INSTALL, kInstallIconWidth, kInstallIconHeight), L"开始安装");
    // The close and minimize buttons draw from bitmap strips and carry tooltips.
    closeButton_.SubclassDlgItem(IDC_CLOSE, m_hWnd);
    closeButton_.LoadStrip(IDB_CLOSE_STRIP);
    closeButton_.SetTooltipText(L"关闭窗口");
    minimizeButton_.SubclassDlgItem(IDC_MINIMIZE, m_hWnd);
    minimizeButton_.LoadStrip(IDB_MINIMIZE_STRIP);
    minimizeButton_.SetTooltipText(L"最小化");
}

void COrmVexSetupDlg::SelectMode() {
    // With no record, m_strInstallDir is empty, so recordedThere is false and the else branch
    // below puts the default path in the field.
    m_strInstallDir = RecordedInstallFolder();
    m_strPath = GbkToWide(m_strInstallDir);
    // An installation that is still there fixes the path.
    const bool recordedThere = !m_strInstallDir.empty() && PathExistsReal(m_strInstallDir, true);
    if (recordedThere) {
        ::SendMessageW(GetDlgItem(IDC_EDIT_PATH), EM_SETREADONLY, TRUE, 0);
        m_bExisting = 1;
    }
    UpdateData(false);
    if (recordedThere) {
        // The update command line is honoured only when the recorded folder exists; otherwise the
        // run stays interactive.
        if (IsUpdateCommandLine(::GetCommandLineA())) {
            UpdateData(false);
            m_bUnattended = 1;
            m_bExisting = 1;
        }
    } else {
        m_strInstallDir = DefaultInstallPath();
        m_strPath = GbkToWide(m_strInstallDir);
        UpdateData(false);
    }
    // Unattended: straight on, as if the button had been pressed.
    if (m_bUnattended) {
        WriteUpdateLog(ToGbk(L"启动在线升级"), m_strInstallDir + "log\\update.log");
        StartInstall();
    }
}

// In an unattended run every question counts as answered OK and every warning is dropped.
INT_PTR COrmVexSetupDlg::Tell(int kind, bool showCancel, const std::string& text) {
    if (m_bUnattended) return IDOK;
    return ShowSetupMessage(m_hWnd, kind, showCancel, ProductName(), text);
}

void COrmVexSetupDlg::StartInstall() {
    // Inputs locked while the checks run.
    EnableInputs(false);
    // The field and tick values are read after the inputs are locked, so they cannot change during
    // the checks.
    UpdateData(true);
    std::string path;
    UpgradeDecision decision;
    // The chain stops at the first check that fails; each check has already shown its own message,
    // and Abort unlocks the inputs.
    if (!AgreementGiven() || !TakePath(path) || !DecideUpgrade(path, decision) || !Confirm(path, decision))
        return Abort();
    // The status line says which of the two it is.
    SetStatus(decision.upgrade ? L"正在升级..." : L"正在安装...");
    StartWorker(path, decision.upgrade);
}

// An unattended run skips the agreement tick.
bool COrmVexSetupDlg::AgreementGiven() {
    if (m_bAgree || m_bUnattended) return true;
    Tell(CDialogMsg::kWarning, false, ToGbk(L"请先勾选“我已阅读并同意使用许可协议”"));
    return false;
}

// The typed path, refused or with the product folder added; unattended runs drop a
// refusal silently.
bool COrmVexSetupDlg::TakePath(std::string& path) {
    path = CStringUtil().WideToMulti(m_strPath);
    // An existing installation is checked by RecordedPathRefusal, a new path by PathRefusal; a
    // non-empty string is the refusal text.
    const std::string refusal = m_bExisting ? RecordedPathRefusal(path) : PathRefusal(path);
    if (!refusal.empty()) {
        Tell(CDialogMsg::kWarning, false, refusal);
        return false;
    }
    // An existing installation keeps its path as typed; a new one may get the product folder
    // appended.
    if (m_bExisting) return true;
    const std::string withFolder = WithProductFolder(path);
    // When a folder is appended, the path, m_strInstallDir and the field all take the new value,
    // so the user sees where files will go.
    if (withFolder != path) {
        path = withFolder;
        m_strInstallDir = path;
        m_strPath = GbkToWide(path);
        UpdateData(false);
    }
    return true;
}

void COrmVexSetupDlg::RefuseNewerVersion(const std::string& version) {
    const std::string text = NewerVersionRefusal(version);
    // Unattended refusals go to the update log, because Tell would show nothing.
    if (m_bUnattended)
        WriteUpdateLog(text, m_strInstallDir + "log\\update.log");
    else
        Tell(CDialogMsg::kWarning, false, text);
}

// An earlier installation and its version, the version in the folder actually chosen,
// and the single-host product, which lives elsewhere.
bool COrmVexSetupDlg::DecideUpgrade(const std::string& path, UpgradeDecision& decision) {
    const EarlierInstallation earlier = ExamineEarlierInstallation();
    if (earlier.recordFound) {
        if (!earlier.acceptable) {
            RefuseNewerVersion(earlier.version);
            return false;
        }
        // If the upgrade question is answered OK, confirmed is set, and Confirm then skips its own
        // question.
        decision.upgrade = earlier.upgrade;
        if (decision.upgrade) {
            if (Tell(CDialogMsg::kQuestion, true, UpgradeQuestion(earlier.version)) != IDOK) return false;
            decision.confirmed = true;
        }
    }
    // The folder actually upgraded may be another than the recorded one (no record, or
    // a folder of its own chosen): its version is refused the same way.
    const std::string chosenVersion = InstalledVersionIn(path);
    // An empty version means none was found in the folder, which passes.
    if (!chosenVersion.empty() && !IsAcceptableVersion(chosenVersion)) {
        RefuseNewerVersion(chosenVersion);
        return false;
    }
    // If ormips.exe is in the chosen folder, the run is refused with an error box.
    if (FileExistsReal(FileInFolder(path, "ormips.exe"))) {
        Tell(CDialogMsg::kError, false, SingleHostRefusal());
        return false;
    }
    return true;
}

// The question before anything is written, unless the upgrade question was answered.
bool COrmVexSetupDlg::Confirm(const std::string& path, UpgradeDecision& decision) {
    if (decision.confirmed) return true;
    const bool engineThere = EngineProgramThere(path);
    // A new installation that failed half-way stays new until it once succeeds.
    if (engineThere && !IsNewInstallationPending(path)) decision.upgrade = true;
    // In an unattended run Tell returns IDOK, so the confirmation passes.
    return Tell(CDialogMsg::kQuestion, true, InstallQuestion(path, engineThere)) == IDOK;
}

// The worker installs; the supervision timer watches it from here on. It tells a
// running engine that an upgrade follows once it holds the machine's installer lock.
// The answer file lies below the folder, so the folder ends with a backslash even when
// the user typed none.
void COrmVexSetupDlg::StartWorker(const std::string& path, bool upgrade) {
    // m_bExisting now holds the final decision, which ChooseFolder consults if the run fails and
    // the user tries again.
    m_bExisting = upgrade ? 1 : 0;
    // Each start makes a fresh run; assigning run_ drops only this dialog's share of any earlier
    // one.
    run_ = std::make_shared<CInstallRun>();
    run_->noticeFolder = path.empty() ? path : WithBackslash(path);
    run_->inputs.pathField = m_strPath;
    run_->inputs.upgrade = upgrade;
    run_->inputs.desktopLink = m_bDesktopLink != 0;
    run_->inputs.unattended = m_bUnattended != 0;
    run_->inputs.logFolder = m_strInstallDir;
    run_->setupDialog = m_hWnd;
    // A thread that fails to start marks the run Failed instead of returning, so the timer is
    // still set and the supervision reads the state from the run.
    if (!StartInstallThread(run_)) run_->m_nState = InstallState::Failed;
    ::SetTimer(m_hWnd, kSuperviseTimer, kSuperviseMs, nullptr);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

// The dialog stays open so the user can correct the input and press install again.
void COrmVexSetupDlg::Abort() {
    EnableInputs(true);
    SetStatus(L"");
}

void COrmVexSetupDlg::EnableInputs(bool enable) {
    for (int id : kInputControls) {
        ::EnableWindow(GetDlgItem(id), enable);
        ::InvalidateRect(GetDlgItem(id), nullptr, TRUE);
    }
}

void COrmVexSetupDlg::SetStatus(const std::wstring& text) {
    HWND status = GetDlgItem(IDC_STATUS);
    ::SetWindowTextW(status, text.c_str());
    // The label is transparent: the picture under it is painted again first.
    RECT r{};
    ::GetWindowRect(status, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::InvalidateRect(m_hWnd, &r, TRUE);
}

void COrmVexSetupDlg::OnTimer(UINT_PTR id) {
    if (id == kSuperviseTimer) return SuperviseWorker();
    // The hide timer is one-shot: it is killed before the window is hidden.
    if (id == kHideTimer) {
        ::KillTimer(m_hWnd, kHideTimer);
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

void COrmVexSetupDlg::SuperviseWorker() {
    // The result counts once the worker has let go of the run.
    const InstallState state = run_ ? SettledState(*run_) : InstallState::NotStarted;
    if (state == InstallState::Succeeded) {
        SetStatus(L"执行成功！");
        // The field is read again before the record is written, so the record holds the path
        // TakePath may have extended.
        UpdateData(true);
        ::KillTimer(m_hWnd, kSuperviseTimer);
        WriteInstallRecord(CStringUtil().WideToMulti(m_strPath));
        EndDialog(IDOK);
    } else if (state == InstallState::Failed) {
        SetStatus(L"执行失败！");
        EnableInputs(true);
        ::KillTimer(m_hWnd, kSuperviseTimer);
        // An unattended failure ends at once: the worker's failure kind passes through NoteFailure
        // with StepFailed, and ExitCodeOf turns it into the code ExitCode() reports.
        if (m_bUnattended) {
            RunFailure kind = run_->failureKind;
            NoteFailure(&kind, RunFailure::StepFailed);
            exitCode_ = ExitCodeOf(kind);
            return EndDialog(IDCANCEL);
        }
        // The reason went to the update log; the user sees it here unless a box of
        // the run has shown it already.
        if (!run_->errorShown && !run_->failureReason.empty())
            ShowSetupMessage(m_hWnd, CDialogMsg::kError, false, ToGbk(L"提示"),
                             ToGbk(L"执行失败：") + run_->failureReason);
    }
}

void COrmVexSetupDlg::CloseOrAsk() {
    // Without a running worker, close and Escape end the dialog at once; otherwise OK on the
    // question ends it while the worker is still busy.
    if (!WorkerRunning()) return EndDialog(IDCANCEL);
    const INT_PTR answer = ShowSetupMessage(m_hWnd, CDialogMsg::kQuestion, true, "Orm",
                                            ToGbk(L"正在执行安装任务，中断安装可能导致问题，确定中断吗？"));
    if (answer == IDOK) EndDialog(IDCANCEL);
}

void COrmVexSetupDlg::ChooseFolder() {
    UpdateData(true);
    const std::string current = CStringUtil().WideToMulti(m_strPath);
    // The folder is locked only while the existing path is still present on disk.
    if (m_bExisting && PathExistsReal(current, true)) {
        ShowSetupMessage(m_hWnd, CDialogMsg::kError, false, "Orm", ToGbk(L"升级安装不能修改安装路径！"));
        return;
    }
    CBrowseFolder chooser;
    // A browse result that is not an existing folder is ignored and the field keeps its old text.
    if (chooser.Browse(current, m_hWnd) == 1 && PathExistsReal(chooser.Path(), true)) {
        m_strPath = GbkToWide(chooser.Path());
        UpdateData(false);
    }
}

void COrmVexSetupDlg::FlipTick(int pictureId) {
    // The field is read first, so the UpdateData(false) at the end does not overwrite text the
    // user typed.
    UpdateData(true);
    HWND picture = GetDlgItem(pictureId);
    if (pictureId == IDC_TICK_DESKTOP) {
        m_bDesktopLink = !m_bDesktopLink;
        // The member owns the new bitmap, so it lives as long as the picture shows it.
        desktopTick_ = LoadBitmapResource(m_bDesktopLink ? IDB_DESKTOP_TICKED : IDB_DESKTOP_EMPTY);
        ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(desktopTick_.get()));
    } else {
        m_bAgree = !m_bAgree;
        agreeTick_ = LoadBitmapResource(m_bAgree ? IDB_AGREE_TICKED : IDB_AGREE_EMPTY);
        ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(agreeTick_.get()));
    }
    UpdateData(false);
}

LRESULT COrmVexSetupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The hide is not done here; the 50 ms timer does it in OnTimer.
    if (message == kHideSetupMessage) {
        ::SetTimer(m_hWnd, kHideTimer, kHideMs, nullptr);
        return 0;
    }
    return CDialogEx::WindowProc(message, wParam, lParam);
}

bool COrmVexSetupDlg::OnCommand(UINT id, UINT code, HWND control) {
    // A double click on a tick box or a link sends its click and then a double-click
    // notification: only the click acts.
    if (control && code != BN_CLICKED) return true;
    switch (id) {
        case IDOK: StartInstall(); return true;
        case IDCANCEL:
        // Escape and the close button both go through CloseOrAsk, so a running install is never
        // cut off without the question.
        case IDC_CLOSE: CloseOrAsk(); return true;
        case IDC_BUTTON_CHOOSE: ChooseFolder(); return true;
        case IDC_MINIMIZE: ::ShowWindow(m_hWnd, SW_MINIMIZE); return true;
        case IDC_TICK_DESKTOP:
        case IDC_TICK_AGREE: FlipTick(static_cast<int>(id)); return true;
        case IDC_LINK_PRODUCT: OpenMakerPage(kProductPagePath); return true;
        case IDC_LINK_AGREEMENT: OpenMakerPage(kAgreementPagePath); return true;
        // Unknown commands return false and are left to the base dialog.
        default: return false;
    }
}

void COrmVexSetupDlg::OnSize(UINT, int, int) { layout_.Apply(m_hWnd); }

void COrmVexSetupDlg::OnPaint() {
    // When minimized, the icon is drawn centred; with a 100-pixel client and a 32-pixel icon, x =
    // (100 − 32 + 1) / 2 = 34.
    if (!::IsIconic(m_hWnd)) return CDialogEx::OnPaint();
    CPaintDC dc(m_hWnd);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0);
    RECT client = GetClientRect();
    const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc.get(), x, y, icon_);
}

HCURSOR COrmVexSetupDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(icon_); }

// The whole client area is filled with the background pattern; returning TRUE keeps the default
// erase from painting over it.
BOOL COrmVexSetupDlg::OnEraseBkgnd(HDC dc) {
    RECT client = GetClientRect();
    ::FillRect(dc, &client, backgroundBrush_.get());
    return TRUE;
}

HBRUSH COrmVexSetupDlg::OnCtlColor(HDC dc, HWND control, UINT) {
    const int id = ::GetDlgCtrlID(control);
    // The path edit is opaque white, with grey text when read-only (an existing installation) and
    // black otherwise.
    if (id == IDC_EDIT_PATH) {
        const bool readOnly = (::GetWindowLongW(control, GWL_STYLE) & ES_READONLY) != 0;
        ::SetTextColor(dc, readOnly ? kGreyText : kBlack);
        ::SetBkColor(dc, kWhite);
        return whiteBrush_.get();
    }
    // Everything else shows the background picture through, brush aligned to the control.
    AlignBrushToChild(dc, m_hWnd, control);
    ::SetBkMode(dc, TRANSPARENT);
    // The status line is grey, the tick labels and path label are black, and the remaining
    // controls (title, version, links) are white.
    switch (id) {
        case IDC_STATUS: ::SetTextColor(dc, kGreyText); break;
        case IDC_CHECK_DESKTOP:
        case IDC_CHECK_AGREE:
        case IDC_PATH_LABEL: ::SetTextColor(dc, kBlack); break;
        default: ::SetTextColor(dc, kWhite);
    }
    return backgroundBrush_.get();
}

// A press on the dialog's own surface, not on a child control, is handed to StartCaptionDrag.
void COrmVexSetupDlg::OnLButtonDown(UINT, POINT) { StartCaptionDrag(); }

BOOL COrmVexSetupDlg::OnSetCursor(HWND window, UINT hitTest, UINT message) {
    // The two link statics show the hand cursor; every other window gets the default cursor
    // handling.
    if (window == GetDlgItem(IDC_LINK_AGREEMENT) || window == GetDlgItem(IDC_LINK_PRODUCT)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    return CDialogEx::OnSetCursor(window, hitTest, message);
}
