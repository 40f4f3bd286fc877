#include "installer/install_steps.h"

#include <shellapi.h>

#include <utility>

#include "channel/engine_channel.h"
#include "channel/engine_endpoint.h"
#include "channel/engine_query.h"
#include "foundation/files.h"
#include "foundation/hardware.h"
#include "foundation/log.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "installer/address_lookup.h"
#include "installer/bounded_call.h"
#include "installer/firewall_rule.h"
#include "installer/folder_permissions.h"
#include "installer/install_pending.h"
#include "installer/install_run_lock.h"
#include "installer/local_address.h"
#include "installer/payload_placement.h"
#include "installer/service_starts.h"
#include "installer/uninstall_entry.h"

namespace {

constexpr DWORD kAfterServiceRegistrationMs = 1000;  // the "/i" runs register meanwhile
constexpr DWORD kBeforeAddressQueryMs = 400;
constexpr DWORD kBeforeServiceStartsMs = 200;
constexpr DWORD kBeforeSecondStartsMs = 1000;
constexpr DWORD kMsPerSecond = 1000;
constexpr char kUpdateNotice[] = "<cmd>setinfo</cmd><update>1</update>";
// The address service is asked once; a run does not wait longer than this for it.
constexpr DWORD kPublicAddressLimitMs = 20000;

void ShellOpen(const std::string& program, const char* parameters, int show) {
    installShellExecute(nullptr, "open", program.c_str(), parameters, nullptr, show);
}

// What a failed step leaves: a line in the update log and the run's reason.
class RunReport {
public:
    RunReport(std::string updateLog, std::string* failureReason, RunFailure* failureKind)
        : updateLog_(std::move(updateLog)), failureReason_(failureReason), failureKind_(failureKind) {}

