// Stopping ormvexd: a stop sent the moment the service reports running, over and over;
// the watchdog worker ending on a stop instead of being killed, and before the stop is
// answered; and the quit message that arrives while the panel's stop wait pumps
// messages.
#include <gtest/gtest.h>

#include "foundation/product.h"
#include "foundation/service_ctrl.h"
#include "service/my_service.h"
#include "service/service_test_support.h"
#include "service/watchdog.h"
#include "support/test_support.h"

using namespace service_testing;
using testing_support::WaitFor;

namespace {

// Wine starts a service process in about a second; a busy machine takes longer.
constexpr auto kStartDeadline = std::chrono::milliseconds(20000);
// The work loop notices a stop within a second; the rest is room for a busy machine.
constexpr auto kStopDeadline = std::chrono::milliseconds(8000);

// Starts the service, sends the stop as soon as the state reads running, and tells
// whether the stopped state followed.
bool StopTheMomentItRuns(const std::string& name) {
    // The process of the previous round may still be on its way out.
    if (!WaitFor([&] { return StartServiceNamed(name); }, kStartDeadline)) return false;
    if (!WaitFor([&] { return ServiceState(name) == SERVICE_RUNNING; }, kStartDeadline, std::chrono::milliseconds(1)))
        return false;
    if (!ControlServiceNamed(name, SERVICE_CONTROL_STOP)) return false;
    return WaitForServiceState(name, SERVICE_STOPPED, kStopDeadline);
}

}  // namespace

// The probe pauses right after reporting running, so the stop is handled while the
// service thread is between that report and its work loop, every round.
TEST(ServiceStop, StopSentTheMomentTheServiceRunsIsNeverLost_ProbeWidensTheMomentAfterTheReport) {
    RunCaptured(InstallProgram("ormvexd_probe.exe") + " -i");
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(StopTheMomentItRuns("ormvexd")) << "state " << ServiceState(kWatchdogServiceName);
    }
}

TEST(ServiceStop, StopSentTheMomentTheRealServiceRunsIsNeverLost) {
    RunCaptured(InstallProgram("ormvexd.exe") + " -i");
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(StopTheMomentItRuns("ormvexd")) << "state " << ServiceState(kWatchdogServiceName);
    }
}

// The engine runs, so the worker spends its time in the waits between its looks;
// a stop must end those waits, not sit them out.
TEST(WatchdogWorker, StopEndsTheWorkerInsideItsWaits) {
    RunCaptured(InstallProgram("ormvex.exe") + " /i");
    ASSERT_TRUE(StartServiceNamed(kEngineServiceName));
    ASSERT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_RUNNING));
    struct Case {
        const char* label;
        DWORD stopAfterMs;
    };
    const Case cases[] = {
        {"in the wait before the first look", CThread::kFirstLookDelayMs / 4},
        {"in the wait between two looks", CThread::kFirstLookDelayMs + CThread::kCycleWaitMs / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CThread worker;
        ASSERT_TRUE(worker.StartWorker());
        ::Sleep(c.stopAfterMs);  // chooses the moment of the stop; nothing is awaited here
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_TRUE(worker.StopWorker()) << "the worker ended";
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(CThread::kCycleWaitMs / 4));
        EXPECT_TRUE(worker.StopWorker()) << "a second stop finds nothing to stop";
    }
    EXPECT_EQ(ServiceState(kEngineServiceName), static_cast<DWORD>(SERVICE_RUNNING)) << "the engine was left alone";
}

// The control manager hands the stop to the handler and answers whoever sent it once
// the handler returns. By then the worker has ended: the uninstall's clean-up stops
// this service and then the engine, and a worker still running would register and
// start the engine again.
class HandledService : public CMyService {
public:
    using CMyService::CMyService;
    using CNTService::HandleControl;
};

TEST(WatchdogWorker, StopRequestEndsTheWorkerBeforeItIsAnswered) {
    CThread worker;
    HandledService service("ormvexd_stop_test", worker);
    service.Running = true;
    ASSERT_TRUE(worker.StartWorker());
    ASSERT_TRUE(worker.IsWorking());
    service.HandleControl(SERVICE_CONTROL_STOP);
    EXPECT_FALSE(worker.IsWorking()) << "the worker still ran when the stop was answered";
    EXPECT_FALSE(service.Running);
}

// The control manager's start of the engine returns only once the engine's process has
// connected to it, which the stand-in delays by longer than the stop's own wait for
// the worker. The worker is inside that start when the stop comes; by the time the
// stop is answered the start has returned, so no start of the engine follows the answer.
TEST(WatchdogWorker, StopIsAnsweredOnlyOnceAStartUnderWayHasReturned) {
    const std::string folder = kInstallFolder;
    ASSERT_TRUE(RegisterServiceProgram(kEngineServiceName, InstallProgram("pending_service.exe", "ormvex.exe")));
    ASSERT_TRUE(testing_support::WriteFileBytes(folder + "go.txt", "go"));
    // Past the stop's own wait, and short enough that the control manager still lets
    // the slow process connect, so that the start succeeds (6 s did, here).
    const DWORD slowStartMs = CThread::kStopWaitMs + 1000;
    ASSERT_TRUE(testing_support::WriteFileBytes(folder + "slowstart.txt", std::to_string(slowStartMs) + "\r\n"));

    CThread worker;
    HandledService service("ormvexd_stop_test", worker);
    service.Running = true;
    ASSERT_TRUE(worker.StartWorker());
    ASSERT_TRUE(WaitFor([&] { return testing_support::FileExists(folder + "launched.txt"); },
                        std::chrono::milliseconds(15000)))
        << "the worker asked for the engine's start";
    ASSERT_FALSE(testing_support::FileExists(folder + "dispatching.txt")) << "the start is still under way";
    service.HandleControl(SERVICE_CONTROL_STOP);
    EXPECT_TRUE(testing_support::FileExists(folder + "dispatching.txt"))
        << "the stop was answered while the engine's start was still under way";
    EXPECT_FALSE(worker.IsWorking());
}

// The panel's stop wait pumps messages; a quit message taken there is posted again,
// so that the panel's own loop still ends on it.
TEST(ServiceStop, QuitMessageTakenDuringTheStopWaitIsPostedAgain) {
    RunCaptured(InstallProgram("ormvexd.exe") + " -i");
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    ::PostQuitMessage(23);
    EXPECT_EQ(CServiceCtrl().StartOrStop(kWatchdogServiceName, false, "", false, StopWait::PumpMessages),
              CServiceCtrl::kStopped);
    MSG message{};
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 23u);
}
