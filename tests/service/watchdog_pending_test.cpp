// The watchdog with an engine service that is still starting: start-pending counts as
// not running, so the watchdog registers and starts the engine, and it logs the
// recovery once the engine runs.
#include <gtest/gtest.h>

#include <future>

#include "foundation/product.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "service/service_test_support.h"
#include "support/test_support.h"

using namespace service_testing;
using testing_support::FileExists;
using testing_support::WaitFor;

namespace {

// One cycle: up to 2 s until the next look, 0.5 s + 2 s of recovery, and the time
// Wine needs to start a service process.
constexpr auto kOneCycle = std::chrono::milliseconds(8000);

bool RegisterEngine(const std::string& program) {
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    UniqueServiceHandle service(manager ? ::CreateServiceA(manager.get(), "ormvex", "ormvex", SERVICE_ALL_ACCESS,
                                                           SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                                           SERVICE_ERROR_NORMAL, program.c_str(), nullptr, nullptr,
                                                           nullptr, nullptr, nullptr)
                                        : nullptr);
    return static_cast<bool>(service);
}

}  // namespace

TEST(WatchdogPending, StartPendingEngineCountsAsNotRunningAndItsRecoveryIsLogged) {
    const std::string engine = InstallProgram("pending_service.exe", "ormvex.exe");
    ASSERT_TRUE(RegisterEngine(engine));
    // Started aside: a control manager may hold the start until the service runs.
    auto start = std::async(std::launch::async, [] { return StartServiceNamed(kEngineServiceName); });
    ASSERT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_START_PENDING));
    EXPECT_EQ(CServiceCtrl().IsServiceRunning("ormvex"), 0);

    RunCaptured(InstallProgram("ormvexd.exe") + " -i");
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    const std::string registered = std::string(kInstallFolder) + "registered.txt";
    EXPECT_TRUE(WaitFor([&] { return FileExists(registered); }, kOneCycle)) << "the engine program was run with /i";

    ASSERT_TRUE(testing_support::WriteFileBytes(std::string(kInstallFolder) + "go.txt", "go"));
    ASSERT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_RUNNING, kOneCycle));
    const std::string log = std::string(kInstallFolder) + "log\\ormipsd.log";
    const std::string recovered = ToGbk(L"[服务]自动恢复ormvex成功");
    EXPECT_TRUE(WaitFor([&] { return testing_support::ReadFileText(log).find(recovered) != std::string::npos; },
                        kOneCycle));
    start.wait();
}
