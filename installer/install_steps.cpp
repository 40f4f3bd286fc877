#include "installer/install_steps.h"

#include <shellapi.h>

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
#include "installer/local_address.h"
#include "installer/payload_placement.h"
#include "installer/uninstall_entry.h"

namespace {

constexpr DWORD kAfterServiceRegistrationMs = 1000;  // the "/i" runs register meanwhile
constexpr DWORD kBeforeAddressQueryMs = 400;
constexpr DWORD kBeforeServiceStartsMs = 200;
constexpr DWORD kBeforeSecondStartsMs = 1000;
constexpr DWORD kBetweenServiceStartsMs = 100;

void ShellOpen(const std::string& program, const char* parameters, int show) {
    ::ShellExecuteA(nullptr, "open", program.c_str(), parameters, nullptr, show);
}

}  // namespace

std::string InstallResultLine(bool upgrade) { return upgrade ? ToGbk(L"升级完成！") : ToGbk(L"安装完成！"); }

bool DoInstall(const InstallInputs& inputs, const InstallUi& ui, InstallAddresses& addresses,
               std::string* failureReason) {
    std::string logFolder = inputs.logFolder;
    if (!logFolder.empty() && logFolder.back() != '\\') logFolder += '\\';
    const std::string updateLog = logFolder + "log\\update.log";
    CServiceCtrl services;
    CHardware hardware;

    // The folder, ending in a backslash.
    std::string d = CStringUtil().WideToMulti(inputs.pathField);
    if (d.empty() || d.back() != '\\') d += '\\';

    // A folder made here belongs to the administrators and the system alone; an
    // existing one keeps its permissions.
    if (!PathExistsReal(d, true)) {
        CreateFolderPath(d);
        PermissionContext permissions;
        SetPathPermission(AdministratorsGroupName(), permissions, d, "all", true);
        SetPathPermission("SYSTEM", permissions, d, "all", false);
    }
    // The log folder.
    if (!PathExistsReal(d + "log\\", true)) CreateFolderPath(d + "log\\");

    // A new installation stays one until it has once succeeded, even when a failed
    // run leaves the engine's program in the folder.
    if (!inputs.upgrade) MarkNewInstallationPending(d);

    // The payload. A placement that left a program file old or missing is a failed
    // run, not a finished one: the log and the user learn why, and running the
    // installer again repairs it.
    PlacementRequest placement;
    placement.installDir = d;
    placement.unattended = inputs.unattended;
    placement.updateLog = updateLog;
    placement.payloadModule = inputs.payloadModule;
    placement.showError = ui.showError;
    placement.failureReason = failureReason;
    if (UnpackAndPlacePayload(placement) != PlacementResult::Placed) return false;

    // A new installation: the engine sets itself up under a new entry path.
    const std::string engine = d + kEngineProgramFile;
    std::string entryPath;
    if (!inputs.upgrade && FileExistsReal(engine)) {
        entryPath = RandomText8();
        ToLowerInPlace(entryPath);
        RunAndWait(engine, "install " + entryPath);
        WriteUninstallEntry(d);
    }

    // Each program registers its own service.
    ShellOpen(engine, "/i", SW_HIDE);
    ShellOpen(d + kWatchdogProgramFile, "/i", SW_HIDE);
    ::Sleep(kAfterServiceRegistrationMs);

    // The service control manager restarts either service after a failure.
    services.SetRestartOnFailure(kEngineServiceName);
    services.SetRestartOnFailure(kWatchdogServiceName);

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
        WriteUpdateLog(resultLine, updateLog);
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
