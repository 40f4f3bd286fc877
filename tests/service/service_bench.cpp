// Measurements of the watchdog (label bench, not part of the default run): how long
// the engine service stays down after a stop, and what the watchdog costs while the
// engine runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "foundation/product.h"
#include "process_cost.h"
#include "service/service_test_support.h"
#include "support/test_support.h"

using namespace service_testing;

namespace {

constexpr int kTrials = 20;
constexpr auto kMeasuredPeriod = std::chrono::seconds(60);
constexpr auto kStatePoll = std::chrono::milliseconds(10);

void StartBoth() {
    const std::string engine = InstallProgram("ormvex.exe");
    const std::string watchdog = InstallProgram("ormvexd.exe");
    RunCaptured(engine + " /i");
    RunCaptured(watchdog + " -i");
    ASSERT_TRUE(StartServiceNamed(kEngineServiceName));
    ASSERT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_RUNNING));
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
}

}  // namespace

TEST(WatchdogBench, TimeFromEngineStopToRunningAgain) {
    StartBoth();
    std::vector<double> seconds;
    for (int trial = 0; trial < kTrials; ++trial) {
        ASSERT_TRUE(ControlServiceNamed(kEngineServiceName, SERVICE_CONTROL_STOP));
        ASSERT_TRUE(testing_support::WaitFor([] { return ServiceState(kEngineServiceName) == SERVICE_STOPPED; },
                                             std::chrono::milliseconds(20000), kStatePoll));
        const auto stopped = std::chrono::steady_clock::now();
        ASSERT_TRUE(testing_support::WaitFor([] { return ServiceState(kEngineServiceName) == SERVICE_RUNNING; },
                                             std::chrono::milliseconds(30000), kStatePoll));
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count());
        // The next trial starts after the watchdog's recovery check, as in real life.
        testing_support::WaitFor([] { return false; }, std::chrono::milliseconds(2500));
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = (seconds[kTrials / 2 - 1] + seconds[kTrials / 2]) / 2;
    std::printf("bench: engine down after a stop, %d trials: median %.2f s, best %.2f s, worst %.2f s\n", kTrials,
                median, seconds.front(), seconds.back());
    std::printf("BENCH recovery_s median=%.2f min=%.2f max=%.2f\n", median, seconds.front(), seconds.back());
    RecordProperty("median_ms", static_cast<int>(median * 1000));
    RecordProperty("worst_ms", static_cast<int>(seconds.back() * 1000));
}

TEST(WatchdogBench, CostWhileTheEngineRuns) {
    StartBoth();
    // The watchdog's own readings at both ends of the window (Wine answers another
    // process's CPU time with zeros).
    const DWORD watchdog = ServiceProcessStatus(kWatchdogServiceName).dwProcessId;
    bench_support::ProcessCost before, after;
    ASSERT_TRUE(bench_support::ReadProcessCost(watchdog, &before));
    std::this_thread::sleep_for(kMeasuredPeriod);  // the measured period itself
    ASSERT_TRUE(bench_support::ReadProcessCost(watchdog, &after));
    const double cpu = after.cpuMilliseconds - before.cpuMilliseconds;
    EXPECT_EQ(ServiceState(kEngineServiceName), static_cast<DWORD>(SERVICE_RUNNING));
    std::printf("bench: watchdog over 60 s with the engine running: CPU %.1f ms, working set %.1f MiB\n", cpu,
                after.workingSetMiB);
    std::printf("BENCH watchdog_cost cpu_ms=%.1f working_set_mib=%.1f\n", cpu, after.workingSetMiB);
    RecordProperty("cpu_ms", static_cast<int>(cpu));
    RecordProperty("working_set_kib", static_cast<int>(after.workingSetMiB * 1024));
}
