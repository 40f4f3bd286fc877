#include "service/watchdog.h"

#include <shellapi.h>

#include <string>

#include "foundation/files.h"
#include "foundation/product.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "service/service_log.h"

namespace {

constexpr char kRegisterSwitch[] = "/i";

// What the installer leaves when it replaced this program while it ran; one try.
void RemoveLeftover() {
    const std::string leftover = ModuleFolder() + kWatchdogProgramFile + ".del";
    if (!FileExistsReal(leftover)) return;
    ::SetFileAttributesA(leftover.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(leftover.c_str());
}

}  // namespace

CThread::ShellExecuteFunction CThread::shellExecute = &::ShellExecuteA;

CThread::CThread() : StopEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CThread::~CThread() { StopWorker(); }

bool CThread::StartWorker() {
    // A worker that could not be told to stop is not started.
    if (!StopEvent || !::ResetEvent(StopEvent.get())) return false;
    {
        std::lock_guard<std::mutex> lock(startLock_);
        stopping_ = false;
    }
    // The new worker begins with no stuck stop in view; it alone touches this state.
    stuckStopping_ = false;
    stuckRetryMs_ = kStuckFirstRetryMs;
    WorkerHandle.reset(::CreateThread(nullptr, 0, WatchdogLoop, this, 0, nullptr));
    return static_cast<bool>(WorkerHandle);
}

bool CThread::StopWorker() {
    if (StopEvent) ::SetEvent(StopEvent.get());
    // Taking the lock waits out a start that the worker has handed to the control
    // manager already (the manager ends it within its own start limit); every start
    // after this is refused. So whoever hears that the watchdog stopped and then stops
    // the engine does not find it started again behind its back.
    {
        std::lock_guard<std::mutex> lock(startLock_);
        stopping_ = true;
    }
    if (!WorkerHandle) return true;
    if (::WaitForSingleObject(WorkerHandle.get(), kStopWaitMs) != WAIT_OBJECT_0) return false;
    WorkerHandle.reset();
    return true;
}

bool CThread::IsWorking() const {
    return WorkerHandle && ::WaitForSingleObject(WorkerHandle.get(), 0) == WAIT_TIMEOUT;
}

bool CThread::Pause(DWORD milliseconds) const {
    // A stop, and also an event that is gone (the object went away while the worker
    // was still inside a call), end the worker.
    return StopEvent && ::WaitForSingleObject(StopEvent.get(), milliseconds) == WAIT_TIMEOUT;
}

template <typename Start>
bool CThread::UnlessStopping(Start start) {
    std::lock_guard<std::mutex> lock(startLock_);
    if (stopping_) return false;
    start();
    return true;
}

bool CThread::RecoveryDue(DWORD engineState) {
    const ULONGLONG now = ::GetTickCount64();
    if (engineState != SERVICE_STOP_PENDING) {
        if (stuckStopping_) WriteServiceLog(ToGbk(L"[服务]") + kEngineServiceName + ToGbk(L"停止挂起结束"));
        stuckStopping_ = false;
        return engineState != SERVICE_RUNNING;
    }
    if (!stuckStopping_) {
        WriteServiceLog(ToGbk(L"[服务]") + kEngineServiceName + ToGbk(L"停止挂起，自动恢复放缓"));
        stuckStopping_ = true;
        nextStuckTry_ = now;
        stuckRetryMs_ = kStuckFirstRetryMs;
    }
    if (now < nextStuckTry_) return false;
    nextStuckTry_ = now + stuckRetryMs_;
    stuckRetryMs_ = stuckRetryMs_ * 2 < kStuckRetryLimitMs ? stuckRetryMs_ * 2 : kStuckRetryLimitMs;
    return true;
}

DWORD WINAPI WatchdogLoop(LPVOID parameter) {
    auto* worker = static_cast<CThread*>(parameter);
    if (!worker->Pause(CThread::kFirstLookDelayMs)) return 0;
    RemoveLeftover();
    for (;;) {
        worker->CheckEngineService();
        if (!worker->Pause(CThread::kCycleWaitMs)) return 0;
    }
}

void CThread::CheckEngineService() {
    CServiceCtrl control;
    if (!RecoveryDue(control.ServiceState(kEngineServiceName))) return;
    // The engine registers itself again when its service was deleted.
    const std::string engine = ModuleFolder() + kEngineProgramFile;
    if (FileExistsReal(engine) &&
        !UnlessStopping([&] { shellExecute(nullptr, "open", engine.c_str(), kRegisterSwitch, nullptr, SW_HIDE); }))
        return;
    if (!control.IsServiceRunning(kEngineServiceName)) {
        if (!Pause(kRegisterSettleMs)) return;
        if (!UnlessStopping([&] { control.Start(kEngineServiceName); })) return;
    }
    // Only an engine that still runs after a while counts as recovered.
    if (!Pause(kRecoveryCheckMs)) return;
    if (control.IsServiceRunning(kEngineServiceName))
        WriteServiceLog(ToGbk(L"[服务]自动恢复") + kEngineServiceName + ToGbk(L"成功"));
}
