#include "installer/install_steps.h"

#include <shellapi.h>

#include <utility>

#include "channel/engine_query.h"
#include "foundation/files.h"
#include "foundation/hardware.h"
#include "foundation/log.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "installer/address_lookup.h"
#include "installer/firewall_rule.h"
#include "installer/folder_permissions.h"
#include "installer/install_pending.h"
#include "installer/install_run_lock.h"
#include "installer/local_address.h"
#include "installer/payload_placement.h"
#include "installer/uninstall_entry.h"

namespace {

constexpr DWORD kAfterServiceRegistrationMs = 1000;  // the "/i" runs register meanwhile
constexpr DWORD kBeforeAddressQueryMs = 400;
constexpr DWORD kBeforeServiceStartsMs = 200;
constexpr DWORD kBeforeSecondStartsMs = 1000;
constexpr DWORD kBetweenServiceStartsMs = 100;
constexpr DWORD kMsPerSecond = 1000;

void ShellOpen(const std::string& program, const char* parameters, int show) {
    installShellExecute(nullptr, "open", program.c_str(), parameters, nullptr, show);
}

// What a failed step leaves: a line in the update log and the run's reason.
class RunReport {
public:
    RunReport(std::string updateLog, std::string* failureReason)
        : updateLog_(std::move(updateLog)), failureReason_(failureReason) {}

    bool Fail(const std::string& reason) const {
        WriteUpdateLog(reason, updateLog_);
        if (failureReason_ && failureReason_->empty()) *failureReason_ = reason;
        return false;
    }
    const std::string& UpdateLog() const { return updateLog_; }

private:
    std::string updateLog_;
    std::string* failureReason_;
};

std::string UpdateLogOf(const InstallInputs& inputs) {
    std::string logFolder = inputs.logFolder;
    if (!logFolder.empty() && logFolder.back() != '\\') logFolder += '\\';
    return logFolder + "log\\update.log";
}

// The folder, ending in a backslash.
std::string InstallFolderOf(const InstallInputs& inputs) {
    std::string d = CStringUtil().WideToMulti(inputs.pathField);
    if (d.empty() || d.back() != '\\') d += '\\';
    return d;
}

// A folder made here belongs to the administrators and the system alone; an existing
// one keeps its permissions. The log folder is made in either.
void CreateInstallFolder(const std::string& d) {
    if (!PathExistsReal(d, true)) {
        CreateFolderPath(d);
        PermissionContext permissions;
        SetPathPermission(AdministratorsGroupName(), permissions, d, "all", true);
        SetPathPermission("SYSTEM", permissions, d, "all", false);
    }
    if (!PathExistsReal(d + "log\\", true)) CreateFolderPath(d + "log\\");
}

// A placement that left a program file old or missing is a failed run, not a
// finished one: the log and the user learn why, and running the installer again
// repairs it.
bool PlacePayload(const std::string& d, const InstallInputs& inputs, const InstallUi& ui,
                  const RunReport& report, std::string* failureReason) {
    PlacementRequest placement;
    placement.installDir = d;
    placement.unattended = inputs.unattended;
    placement.newInstallation = !inputs.upgrade;
    placement.updateLog = report.UpdateLog();
    placement.payloadModule = inputs.payloadModule;
    placement.showError = ui.showError;
    placement.failureReason = failureReason;
    return UnpackAndPlacePayload(placement) == PlacementResult::Placed;
}

// A new installation: the engine sets itself up under a new entry path. A set-up that
// does not end within its limit is ended and fails the run; the pending mark stays,
// so the next run sets the engine up again.
bool SetUpEngine(const std::string& engine, DWORD limitMs, const RunReport& report, std::string& entryPath) {
    entryPath = RandomText8();
    ToLowerInPlace(entryPath);
    switch (RunHiddenBounded(engine, "install " + entryPath, limitMs)) {
        case ChildOutcome::Ended: return true;
        case ChildOutcome::TimedOut:
            entryPath.clear();
            return report.Fail(ToGbk(L"引擎初始化未在") + UIntText(limitMs / kMsPerSecond) +
                               ToGbk(L"秒内完成，已中止。请重新运行安装程序。"));
        case ChildOutcome::NotStarted:
        default:
            entryPath.clear();
            return report.Fail(ToGbk(L"引擎初始化无法启动：") + engine);
    }
}

// Each program registers its own service; the service control manager restarts
// either after a failure.
void RegisterServices(const std::string& d, CServiceCtrl& services) {
    ShellOpen(d + kEngineProgramFile, "/i", SW_HIDE);
    ShellOpen(d + kWatchdogProgramFile, "/i", SW_HIDE);
    ::Sleep(kAfterServiceRegistrationMs);
    services.SetRestartOnFailure(kEngineServiceName);
    services.SetRestartOnFailure(kWatchdogServiceName);
}

}  // namespace

