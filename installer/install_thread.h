// The worker of one installation run and what it shares with the setup dialog. The
// run is held by both sides, so a worker that the user abandons by closing the
// dialog never writes into a dialog that is gone.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "installer/install_steps.h"

// Posted to the setup dialog by the worker; the dialog then hides itself by timer 2.
constexpr UINT kHideSetupMessage = WM_APP + 1;

// Where a run stands, as the setup dialog's timer sees it.
enum class InstallState { NotStarted = 0, Running = 1, Failed = 2, Succeeded = 3 };

struct CInstallRun {
    InstallInputs inputs;
    HWND setupDialog = nullptr;
    std::string noticeFolder;  // where a running engine is told that an upgrade follows
    // Set by StartInstallThread before the worker starts; the worker stores the result
    // and only then clears m_bBusy, after which it touches the run no more.
    std::atomic<InstallState> m_nState{InstallState::NotStarted};
    std::atomic<bool> m_bBusy{false};  // true from before the worker starts until its result is stored
    // Written by the worker before it sets m_nState to Failed, read by the dialog after
    // it saw that: why the run failed, and whether a box of the run showed it already.
    std::string failureReason;
    RunFailure failureKind = RunFailure::None;
    std::atomic<bool> errorShown{false};
};

// The thread entry; `argument` is a heap-held std::shared_ptr<CInstallRun>, which the
// thread takes over.
DWORD WINAPI InstallThreadProc(LPVOID argument);

// Marks the run busy and running, then starts the worker; false (and the run no
// longer busy) when the thread could not be created.
bool StartInstallThread(const std::shared_ptr<CInstallRun>& run);

// How the worker's thread is made (CreateThread). The system may run a new thread to
// its end before its creator goes on; a test replaces the call with one that waits for
// that end, to see that such a worker is found done and not busy for ever.
using InstallThreadCreateFunction = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                                    DWORD, LPDWORD);
extern InstallThreadCreateFunction installCreateThread;

// The run's state as the dialog may act on it: Running for as long as the worker is
// busy, even when it has stored its result already.
inline InstallState SettledState(const CInstallRun& run) {
    return run.m_bBusy ? InstallState::Running : run.m_nState.load();
}
