// The installer's window: the path field, the folder choice, the two tick boxes, the
// install button and its checks, and the supervision of the worker that installs.
#pragma once
#include <memory>
#include <string>

#include "controls/button_st.h"
#include "controls/hover_button.h"
#include "foundation/unique_handle.h"
#include "framework/dialog.h"
#include "installer/install_thread.h"
#include "installer/proportional_layout.h"

class COrmVexSetupDlg : public CDialogEx {
public:
    COrmVexSetupDlg();
    ~COrmVexSetupDlg() override;

    std::wstring m_strPath;
    std::string m_strInstallDir;
    int m_bExisting = 0;
    int m_bUnattended = 0;
    int m_bAgree = 0;
    int m_bDesktopLink = 1;

    // True while the worker of a run is still at work (the user ended the dialog
    // through the interrupt question).
    bool WorkerRunning() const { return run_ && run_->m_bBusy.load(); }
    // The process's exit code: the kind of failure of an unattended run that failed, else 0.
    int ExitCode() const { return exitCode_; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int width, int height) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC dc) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT kind) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;
    HCURSOR OnQueryDragIcon() override;

private:
    void DressControls();
    void SelectMode();
    // What the checks decided: an upgrade, and whether its question was answered.
    struct UpgradeDecision {
        bool upgrade = false;
        bool confirmed = false;
    };
    // The install button: the checks in order, then the worker.
    void StartInstall();
    bool AgreementGiven();
    bool TakePath(std::string& path);
    bool DecideUpgrade(const std::string& path, UpgradeDecision& decision);
    bool Confirm(const std::string& path, UpgradeDecision& decision);
    void RefuseNewerVersion(const std::string& version);
    void StartWorker(const std::string& path, bool upgrade);
    void Abort();
    void CloseOrAsk();
    void ChooseFolder();
    void FlipTick(int pictureId);
    void SuperviseWorker();
    void SetStatus(const std::wstring& text);
    void EnableInputs(bool enable);
    // Shows a box unless the run is unattended; the box's answer, IDOK when unattended.
    INT_PTR Tell(int kind, bool showCancel, const std::string& text);

    InstallState State() const { return run_ ? run_->m_nState.load() : InstallState::NotStarted; }

    std::shared_ptr<CInstallRun> run_;
    int exitCode_ = 0;
    HICON icon_ = nullptr;  // a shared resource icon: never destroyed
    UniqueBitmap background_;
    UniqueBrush backgroundBrush_;
    UniqueBrush whiteBrush_;
    UniqueBitmap desktopTick_;
    UniqueBitmap agreeTick_;
    CButtonST installButton_;
    CButtonST chooseButton_;
    CHoverButton closeButton_;
    CHoverButton minimizeButton_;
    CProportionalLayout layout_;
};
