// The watchdog inside ormvexd.exe, installed beside the engine stand-in ormvex.exe in
// an installation-like folder, both registered as services.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/product.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "service/service_test_support.h"
#include "service/watchdog.h"
#include "support/shell_runs.h"
#include "support/test_support.h"

using namespace service_testing;
using testing_support::FileExists;
using testing_support::WaitFor;

namespace {

// One cycle: up to 2 s until the next look, 0.5 s + 2 s of recovery, and the time
// Wine needs to start a service process.
constexpr auto kOneCycle = std::chrono::milliseconds(8000);
// Long enough for two more cycles, to see that nothing else is written.
constexpr auto kQuietPeriod = std::chrono::milliseconds(5000);

const std::string kLog = std::string(kInstallFolder) + "log\\ormipsd.log";
const std::string kRecovered = ToGbk(L"[服务]自动恢复ormvex成功");

std::string LogText() { return testing_support::ReadFileText(kLog); }

int LogLines() {
    const std::string text = LogText();
    int lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return lines;
}

// "yyyy-mm-dd hh:mm:ss<TAB>[服务]自动恢复ormvex成功\r\n"
void ExpectOneRecoveryLine(const std::string& text) {
    const std::string stamp = "dddd-dd-dd dd:dd:dd";
    ASSERT_EQ(text.size(), stamp.size() + 1 + kRecovered.size() + 2) << text;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        if (stamp[i] == 'd')
            EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
        else
            EXPECT_EQ(text[i], stamp[i]) << text;
    }
    EXPECT_EQ(text.substr(stamp.size()), "\t" + kRecovered + "\r\n");
}

DWORD EngineProcessId() { return ServiceProcessStatus(kEngineServiceName).dwProcessId; }

class Watchdog : public ::testing::Test {
protected:
    // Both programs in the installation folder; the engine registered and running
    // when engineRunning, the watchdog service started last.
    void StartBoth(bool engineRunning) {
        engine_ = InstallProgram("ormvex.exe");
        watchdog_ = InstallProgram("ormvexd.exe");
        ASSERT_TRUE(RunCaptured(engine_ + " /i").started);
        ASSERT_TRUE(RunCaptured(watchdog_ + " -i").started);
        if (engineRunning) {
            ASSERT_TRUE(StartServiceNamed(kEngineServiceName));
            ASSERT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_RUNNING));
        }
        ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
        ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    }

    void StopEngine() {
        ASSERT_TRUE(ControlServiceNamed(kEngineServiceName, SERVICE_CONTROL_STOP));
        ASSERT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_STOPPED));
    }

    std::string engine_, watchdog_;
};

}  // namespace

TEST_F(Watchdog, StoppedEngineRunsAgainWithinOneCycleAndOneLineIsLogged) {
    StartBoth(true);
    StopEngine();
    EXPECT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_RUNNING, kOneCycle));
    ASSERT_TRUE(WaitFor([] { return LogLines() >= 1; }, kOneCycle));
    EXPECT_FALSE(WaitFor([] { return LogLines() > 1; }, kQuietPeriod)) << LogText();
    ExpectOneRecoveryLine(LogText());
    ServiceConfig config;
    ASSERT_TRUE(ReadServiceConfig(kEngineServiceName, config));
    EXPECT_EQ(config.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(config.errorControl, static_cast<DWORD>(SERVICE_ERROR_IGNORE));
}

TEST_F(Watchdog, DeletedEngineServiceIsRegisteredAgainByTheEngineProgram) {
    StartBoth(true);
    StopEngine();
    ASSERT_TRUE(DeleteServiceNamed(kEngineServiceName));
    EXPECT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_RUNNING, kOneCycle));
    ASSERT_TRUE(WaitFor([] { return LogLines() >= 1; }, kOneCycle));
    EXPECT_FALSE(WaitFor([] { return LogLines() > 1; }, kQuietPeriod)) << LogText();
    ExpectOneRecoveryLine(LogText());
    std::string account;
    EXPECT_EQ(CServiceCtrl().GetServiceImagePath("ormvex", account), LowerCopy(engine_));
}

TEST_F(Watchdog, RunningEngineIsLeftAloneAndNothingIsLogged) {
    StartBoth(true);
    const DWORD engineProcess = EngineProcessId();
    ASSERT_NE(engineProcess, 0u);
    EXPECT_FALSE(WaitFor([] { return !LogText().empty(); }, kQuietPeriod)) << LogText();
    EXPECT_EQ(EngineProcessId(), engineProcess) << "the same engine process";
    EXPECT_TRUE(testing_support::FolderExists(std::string(kInstallFolder) + "log\\")) << "made at start";
}