    bool Fail(const std::string& reason, RunFailure kind = RunFailure::StepFailed) const {
        WriteUpdateLog(reason, updateLog_);
        Note(reason, kind);
        return false;
    }
    // The reason and kind of a failure that was logged or shown elsewhere.
    void Note(const std::string& reason, RunFailure kind) const {
        if (failureReason_ && failureReason_->empty()) *failureReason_ = reason;
        NoteFailure(failureKind_, kind);
    }
    const std::string& UpdateLog() const { return updateLog_; }
    std::string* FailureReason() const { return failureReason_; }
    RunFailure* FailureKind() const { return failureKind_; }

private:
    std::string updateLog_;
    std::string* failureReason_;
    RunFailure* failureKind_;
};

std::string UpdateLogOf(const InstallInputs& inputs) {
    const std::string logFolder = inputs.logFolder.empty() ? std::string() : WithBackslash(inputs.logFolder);
    return logFolder + "log\\update.log";
}

// The folder, ending in a backslash.
std::string InstallFolderOf(const InstallInputs& inputs) {
    return WithBackslash(CStringUtil().WideToMulti(inputs.pathField));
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
                  const RunReport& report) {
    PlacementRequest placement;
    placement.installDir = d;
    placement.unattended = inputs.unattended;
    placement.newInstallation = !inputs.upgrade;
    placement.updateLog = report.UpdateLog();
    placement.payloadModule = inputs.payloadModule;
    placement.showError = ui.showError;
    placement.failureReason = report.FailureReason();
    placement.failureKind = report.FailureKind();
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

// The engine's own management address, when it reports one of its own kind; empty
// otherwise. The answer file lies in a folder any local program can write to, and the
// address is later opened by the shell.
std::string QueryEngineAddress(const std::string& d) {
    const std::string address = TextBetween(RunEngineQuery("getentrylocalurl", d), "<entry>", "</entry>");
    return IsLocalHttpAddress(address) ? address : std::string();
}

// An engine that does not report its address after its set-up has not taken it: the
// run fails and stays a new installation, so that the next run sets it up again.
bool ConfirmEngineSetUp(const std::string& d, const RunReport& report, std::string& engineAddress) {
    engineAddress = QueryEngineAddress(d);
    if (!engineAddress.empty()) return true;
    return report.Fail(ToGbk(L"引擎初始化后未报告管理地址，已中止。请重新运行安装程序。"));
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

// What the success dialog shows, for a run that shows none.
void LogAddresses(const InstallAddresses& addresses, const std::string& updateLog) {
    if (!addresses.local.empty()) WriteUpdateLog(ToGbk(L"管理地址：") + addresses.local, updateLog);
    if (!addresses.publicAddress.empty())
        WriteUpdateLog(ToGbk(L"外网管理地址：") + addresses.publicAddress, updateLog);
}

}  // namespace

InstallShellExecuteFunction installShellExecute = &::ShellExecuteA;

void AnnounceUpgrade(const std::string& installFolder) {
    if (!IsEngineReachable()) return;
    std::string answer;
    CEngineChannel().ExchangeWithEngine(kUpdateNotice, installFolder, answer);
}

std::string InstallResultLine(bool upgrade) { return upgrade ? ToGbk(L"升级完成！") : ToGbk(L"安装完成！"); }

std::string SecondRunRefusal() { return ToGbk(L"另一个安装程序正在运行，请等它结束后再试。"); }

namespace {

bool RunInstallSteps(const InstallInputs& inputs, const InstallUi& ui, InstallAddresses& addresses,
                     std::string* failureReason, RunFailure* failureKind) {
    const RunReport report(UpdateLogOf(inputs), failureReason, failureKind);
    // One run at a time on the machine; a second one changes nothing and says so (in
    // the log when unattended, in the failure shown otherwise).
    const CInstallRunLock runLock;
    if (!runLock.Held()) {
        if (inputs.unattended) WriteUpdateLog(SecondRunRefusal(), report.UpdateLog());
        report.Note(SecondRunRefusal(), RunFailure::AnotherRun);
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

    if (!PlacePayload(d, inputs, ui, report)) return false;

    const std::string engine = d + kEngineProgramFile;
    std::string entryPath, engineAddress;
    if (!inputs.upgrade && FileExistsReal(engine)) {
        if (!SetUpEngine(engine, inputs.engineSetupLimitMs, report, entryPath)) return false;
        if (!ConfirmEngineSetUp(d, report, engineAddress)) return false;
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

    // A silent new installation is finished as one through the window; an unattended
    // upgrade leaves the engine's address and the firewall as they are.
    const bool asThroughWindow = !inputs.unattended || (inputs.silent && !inputs.upgrade);

    // Otherwise the engine knows its address; a new installation asked it already.
    if (asThroughWindow && addresses.local.empty()) {
        if (engineAddress.empty()) {
            ::Sleep(kBeforeAddressQueryMs);
            engineAddress = QueryEngineAddress(d);
        }
        addresses.local = engineAddress;
    }

    // The address reachable from other machines, if the address service answers in time.
    if (!addresses.local.empty())
        addresses.publicAddress = WithinLimit([local = addresses.local] { return LookupPublicAddress(local); },
                                              kPublicAddressLimitMs);

    // The panel starts with every logon.
    hardware.RefreshTrayArea();
    hardware.SetAutorun(panel, kAutorunValueName, kInstallerAutorunWording);

    // The panel, when someone is watching; the firewall rule with every new installation.
    if (!inputs.unattended) ShellOpen(panel, "autorun", SW_SHOWNA);
    if (asThroughWindow) OpenPanelPortInFirewall();

    ::Sleep(kBeforeServiceStartsMs);
    const std::string resultLine = InstallResultLine(inputs.upgrade);
    services.Start(kEngineServiceName);
    services.Start(kWatchdogServiceName);

    // The installation has succeeded once: from now on the folder is upgraded.
    if (!inputs.upgrade) ClearNewInstallationPending(d);

    if (asThroughWindow) {
        ::Sleep(kBeforeSecondStartsMs);
        StartWatchdogThenEngine(services);
    }

    // The end: log lines, or the success dialog.
    if (inputs.unattended) {
        if (inputs.silent) LogAddresses(addresses, report.UpdateLog());
        WriteUpdateLog(resultLine, report.UpdateLog());
    } else {
        if (ui.hideSetupWindow) ui.hideSetupWindow();
        if (ui.runSuccessDialog) ui.runSuccessDialog(addresses.local, addresses.publicAddress);
    }
    return true;
}

}  // namespace

bool DoInstall(const InstallInputs& inputs, const InstallUi& ui, InstallAddresses& addresses,
               std::string* failureReason, RunFailure* failureKind) {
    // A failed run always has a kind: a step that did not name its own failed as a step.
    const bool done = RunInstallSteps(inputs, ui, addresses, failureReason, failureKind);
    if (!done) NoteFailure(failureKind, RunFailure::StepFailed);
    return done;
}