InstallShellExecuteFunction installShellExecute = &::ShellExecuteA;

std::string InstallResultLine(bool upgrade) { return upgrade ? ToGbk(L"升级完成！") : ToGbk(L"安装完成！"); }

std::string SecondRunRefusal() { return ToGbk(L"另一个安装程序正在运行，请等它结束后再试。"); }

bool DoInstall(const InstallInputs& inputs, const InstallUi& ui, InstallAddresses& addresses,
               std::string* failureReason) {
    const RunReport report(UpdateLogOf(inputs), failureReason);
    // One run at a time on the machine; a second one changes nothing and says so (in
    // the log when unattended, in the failure shown otherwise).
    const CInstallRunLock runLock;
    if (!runLock.Held()) {
        if (inputs.unattended) WriteUpdateLog(SecondRunRefusal(), report.UpdateLog());
        if (failureReason && failureReason->empty()) *failureReason = SecondRunRefusal();
        return false;
    }
    // A running engine hears that an upgrade follows; its answer does not matter.
    if (ui.announceUpgrade) ui.announceUpgrade();

    CServiceCtrl services;
    CHardware hardware;
    const std::string d = InstallFolderOf(inputs);
    CreateInstallFolder(d);

    // A new installation stays one until it has once succeeded, even when a failed
    // run leaves the engine's program in the folder.
    if (!inputs.upgrade) MarkNewInstallationPending(d);

    if (!PlacePayload(d, inputs, ui, report, failureReason)) return false;

    const std::string engine = d + kEngineProgramFile;
    std::string entryPath;
    if (!inputs.upgrade && FileExistsReal(engine)) {
        if (!SetUpEngine(engine, inputs.engineSetupLimitMs, report, entryPath)) return false;
        WriteUninstallEntry(d);
    }

    RegisterServices(d, services);

    // Shortcuts, on a new installation when asked for.
    const std::string panel = d + kPanelProgramFile;
    if (!entryPath.empty() && inputs.desktopLink) {
        addresses.local = std::string("http://localhost:") + kPanelPort + "/" + entryPath;
        hardware.CreateDesktopShortcut(panel, panel, ProductName());
        hardware.CreateStartMenuShortcuts(d, addresses.local, ProductName());
    }

    // Otherwise the engine knows its address.
    if (!inputs.unattended && addresses.local.empty()) {
        ::Sleep(kBeforeAddressQueryMs);
        addresses.local = TextBetween(RunEngineQuery("getentrylocalurl", d), "<entry>", "</entry>");
        // The answer file lies in a folder any local program can write to: only the
        // engine's own kind of address is taken, since it is later opened by the shell.
        if (!IsLocalHttpAddress(addresses.local)) addresses.local.clear();
    }

    // The address reachable from other machines.
    if (!addresses.local.empty()) addresses.publicAddress = LookupPublicAddress(addresses.local);

    // The panel starts with every logon.
    hardware.RefreshTrayArea();
    hardware.SetAutorun(panel, kAutorunValueName, AutorunFlavour::Installer);

    // The panel and the firewall rule, when someone is watching.
    if (!inputs.unattended) {
        ShellOpen(panel, "autorun", SW_SHOWNA);
        OpenPanelPortInFirewall();
    }

    // Both services start.
    ::Sleep(kBeforeServiceStartsMs);
    const std::string resultLine = InstallResultLine(inputs.upgrade);
    services.Start(kEngineServiceName);
    services.Start(kWatchdogServiceName);

    // The installation has succeeded once: from now on the folder is upgraded.
    if (!inputs.upgrade) ClearNewInstallationPending(d);

    // The end: a log line, or the success dialog.
    if (inputs.unattended) {
        WriteUpdateLog(resultLine, report.UpdateLog());
    } else {
        ::Sleep(kBeforeSecondStartsMs);
        services.Start(kWatchdogServiceName);
        ::Sleep(kBetweenServiceStartsMs);
        services.Start(kEngineServiceName);
        if (ui.hideSetupWindow) ui.hideSetupWindow();
        if (ui.runSuccessDialog) ui.runSuccessDialog(addresses.local, addresses.publicAddress);
    }
    return true;
}
