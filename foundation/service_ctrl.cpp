/*
 * Drives the Windows service control manager through short-lived handles: OpenManager and
 * OpenNamed open the database and one service with just the rights a call needs, and
 * UniqueServiceHandle closes both on every return path. Most methods return 1 or 0, while the stop
 * form of StartOrStop returns one of three codes by polling status in WaitUntilStopped.
 * StartOrStop can first run the service program with "/i" through the replaceable shellExecute
 * pointer, then poll ServiceExists until the service shows up. Failure actions go through the
 * replaceable changeServiceConfig2 pointer, so a test can see the structure that would be passed.
 */
#include "foundation/service_ctrl.h"

#include <shellapi.h>

#include <thread>

#include "foundation/files.h"
#include "foundation/message_pump.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"

namespace {

// Standard rights plus query and change configuration, query status, enumerate
// dependents, start and stop.
constexpr DWORD kConfigureAccess = 0xF003F;
// Some calls pass this name and others pass nullptr; OpenSCManagerA opens the active database for
// both.
constexpr char kActiveDatabase[] = "ServicesActive";
constexpr DWORD kAutomaticStart = SERVICE_AUTO_START;
constexpr std::size_t kConfigBufferSize = 4096;
// One restart entry is stored for each of the first, second and later failures.
constexpr int kRestartActionCount = 3;

// A failed OpenSCManagerA yields a null handle, which the wrapper's operator bool reports as
// false.
UniqueServiceHandle OpenManager(const char* database, DWORD access) {
    return UniqueServiceHandle(::OpenSCManagerA(nullptr, database, access));
}

// A failed manager open gives the same empty result as a failed service open, so callers test only
// the service handle.
UniqueServiceHandle OpenNamed(const UniqueServiceHandle& manager, const std::string& name, DWORD access) {
    if (!manager) return UniqueServiceHandle();
    return UniqueServiceHandle(::OpenServiceA(manager.get(), name.c_str(), access));
}

// Waits until the service reports the stopped state; a failed query ends the wait.
int WaitUntilStopped(const UniqueServiceHandle& service, StopWait wait) {
    // The deadline is fixed once: 30000 ms at 100 ms polls allows about 300 status queries.
    const auto deadline = std::chrono::steady_clock::now() + CServiceCtrl::kStopWaitLimit;
    SERVICE_STATUS status{};
    // Once the quit message has come (and been posted again for the caller's loop),
    // pumping would only take it again at every poll.
    bool pump = wait == StopWait::PumpMessages;
    // Status is checked before the deadline, so a service that is already stopped reports kStopped
    // even if the time is up.
    while (true) {
        if (!::QueryServiceStatus(service.get(), &status)) return CServiceCtrl::kStopFailed;
        if (status.dwCurrentState == SERVICE_STOPPED) return CServiceCtrl::kStopped;
        if (std::chrono::steady_clock::now() >= deadline) return CServiceCtrl::kStopTimedOut;
        // PumpMessages returning false means the quit message arrived; after that the loop only
        // sleeps.
        if (pump && !PumpMessages()) pump = false;
        std::this_thread::sleep_for(CServiceCtrl::kStopPollInterval);
    }
}

// Cuts an unquoted command line at its first argument; a quoted one at its closing quote.
std::string BareImagePath(const std::string& commandLine) {
    // Callers must pass a non-empty line, because path[0] is read; GetServiceImagePath returns
    // early on an empty one.
    std::string path = commandLine;
    if (path[0] != '"') {
        // Both markers are applied in turn to what remains: "c:\svc\app.exe -k run" becomes
        // "c:\svc\app.exe".
        for (const char* marker : {" -", " /"}) {
            const std::size_t at = path.find(marker);
            if (at != std::string::npos) path.erase(at);
        }
        return path;
    }
    // "\"c:\program files\app.exe\" /i" becomes "c:\program files\app.exe"; without a closing
    // quote, everything after the opening one is kept.
    path.erase(0, 1);
    const std::size_t closing = path.find('"');
    if (closing != std::string::npos) path.erase(closing);
    return path;
}

bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

// Both pointers start at the real API calls and are shared by every instance.
CServiceCtrl::ChangeConfig2Function CServiceCtrl::changeServiceConfig2 = &::ChangeServiceConfig2A;
CServiceCtrl::ShellExecuteFunction CServiceCtrl::shellExecute = &::ShellExecuteA;

int CServiceCtrl::SetStartType(const std::string& name, DWORD startType) {
    // An empty name returns 0 without touching the control manager.
    if (name.empty()) return 0;
    UniqueServiceHandle manager = OpenManager(nullptr, SC_MANAGER_ALL_ACCESS);
    UniqueServiceHandle service = OpenNamed(manager, name, kConfigureAccess);
    if (!service) return 0;
    // Only the start type and error control change; error control is set to ignore on every call,
    // and the nullptr arguments keep the remaining settings.
    return ::ChangeServiceConfigA(service.get(), SERVICE_NO_CHANGE, startType, SERVICE_ERROR_IGNORE, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr)
               ? 1
               : 0;
}

int CServiceCtrl::RemoveService(const std::string& name) {
    UniqueServiceHandle manager = OpenManager(kActiveDatabase, SC_MANAGER_ALL_ACCESS);
    UniqueServiceHandle service = OpenNamed(manager, name, SERVICE_ALL_ACCESS);
    if (!service) return 0;
    // DeleteService only marks the service; the manager removes it once every open handle to it is
    // closed.
    return ::DeleteService(service.get()) ? 1 : 0;
}

int CServiceCtrl::StartOrStop(const std::string& name, bool start, const std::string& installerPath,
                              bool runInstallerFirst, StopWait wait) {
    // Let the service program register itself.
    if (runInstallerFirst && FileExistsReal(installerPath)) {
        // Whether registration worked is judged only by the ServiceExists polling below, not by
        // this call's result.
        shellExecute(nullptr, "open", installerPath.c_str(), "/i", "", SW_HIDE);
        ::Sleep(kInstallerSettleMs);
        // On a busy machine the program may not have registered its service yet.
        const auto deadline = std::chrono::steady_clock::now() + kInstallerRegisterLimit;
        // The wait is 1 s settle, then up to 10 s more at 100 ms steps; if the service never
        // appears, the open below fails and the caller gets 0 or kStopFailed.
        while (!ServiceExists(name) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kStopPollInterval);
    }
    // The service with full access, queried once.
    UniqueServiceHandle manager = OpenManager(kActiveDatabase, SC_MANAGER_ALL_ACCESS);
    UniqueServiceHandle service = OpenNamed(manager, name, SERVICE_ALL_ACCESS);
    SERVICE_STATUS status{};
    // The query result is not used for a decision; status mainly serves as ControlService's out
    // buffer.
    if (service) ::QueryServiceStatus(service.get(), &status);
    if (start) {
        // The service is switched to automatic start before each start, whatever that call
        // returns.
        SetStartType(name, kAutomaticStart);
        // The start handle is opened separately with start rights, so starting does not depend on
        // the full-access open succeeding.
        UniqueServiceHandle starter = OpenNamed(manager, name, GENERIC_EXECUTE | SERVICE_START);
        if (!starter) return 0;
        return ::StartServiceA(starter.get(), 0, nullptr) ? 1 : 0;
    }
    // Stop form; the wait reads the state through the full-access handle, since
    //    the stopping handle carries no query right.
    if (!service) return kStopFailed;
    UniqueServiceHandle stopper = OpenNamed(manager, name, GENERIC_EXECUTE | SERVICE_STOP);
    // If the stop request fails or the service is already stopped, the first poll settles the
    // result.
    if (stopper) ::ControlService(stopper.get(), SERVICE_CONTROL_STOP, &status);
    return WaitUntilStopped(service, wait);
}

int CServiceCtrl::SetRestartOnFailure(const std::string& name) {
    if (name.empty()) return 0;
    UniqueServiceHandle manager = OpenManager(nullptr, SC_MANAGER_ALL_ACCESS);
    UniqueServiceHandle service = OpenNamed(manager, name, kConfigureAccess);
    if (!service) return 0;
    // Each entry restarts the service with a delay of 0 ms.
    std::vector<SC_ACTION> restarts(kRestartActionCount, SC_ACTION{SC_ACTION_RESTART, 0});
    SERVICE_FAILURE_ACTIONSA actions{};
    actions.dwResetPeriod = 0;
    actions.lpRebootMsg = nullptr;
    actions.lpCommand = nullptr;
    actions.cActions = static_cast<DWORD>(restarts.size());
    actions.lpsaActions = restarts.data();
    return changeServiceConfig2(service.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &actions) ? 1 : 0;
}

int CServiceCtrl::ServiceExists(const std::string& name) {
    if (name.empty()) return 0;
    UniqueServiceHandle manager = OpenManager(kActiveDatabase, SC_MANAGER_ALL_ACCESS);
    // Existence means the service can be opened for status, so a refused open also reads as 0.
    return OpenNamed(manager, name, SERVICE_QUERY_STATUS) ? 1 : 0;
}

std::string CServiceCtrl::GetServiceImagePath(const std::string& name, std::string& account) {
    // Enumerate and query-configuration rights are enough.
    UniqueServiceHandle manager = OpenManager(nullptr, SC_MANAGER_ENUMERATE_SERVICE);
    UniqueServiceHandle service = OpenNamed(manager, name, SERVICE_QUERY_CONFIG);
    if (!service) return std::string();
    // The configuration and its strings must fit in 4096 bytes, or the query fails and an empty
    // path is returned.
    std::vector<BYTE> buffer(kConfigBufferSize, 0);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    DWORD needed = 0;
    if (!::QueryServiceConfigA(service.get(), config, static_cast<DWORD>(buffer.size()), &needed)) return std::string();
    std::string commandLine = config->lpBinaryPathName ? config->lpBinaryPathName : "";
    // Lower-casing first makes the ".exe" test below catch ".EXE" as well.
    ToLowerInPlace(commandLine);
    if (commandLine.empty()) return std::string();
    // A local account loses its ".\".
    std::string startName = config->lpServiceStartName ? config->lpServiceStartName : "";
    // ".\svcuser" becomes "svcuser", while "LocalSystem" is kept; account is written only once a
    // command line was found.
    if (startName.compare(0, 2, ".\\") == 0) startName.erase(0, 2);
    account = startName;
    std::string path = BareImagePath(commandLine);
    // "c:\svc\app" becomes "c:\svc\app.exe"; a result of three bytes or fewer is left as is.
    if (path.size() > 3 && !EndsWith(path, ".exe")) path += ".exe";
    return path;
}

// An unopenable service gives state 0, which is never SERVICE_RUNNING, so it reads as not running.
int CServiceCtrl::IsServiceRunning(const std::string& name) { return ServiceState(name) == SERVICE_RUNNING ? 1 : 0; }

DWORD CServiceCtrl::ServiceState(const std::string& name) {
    UniqueServiceHandle manager = OpenManager(kActiveDatabase, SC_MANAGER_ALL_ACCESS);
    UniqueServiceHandle service = OpenNamed(manager, name, SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    // 0 matches no SERVICE_* state (SERVICE_STOPPED is 1), so callers can tell failure from any
    // real state.
    if (!service || !::QueryServiceStatus(service.get(), &status)) return 0;
    return status.dwCurrentState;
}
