// The service shell: command-line switches that install, remove and describe the
// service, the connection to the service control manager, the control handler,
// status reports and event records. The work itself lives in a derived class.
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "foundation/unique_handle.h"

class CNTService {
public:
    // The two event-log calls, replaceable so that a test sees what reaches the
    // system (the event log of some systems keeps nothing); the system's own by default.
    struct EventLogCalls {
        HANDLE(WINAPI* registerSource)(LPCSTR server, LPCSTR source);
        BOOL(WINAPI* report)(HANDLE source, WORD type, WORD category, DWORD id, PSID user, WORD stringCount,
                             DWORD dataSize, LPCSTR* strings, LPVOID data);
    };
    static void SetEventLogCalls(const EventLogCalls& calls);
    // Anything that wants to follow the states reported to the control manager;
    // called on the reporting thread right after each report.
    using StateRecorder = void (*)(DWORD state);
    static void SetStateRecorder(StateRecorder recorder);

    explicit CNTService(const char* name);
    virtual ~CNTService() = default;
    CNTService(const CNTService&) = delete;
    CNTService& operator=(const CNTService&) = delete;

    bool HandleCommandLine(int argc, char** argv);
    bool IsServiceInstalled();
    // On failure *error (when given) holds the error of the step that failed.
    bool InstallService(DWORD* error = nullptr);
    bool RemoveService(DWORD* error = nullptr);
    bool RunAsService();
    bool InitializeService();
    void ReportState(DWORD state);
    void WriteEvent(WORD type, DWORD id, const char* s1 = nullptr, const char* s2 = nullptr,
                    const char* s3 = nullptr);
    DWORD ExitCode();

    static void WINAPI ServiceEntry(DWORD argc, LPSTR* argv);
    static void WINAPI ControlHandler(DWORD code);

    virtual void Execute();
    virtual bool OnInitialize() { return true; }
    virtual void OnStopRequest() {}
    virtual void OnInterrogateRequest() {}
    virtual void OnPauseRequest() {}
    virtual void OnContinueRequest() {}
    virtual void OnShutdownRequest() {}
    virtual bool OnCustomControl(DWORD /*code*/) { return false; }
    // Work that runs beside Execute once the service has reached the running state.
    virtual void OnRunning() {}
    // Work that must end with Execute, before the stopped state is reported.
    virtual void OnStopped() {}

    static constexpr std::size_t kServiceNameSize = 64;
    static constexpr DWORD kBaseLoopMs = 5000;

    char ServiceName[kServiceNameSize] = {};
    int MajorVersion = 1;
    int MinorVersion = 0;
    SERVICE_STATUS_HANDLE StatusHandle = nullptr;
    std::atomic<bool> Running{false};

protected:
    // Registers the event source once, while the process has one thread: before the
    // dispatcher runs (so before the handler exists), or in a command-line run.
    void OpenEventSource();
    void SetStatusFields(DWORD exitCode);
    void HandleControl(DWORD code);

private:
    std::mutex statusLock_;  // the handler thread and the service thread both report
    SERVICE_STATUS Status{};
    UniqueEventSource EventSource;  // set before other threads exist, read-only afterwards
    static CNTService* Instance;
    static EventLogCalls EventLog;
    static StateRecorder StateFollower;
};
