// The silent installation for deployment tools:
//   OrmVexInstall.exe install <folder> [nodesktop]
// The folder is the recorded installation (upgraded exactly as "update" does) or a new
// one (installed with the window's checks and steps, the agreement taken as given by
// the command line). Nothing is shown and nothing asked: whatever the window would ask
// about is refused. The run's lines go to <folder>\log\update.log; every run also ends
// with one line in the machine log (OrmVexInstall.log in the temp folder of the account
// that ran it), which is where a refusal before the folder exists is found.
#pragma once
#include <windows.h>

#include <mutex>
#include <string>

#include "foundation/process.h"
#include "installer/run_failure.h"

struct SilentRequest {
    bool asked = false;              // the command word "install" came first
    std::wstring folder;             // as given
    bool desktopLink = true;         // "nodesktop" leaves the desktop and Start menu links out
    std::string commandLineRefusal;  // why the rest of the command line cannot be used
    HMODULE payloadModule = nullptr;                 // null: the installer itself
    DWORD engineSetupLimitMs = kEngineSetupLimitMs;  // the engine's "install" run
};

// Reads the command line the way the system splits it into arguments.
SilentRequest ParseSilentCommandLine(const wchar_t* commandLine);

// The temp folder of this account + "OrmVexInstall.log".
std::string SilentMachineLogPath();

class CSilentInstall {
public:
    explicit CSilentInstall(SilentRequest request) : request_(std::move(request)) {}

    // The whole run, on the calling thread; the kind of failure, None when done.
    RunFailure Run();
    const std::string& Reason() const { return reason_; }
    // Called from another thread when the process is ended from outside mid-run.
    void LogInterrupted();

private:
    RunFailure Check(bool& upgrade);
    RunFailure Refuse(RunFailure kind, const std::string& reason);
    RunFailure Finish(RunFailure kind);
    void SetRunLog(const std::string& path);

    SilentRequest request_;
    std::string folder_;  // the installation folder, ending with a backslash
    std::string reason_;
    std::mutex runLogLock_;
    std::string runLog_;  // the folder's update log once the run acts on the folder
};
