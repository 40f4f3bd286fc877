// The engine watchdog: a worker thread that removes a leftover of a replaced
// watchdog program and then, every two seconds, brings the engine service back when
// it does not run.
#pragma once
#include <windows.h>

#include <mutex>

#include "foundation/unique_handle.h"

class CThread {
public:
    // 1 s before the first look, so the service start itself is not slowed.
    static constexpr DWORD kFirstLookDelayMs = 1000;
    static constexpr DWORD kCycleWaitMs = 2000;
    // The engine's "/i" run gets this long before the start request.
    static constexpr DWORD kRegisterSettleMs = 500;
    // The started engine must still run after this long for a recovery to count.
    static constexpr DWORD kRecoveryCheckMs = 2000;
    // Every wait of the worker ends at once on a stop, and a start already handed to
    // the control manager has returned before the stop goes on; what is left is at
    // most one status query.
    static constexpr DWORD kStopWaitMs = 5000;
    // An engine stuck in the stop-pending state can be neither registered nor started.
    // While it lasts the state is still looked at every cycle (an engine that stops
    // after all is recovered at the next look), but the recovery is tried at once, then
    // after 30 s, 1, 2 and 4 minutes, and from then on every 5 minutes: under 300 tries
    // a day instead of about 19,000.
    static constexpr DWORD kStuckFirstRetryMs = 30 * 1000;
    static constexpr DWORD kStuckRetryLimitMs = 5 * 60 * 1000;

    // The shell's call that runs the engine with "/i", hidden. Wine shows no window for
    // a console program whatever it is asked, so a test replaces the call to see the
    // show command (and the rest) that would reach Windows.
    using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static ShellExecuteFunction shellExecute;

    CThread();
    // Stops the worker the way StopWorker does; the thread is never terminated, which
    // could leave a loader or heap lock held by it and hang the process exit.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    bool StartWorker();
    // Asks the worker to end and waits for it, at most kStopWaitMs; true when no
    // worker runs any more. Whatever the result, no engine start follows its return:
    // one that is under way has returned before, and every later one is refused.
    bool StopWorker();
    // True while a started worker has not ended.
    bool IsWorking() const;
    void CheckEngineService();

private:
    // False when a stop was asked for meanwhile.
    bool Pause(DWORD milliseconds) const;
    // Runs start (the engine's "/i" run or its start request) unless a stop has begun;
    // false when it was refused.
    template <typename Start>
    bool UnlessStopping(Start start);
    // Follows the stop-pending state of the engine (one log line when it begins and one
    // when it ends) and tells whether this cycle tries a recovery.
    bool RecoveryDue(DWORD engineState);
    friend DWORD WINAPI WatchdogLoop(LPVOID parameter);

    UniqueHandleKernel StopEvent;  // manual reset: once set, every later wait ends at once
    UniqueHandleKernel WorkerHandle;
    // Held for the whole of every engine start and by a stop while it sets stopping_.
    std::mutex startLock_;
    bool stopping_ = false;
    // The worker's own: the stuck stop-pending state and its next try (tick count).
    bool stuckStopping_ = false;
    ULONGLONG nextStuckTry_ = 0;
    DWORD stuckRetryMs_ = kStuckFirstRetryMs;
};

DWORD WINAPI WatchdogLoop(LPVOID parameter);
