#include "installer/install_thread.h"

#include "foundation/unique_handle.h"
#include "installer/dialog_msg.h"
#include "installer/dialog_succ.h"
#include "foundation/text.h"

namespace {

InstallUi WorkerUi(HWND setupDialog, CInstallRun& run) {
    InstallUi ui;
    ui.showError = [&run](const std::string& text) {
        ShowSetupMessage(nullptr, CDialogMsg::kError, false, ToGbk(L"提示"), text);
        run.errorShown = true;
    };
    ui.hideSetupWindow = [setupDialog] { ::PostMessageW(setupDialog, kHideSetupMessage, 0, 0); };
    ui.announceUpgrade = [folder = run.noticeFolder] { AnnounceUpgrade(folder); };
    ui.runSuccessDialog = [](const std::string& localAddress, const std::string& publicAddress) {
        CDialogSucc dialog(localAddress, publicAddress);
        dialog.DoModal();
    };
    return ui;
}
}  // namespace

InstallThreadCreateFunction installCreateThread = &::CreateThread;

DWORD WINAPI InstallThreadProc(LPVOID argument) {
    std::unique_ptr<std::shared_ptr<CInstallRun>> held(static_cast<std::shared_ptr<CInstallRun>*>(argument));
    CInstallRun& run = **held;
    InstallAddresses addresses;
    const bool done =
        DoInstall(run.inputs, WorkerUi(run.setupDialog, run), addresses, &run.failureReason, &run.failureKind);
    run.m_nState = done ? InstallState::Succeeded : InstallState::Failed;
    run.m_bBusy = false;
    return 0;
}

bool StartInstallThread(const std::shared_ptr<CInstallRun>& run) {
    // Busy before the thread exists: a close click meanwhile asks and ends the worker
    // with the process instead of letting the process end under it.
    run->m_nState = InstallState::Running;
    run->m_bBusy = true;
    auto argument = std::make_unique<std::shared_ptr<CInstallRun>>(run);
    const UniqueHandleKernel thread(installCreateThread(nullptr, 0, &InstallThreadProc, argument.get(), 0, nullptr));
    if (!thread) {
        run->m_bBusy = false;
        return false;
    }
    argument.release();  // the thread has started and owns its copy of the run now
    return true;
}