// Without its program the engine cannot come back; the loop keeps looking, and
// brings it back once the program is there again.
TEST_F(Watchdog, MissingEngineProgramLogsNothingAndTheLoopGoesOn) {
    StartBoth(false);
    ASSERT_TRUE(DeleteServiceNamed(kEngineServiceName));
    ASSERT_TRUE(::DeleteFileA(engine_.c_str()));
    EXPECT_FALSE(WaitFor([] { return !LogText().empty() || ServiceState(kEngineServiceName) != 0; }, kQuietPeriod));
    EXPECT_EQ(ServiceState(kWatchdogServiceName), static_cast<DWORD>(SERVICE_RUNNING));
    InstallProgram("ormvex.exe");
    EXPECT_TRUE(WaitForServiceState(kEngineServiceName, SERVICE_RUNNING, kOneCycle));
    ASSERT_TRUE(WaitFor([] { return LogLines() >= 1; }, kOneCycle));
    ExpectOneRecoveryLine(LogText());
}

TEST_F(Watchdog, LeftoverOfReplacedProgramIsGoneAboutASecondAfterStart) {
    const std::string program = InstallProgram("ormvexd.exe");
    const std::string leftover = program + ".del";
    ASSERT_TRUE(testing_support::WriteFileBytes(leftover, "old program"));
    ASSERT_TRUE(::SetFileAttributesA(leftover.c_str(), FILE_ATTRIBUTE_READONLY));
    RunCaptured(program + " -i");
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    EXPECT_TRUE(WaitFor([&] { return !FileExists(leftover); }, std::chrono::milliseconds(3000)));
    ControlServiceNamed(kWatchdogServiceName, SERVICE_CONTROL_STOP);
    EXPECT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_STOPPED));
}

// The log folder removed while the service runs: the next line makes it again instead
// of being lost.
TEST_F(Watchdog, RecoveryLineArrivesAfterTheLogFolderWasRemovedWhileTheServiceRuns) {
    StartBoth(true);
    const std::string folder = std::string(kInstallFolder) + "log\\";
    ASSERT_TRUE(testing_support::FolderExists(folder));
    ASSERT_TRUE(::RemoveDirectoryA(folder.c_str()));
    StopEngine();
    ASSERT_TRUE(WaitFor([] { return LogLines() >= 1; }, kOneCycle));
    ExpectOneRecoveryLine(LogText());
}

namespace {

using testing_support::RecordShellRun;
using testing_support::seenShellRuns;
using testing_support::ShellRun;

}  // namespace

// One look of the watchdog, in this process, with the engine's service missing: the
// engine program beside this test program (the stand-in) is run with "/i", hidden, no
// working folder; a watchdog that is stopping runs nothing.
TEST(WatchdogLook, EngineRegisterRunReachesTheShellHidden) {
    const std::string engine = ModuleFolder() + "ormvex.exe";
    ASSERT_TRUE(FileExists(engine));
    ASSERT_EQ(ServiceState(kEngineServiceName), 0u) << "the engine's service is not there yet";
    for (const bool stopping : {true, false}) {
        SCOPED_TRACE(stopping ? "stopping" : "working");
        CThread watchdog;
        if (stopping) {
            ASSERT_TRUE(watchdog.StopWorker());
        }
        seenShellRuns.clear();
        CThread::shellExecute = &RecordShellRun;
        watchdog.CheckEngineService();
        CThread::shellExecute = &::ShellExecuteA;
        if (stopping) {
            EXPECT_TRUE(seenShellRuns.empty());
            continue;
        }
        ASSERT_EQ(seenShellRuns.size(), 1u);
        const ShellRun& run = seenShellRuns[0];
        EXPECT_TRUE(run.noWindow);
        EXPECT_EQ(run.verb, "open");
        EXPECT_EQ(run.file, engine);
        EXPECT_EQ(run.parameters, "/i");
        EXPECT_TRUE(run.directoryNull);
        EXPECT_EQ(run.show, SW_HIDE);
    }
    // The call went on to the shell: the engine registered itself from this folder.
    ASSERT_TRUE(WaitFor([] { return ServiceState(kEngineServiceName) != 0; }, std::chrono::milliseconds(20000)));
    std::string account;
    EXPECT_EQ(CServiceCtrl().GetServiceImagePath(kEngineServiceName, account), LowerCopy(engine));
}
