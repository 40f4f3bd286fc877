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

}  // namespace

TEST(WatchdogPending, StartPendingEngineCountsAsNotRunningAndItsRecoveryIsLogged) {
    const std::string engine = InstallProgram("pending_service.exe", "ormvex.exe");
    ASSERT_TRUE(RegisterServiceProgram(kEngineServiceName, engine));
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

// An engine that never finishes its stop: the watchdog says so once, tries the
// recovery once and then backs off, and says so once more when the stop is over,
// before it brings the engine back.
TEST(WatchdogPending, EngineStuckStopPendingIsLoggedOnceAtEachEndAndNotRetriedEveryCycle) {
    const std::string folder = kInstallFolder;
    const std::string engine = InstallProgram("pending_service.exe", "ormvex.exe");
    ASSERT_TRUE(testing_support::WriteFileBytes(folder + "go.txt", "go"));
    ASSERT_TRUE(testing_support::WriteFileBytes(folder + "holdstop.txt", "hold"));
    ASSERT_TRUE(RegisterServiceProgram(kEngineServiceName, engine));
    ASSERT_TRUE(StartServiceNamed(kEngineServiceName));
    ASSERT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_RUNNING));
    RunCaptured(InstallProgram("ormvexd.exe") + " -i");
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));

    const std::string log = folder + "log\\ormipsd.log";
    const std::string registered = folder + "registered.txt";
    const auto lines = [](const std::string& path) {
        const std::string text = testing_support::ReadFileText(path);
        std::size_t count = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
        return count;
    };
    const std::string begins = ToGbk(L"\t[服务]ormvex停止挂起，自动恢复放缓\r\n");
    const std::string ends = ToGbk(L"\t[服务]ormvex停止挂起结束\r\n");
    const std::string recovered = ToGbk(L"\t[服务]自动恢复ormvex成功\r\n");

    ASSERT_TRUE(ControlServiceNamed(kEngineServiceName, SERVICE_CONTROL_STOP));
    ASSERT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_STOP_PENDING));
    ASSERT_TRUE(WaitFor([&] { return lines(registered) >= 1; }, kOneCycle)) << "one try at once";
    // Without the back-off the engine program would run again every cycle.
    EXPECT_FALSE(WaitFor([&] { return lines(registered) > 1; }, std::chrono::milliseconds(12000)));
    const std::string first = testing_support::ReadFileText(log);
    EXPECT_EQ(first.size() > 19 ? first.substr(19) : first, begins) << "one line when it began";

    ASSERT_TRUE(testing_support::WriteFileBytes(folder + "release.txt", "go"));
    ASSERT_TRUE(::DeleteFileA((folder + "holdstop.txt").c_str()));
    ASSERT_TRUE(WaitFor([&] { return lines(log) >= 3; }, 2 * kOneCycle)) << testing_support::ReadFileText(log);
    // Each line: a stamp of 19 characters, then the text.
    const std::string text = testing_support::ReadFileText(log);
    const std::size_t second = 19 + begins.size(), third = second + 19 + ends.size();
    ASSERT_EQ(text.size(), third + 19 + recovered.size()) << text;
    EXPECT_EQ(text.substr(19, begins.size()), begins);
    EXPECT_EQ(text.substr(second + 19, ends.size()), ends);
    EXPECT_EQ(text.substr(third + 19), recovered);
    EXPECT_EQ(ServiceState(kEngineServiceName), static_cast<DWORD>(SERVICE_RUNNING));
}
