// A stand-in engine that stays in a pending state until it is let go.
// "pending_service.exe /i" appends a line to "registered.txt" beside itself and exits
// (the watchdog runs the engine program so when the service does not run). Run as the
// service "ormvex" it reports start-pending until "go.txt" appears beside it, then
// running until it is stopped. Files beside it change that:
//   "slowstart.txt" (a number of milliseconds): the process waits so long before it
//     connects to the control manager, so that the start request takes as long;
//     "launched.txt" appears when the process starts and "dispatching.txt" right
//     before it connects;
//   "holdstop.txt": a stop leaves the service stop-pending until "release.txt" appears.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/files.h"
#include "foundation/unique_handle.h"

namespace {

constexpr char kServiceName[] = "ormvex";
constexpr DWORD kGoPollMs = 50;
// Long enough for any test; the control manager is told to expect it.
constexpr DWORD kPendingLimitMs = 60000;

SERVICE_STATUS_HANDLE statusHandle = nullptr;
SERVICE_STATUS status{SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED, 0, NO_ERROR, 0, 0, 0};
UniqueHandleKernel stopEvent;

void Report(DWORD state) {
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    status.dwWaitHint = state == SERVICE_START_PENDING ? kPendingLimitMs : 0;
    ++status.dwCheckPoint;
    ::SetServiceStatus(statusHandle, &status);
}

bool Beside(const char* name) { return PathIs(ModuleFolder() + name, false); }

void Touch(const char* name) {
    UniqueFile file(::CreateFileA((ModuleFolder() + name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void WINAPI Handler(DWORD code) {
    if (code == SERVICE_CONTROL_STOP && status.dwCurrentState == SERVICE_RUNNING) {
        Report(SERVICE_STOP_PENDING);
        ::SetEvent(stopEvent.get());
        return;
    }
    ::SetServiceStatus(statusHandle, &status);
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
    statusHandle = ::RegisterServiceCtrlHandlerA(kServiceName, Handler);
    Report(SERVICE_START_PENDING);
    const std::string go = ModuleFolder() + "go.txt";
    for (DWORD waited = 0; waited < kPendingLimitMs && !PathIs(go, false); waited += kGoPollMs) ::Sleep(kGoPollMs);
    Report(SERVICE_RUNNING);
    ::WaitForSingleObject(stopEvent.get(), INFINITE);
    if (Beside("holdstop.txt"))
        for (DWORD waited = 0; waited < kPendingLimitMs && !Beside("release.txt"); waited += kGoPollMs)
            ::Sleep(kGoPollMs);
    Report(SERVICE_STOPPED);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "/i") == 0) {
        UniqueFile file(::CreateFileA((ModuleFolder() + "registered.txt").c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (file) ::WriteFile(file.get(), "registered\r\n", 12, &written, nullptr);
        return 0;
    }
    stopEvent.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    Touch("launched.txt");
    const std::string slow = ModuleFolder() + "slowstart.txt";
    std::string delay;
    if (ReadWholeFile(delay, slow) > 0) ::Sleep(static_cast<DWORD>(std::atoi(delay.c_str())));
    Touch("dispatching.txt");
    char name[] = "ormvex";
    SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return ::StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
