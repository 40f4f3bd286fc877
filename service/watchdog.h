// The engine watchdog: a worker thread that removes a leftover of a replaced
// watchdog program and then, every two seconds, brings the engine service back when
// it does not run.
#pragma once
#include <windows.h>

#include "foundation/unique_handle.h"

class CThread {
public:
    // 1 s before the first look, so the service start itself is not slowed.
    static constexpr DWORD kFirstLookDelayMs = 1000;
    // The two seconds between cycles.
    static constexpr DWORD kCycleWaitMs = 2000;
    // The engine's "/i" run gets this long before the start request.
    static constexpr DWORD kRegisterSettleMs = 500;
    // The started engine must still run after this long for a recovery to count.
    static constexpr DWORD kRecoveryCheckMs = 2000;
    // Every wait of the worker ends at once on a stop; what is left is one call to the
    // control manager or the shell, which take well under a second each.
    static constexpr DWORD kStopWaitMs = 5000;

    CThread();
    // Stops the worker the way StopWorker does; the thread is never terminated, which
    // could leave a loader or heap lock held by it and hang the process exit.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    bool StartWorker();
    // Asks the worker to end and waits for it, at most kStopWaitMs; true when no
    // worker runs any more.
    bool StopWorker();
    // True while a started worker has not ended.
    bool IsWorking() const;
    void CheckEngineService();

private:
    // False when a stop was asked for meanwhile.
    bool Pause(DWORD milliseconds) const;
    friend DWORD WINAPI WatchdogLoop(LPVOID parameter);

    UniqueHandleKernel StopEvent;  // manual reset: once set, every later wait ends at once
    UniqueHandleKernel WorkerHandle;
};

DWORD WINAPI WatchdogLoop(LPVOID parameter);
