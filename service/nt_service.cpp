/*
 * Implements the service shell. The command-line switches register or delete the service and its
 * event source, while RunAsService hands the dispatcher a table whose entry, ServiceEntry, drives
 * the service's life on its own thread: it registers ControlHandler, initialises, then runs
 * OnRunning, Execute and OnStopped. The handler thread answers controls and clears Running to end
 * Execute. Both threads report status under statusLock_ and write event records through a source
 * registered before the dispatcher starts. The static entry points reach the object only through
 * Instance, the most recently constructed service.
 */
#include "service/nt_service.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/files.h"
#include "foundation/product.h"
#include "foundation/text.h"

namespace {

constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\";
constexpr char kEventSourcesKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";
constexpr DWORD kTypesSupported = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
// Codes from 128 up are the ones a service may define for itself; a lower code that reaches the
// default branch is logged as a bad control.
constexpr DWORD kFirstUserControl = 128;

// Event ids looked up in the file that EventMessageFile names, which is this program.
constexpr DWORD kEventInstalled = 100;
constexpr DWORD kEventRemoved = 101;
constexpr DWORD kEventNotRemoved = 102;
constexpr DWORD kEventNoHandler = 103;
constexpr DWORD kEventInitFailed = 104;
constexpr DWORD kEventStarted = 105;
constexpr DWORD kEventBadControl = 106;
constexpr DWORD kEventStopped = 108;

// The control manager splits an unquoted image path at its first blank.
std::string CommandLineOf(const std::string& path) {
    // Example: C:\Program Files\x.exe is passed quoted, so the manager does not try to start
    // C:\Program; a path without blanks goes as it is.
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

// The size counts the terminating zero, as registry string values need: a 5-character text writes
// 6 bytes.
bool SetStringValue(HKEY key, const char* name, DWORD type, const std::string& text) {
    return ::RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// Created or opened for writing; empty with the reason in error when that fails.
UniqueHKey CreateKey(const std::string& path, LONG& error) {
    UniqueHKey key;
    // KEY_SET_VALUE is all the writes need; an existing key is opened and kept.
    error = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                              nullptr, key.put(), nullptr);
    return key;
}

}  // namespace

// Set by the constructor; the dispatcher's and the handler's static entry points have no other way
// to the object.
CNTService* CNTService::Instance = nullptr;
CNTService::EventLogCalls CNTService::EventLog = {::RegisterEventSourceA, ::ReportEventA};
CNTService::StateRecorder CNTService::StateFollower = nullptr;

void CNTService::SetEventLogCalls(const EventLogCalls& calls) { EventLog = calls; }
void CNTService::SetStateRecorder(StateRecorder recorder) { StateFollower = recorder; }

CNTService::CNTService(const char* name) {
    // At most 63 characters are copied; the zero-initialised array keeps the last byte as the
    // terminator, so a longer name is cut.
    std::strncpy(ServiceName, name, kServiceNameSize - 1);
    Status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    Status.dwCurrentState = SERVICE_STOPPED;
    // Only stop is announced as accepted, so the manager sends no pause, continue or shutdown
    // while this mask stays as it is.
    Status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    Instance = this;
}

bool CNTService::HandleCommandLine(int argc, char** argv) {
    // Without a switch the result is false, which ServiceProgramMain takes as the order to run as
    // the service.
    if (argc < 2) return false;
    const char* option = argv[1];
    // A switch matches with a dash or a slash, in any letter case.
    if (_stricmp(option, "-v") == 0 || _stricmp(option, "/v") == 0) {
        std::printf("%s Version %d.%d\n", ServiceName, MajorVersion, MinorVersion);
        std::printf("The service is %s installed\n", IsServiceInstalled() ? "currently" : "not");
        return true;
    }
    if (_stricmp(option, "-i") == 0 || _stricmp(option, "/i") == 0) {
        if (IsServiceInstalled()) {
            std::printf("%s is already installed\n", ServiceName);
        } else if (DWORD error = ERROR_SUCCESS; InstallService(&error)) {
            std::printf("%s installed\n", ServiceName);
        } else {
            std::printf("%s failed to install. Error %d\n", ServiceName, static_cast<int>(error));
        }
        return true;
    }
    if (_stricmp(option, "-u") == 0 || _stricmp(option, "/u") == 0) {
        if (!IsServiceInstalled()) {
            std::printf("%s is not installed\n", ServiceName);
        } else if (DWORD error = ERROR_SUCCESS; RemoveService(&error)) {
            std::printf("%s removed. (You must delete the file (%s) yourself.)\n", ServiceName, ModulePath().c_str());
        } else {
            std::printf("Could not remove %s. Error %d\n", ServiceName, static_cast<int>(error));
        }
        return true;
    }
    return false;
}

bool CNTService::IsServiceInstalled() {
    // Opening the manager with full access needs administrator rights; without them the answer is
    // false even for an installed service.
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return false;
    // The service handle is closed at once; only whether it opened matters.
    return static_cast<bool>(UniqueServiceHandle(::OpenServiceA(manager.get(), ServiceName, SERVICE_QUERY_CONFIG)));
}

bool CNTService::InstallService(DWORD* error) {
    // Stores the failing step's code when the caller gave a place for it, and yields false for a
    // direct return.
    const auto failed = [error](DWORD code) {
        if (error) *error = code;
        return false;
    };
    const std::string path = ModulePath();
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return failed(::GetLastError());
    // Registered, not started.
    UniqueServiceHandle service(::CreateServiceA(manager.get(), ServiceName, ServiceName, SERVICE_ALL_ACCESS,
                                                 SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                                 CommandLineOf(path).c_str(), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr));
    if (!service) return failed(::GetLastError());
    // The event source; without it the service stays registered anyway.
    LONG keyError = ERROR_SUCCESS;
    UniqueHKey source = CreateKey(kEventSourcesKey + std::string(ServiceName), keyError);
    if (!source) return failed(static_cast<DWORD>(keyError));
    SetStringValue(source.get(), "EventMessageFile", REG_EXPAND_SZ, path);
    const DWORD types = kTypesSupported;
    ::RegSetValueExA(source.get(), "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                     sizeof(types));
    // The services console shows the description; a failure is of no matter.
    UniqueHKey serviceKey = CreateKey(kServicesKey + std::string(ServiceName), keyError);
    if (serviceKey)
        SetStringValue(serviceKey.get(), "Description", REG_SZ,
                       ProductName() + ToGbk(L"守护进程服务，停止后可能导致系统部分功能异常"));
    // Registered only after its key exists, so the install record goes out under the freshly
    // described source.
    OpenEventSource();
    WriteEvent(EVENTLOG_INFORMATION_TYPE, kEventInstalled, ServiceName);
    return true;
}

bool CNTService::RemoveService(DWORD* error) {
    const auto failed = [error](DWORD code) {
        if (error) *error = code;
        return false;
    };
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return failed(::GetLastError());
    UniqueServiceHandle service(::OpenServiceA(manager.get(), ServiceName, DELETE));
    if (!service) return failed(::GetLastError());
    // Opened before the deletion so that both success and failure can be recorded.
    OpenEventSource();
    if (!::DeleteService(service.get())) {
        // Read before WriteEvent, whose calls could change the last error.
        const DWORD deleteError = ::GetLastError();
        WriteEvent(EVENTLOG_ERROR_TYPE, kEventNotRemoved, ServiceName);
        return failed(deleteError);
    }
    WriteEvent(EVENTLOG_INFORMATION_TYPE, kEventRemoved, ServiceName);
    return true;
}

bool CNTService::RunAsService() {
    // The handler thread and the service thread both write records; neither registers.
    OpenEventSource();
    SERVICE_TABLE_ENTRYA table[] = {{ServiceName, ServiceEntry}, {nullptr, nullptr}};
    // Blocks until the service has stopped; it fails at once when the program was not started by
    // the control manager, as from a console.
    return ::StartServiceCtrlDispatcherA(table) != FALSE;
}

// Runs on a thread the dispatcher creates; the start parameters are not used.
void WINAPI CNTService::ServiceEntry(DWORD /*argc*/, LPSTR* /*argv*/) {
    CNTService* service = Instance;
    // Start pending, reported once the handler is known.
    {
        std::lock_guard<std::mutex> lock(service->statusLock_);
        service->Status.dwCurrentState = SERVICE_START_PENDING;
    }
    // Without a handler the control manager times the start out.
    service->StatusHandle = ::RegisterServiceCtrlHandlerA(service->ServiceName, ControlHandler);
    if (!service->StatusHandle) {
        service->WriteEvent(EVENTLOG_ERROR_TYPE, kEventNoHandler);
        return;
    }
    // Running is set before the running state is reported: a stop may arrive the
    // moment the control manager knows it, and the handler's clearing of the flag
    // must not be overwritten afterwards.
    service->Running = true;
    if (service->InitializeService()) {
        // Clears the exit code that initialisation left, so ExitCode gives 0 after a normal run.
        service->SetStatusFields(0);
        service->OnRunning();
        service->Execute();
        service->OnStopped();
    }
    // Reached on every route that got a handler, so the manager always receives a final stopped
    // report after OnStopped has ended the derived work.
    service->Running = false;
    service->ReportState(SERVICE_STOPPED);
}

bool CNTService::InitializeService() {
    // Reported with the handle now known, before OnInitialize may take its time.
    ReportState(SERVICE_START_PENDING);
    const bool initialised = OnInitialize();
    // The exit code is whatever last error OnInitialize left behind, possibly from a call that did
    // not fail; ServiceEntry resets it once running.
    SetStatusFields(::GetLastError());
    if (initialised) {
        WriteEvent(EVENTLOG_INFORMATION_TYPE, kEventStarted);
        ReportState(SERVICE_RUNNING);
        return true;
    }
    WriteEvent(EVENTLOG_ERROR_TYPE, kEventInitFailed);
    ReportState(SERVICE_STOPPED);
    return false;
}

void CNTService::SetStatusFields(DWORD exitCode) {
    std::lock_guard<std::mutex> lock(statusLock_);
    Status.dwWin32ExitCode = exitCode;
    Status.dwCheckPoint = 0;
    Status.dwWaitHint = 0;
}

DWORD CNTService::ExitCode() {
    std::lock_guard<std::mutex> lock(statusLock_);
    return Status.dwWin32ExitCode;
}

// SetServiceStatus is called under the lock too, so the two threads' reports reach the manager in
// the order the states were set.
void CNTService::ReportState(DWORD state) {
    {
        std::lock_guard<std::mutex> lock(statusLock_);
        Status.dwCurrentState = state;
        ::SetServiceStatus(StatusHandle, &Status);
    }
    // Called outside the lock, so the recorder may call ExitCode or ReportState without blocking.
    if (StateFollower) StateFollower(state);
}

// Runs on the dispatcher's thread, the one that called RunAsService.
void WINAPI CNTService::ControlHandler(DWORD code) { Instance->HandleControl(code); }

void CNTService::HandleControl(DWORD code) {
    switch (code) {
        case SERVICE_CONTROL_STOP:
            // Stop pending goes out before OnStopRequest, which may wait for a worker; only then
            // does clearing Running let Execute end on the service thread.
            ReportState(SERVICE_STOP_PENDING);
            OnStopRequest();
            Running = false;
            WriteEvent(EVENTLOG_INFORMATION_TYPE, kEventStopped);
            break;
        case SERVICE_CONTROL_PAUSE:
            OnPauseRequest();
            break;
        case SERVICE_CONTROL_CONTINUE:
            OnContinueRequest();
            break;
        case SERVICE_CONTROL_INTERROGATE:
            OnInterrogateRequest();
            break;
        case SERVICE_CONTROL_SHUTDOWN:
            OnShutdownRequest();
            break;
        default:
            // A system code not listed above, or a custom code that OnCustomControl refuses, is
            // recorded as a bad control.
            if (code < kFirstUserControl || !OnCustomControl(code)) WriteEvent(EVENTLOG_ERROR_TYPE, kEventBadControl);
            break;
    }
    // Also the answer to an interrogation.
    std::lock_guard<std::mutex> lock(statusLock_);
    ::SetServiceStatus(StatusHandle, &Status);
}

// The default work only waits, reading Running every 5 s, so ending it after a stop can take that
// long.
void CNTService::Execute() {
    while (Running) ::Sleep(kBaseLoopMs);
}

void CNTService::WriteEvent(WORD type, DWORD id, const char* s1, const char* s2, const char* s3) {
    // The count is the number of non-null arguments while the array goes out as it is, so the
    // given strings must come first, s1 before s2.
    const char* strings[] = {s1, s2, s3};
    WORD count = 0;
    for (const char* s : strings) count += s ? 1 : 0;
    // Without a registered source the record is dropped without notice.
    if (!EventSource) return;
    EventLog.report(EventSource.get(), type, 0, id, nullptr, count, 0, strings, nullptr);
}

void CNTService::OpenEventSource() {
    // Registers at most once; later calls keep the first handle.
    if (!EventSource) EventSource.reset(EventLog.registerSource(nullptr, ServiceName));
}
