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
    // Written by the worker (and by the dialog before the worker starts), read by the
    // dialog's timer.
    std::atomic<InstallState> m_nState{InstallState::NotStarted};
    std::atomic<bool> m_bBusy{false};  // true while the worker runs
    // Written by the worker before it sets m_nState to Failed, read by the dialog after
    // it saw that: why the run failed, and whether a box of the run showed it already.
    std::string failureReason;
    std::atomic<bool> errorShown{false};
};

// The thread entry; `argument` is a heap-held std::shared_ptr<CInstallRun>, which the
// thread takes over.
DWORD WINAPI InstallThreadProc(LPVOID argument);

// Starts the worker; false when the thread could not be created.
bool StartInstallThread(const std::shared_ptr<CInstallRun>& run);
