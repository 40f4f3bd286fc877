// CServiceCtrl against Wine's control manager, with ormvexd as the service to start,
// stop and remove, and services registered by hand for the image-path cases.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "foundation/product.h"
#include "foundation/service_ctrl.h"
#include "foundation/unique_handle.h"
#include "service/service_test_support.h"
#include "support/shell_runs.h"
#include "support/test_support.h"

using namespace service_testing;

namespace {

// Registers a service that is never started; false when the manager refuses.
bool RegisterService(const std::string& name, const std::string& commandLine, const char* account,
                     const char* password) {
    // Full access to the manager is needed to create a service; without it there is nothing to
    // register.
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return false;
    // The command line is stored as the image path exactly as written, and a null account
    // registers the service under LocalSystem.
    UniqueServiceHandle service(::CreateServiceA(manager.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                                 SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                                 SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr,
                                                 nullptr, account, password));
    return static_cast<bool>(service);
}

// Copies ormvexd.exe into place and runs it with "-i" so that it registers itself; the run's
// output is not checked.
std::string InstallWatchdog() {
    const std::string program = InstallProgram("ormvexd.exe");
    RunCaptured(program + " -i");
    return program;
}

}  // namespace

// Every query and change on an empty or unknown name gives 0; the stop form gives its own failure
// code instead.
TEST(ServiceCtrl, EmptyNamesAndMissingServicesGiveZero) {
    CServiceCtrl control;
    EXPECT_EQ(control.SetStartType("", SERVICE_AUTO_START), 0);
    EXPECT_EQ(control.SetRestartOnFailure(""), 0);
    EXPECT_EQ(control.ServiceExists(""), 0);
    EXPECT_EQ(control.ServiceExists("ormvex_missing"), 0);
    EXPECT_EQ(control.SetStartType("ormvex_missing", SERVICE_AUTO_START), 0);
    EXPECT_EQ(control.RemoveService("ormvex_missing"), 0);
    EXPECT_EQ(control.IsServiceRunning("ormvex_missing"), 0);
    // The sentinel shows whether the failed lookup wrote to the account at all.
    std::string account = "unchanged";
    EXPECT_EQ(control.GetServiceImagePath("ormvex_missing", account), "");
    EXPECT_EQ(account, "unchanged");
    EXPECT_EQ(control.StartOrStop("ormvex_missing", true, "", false), 0);
    const auto asked = std::chrono::steady_clock::now();
    // The stop form on a service that cannot be opened must give kStopFailed at once, not wait for
    // a state that never comes.
    EXPECT_EQ(control.StartOrStop("ormvex_missing", false, "", false), CServiceCtrl::kStopFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000)) << "returns at once";
}

TEST(ServiceCtrl, ImagePathIsBareLowerCasedExeAndLocalAccountLosesDotBackslash) {
    struct Case {
        const char* name;
        const char* commandLine;
        const char* account;
        const char* password;
        const char* expectedPath;
        const char* expectedAccount;
    };
    // The quotes and arguments are dropped and the path lower-cased: "\"C:\Orm Vex\OrmVex.EXE\" -k
    // run /x" gives "c:\orm vex\ormvex.exe". A path without an extension gains ".exe", ".\svcuser"
    // becomes "svcuser", a null account reads as LocalSystem, and "C:" is only lower-cased.
    const Case cases[] = {
        {"img_quoted", "\"C:\\Orm Vex\\OrmVex.EXE\" -k run /x", nullptr, nullptr, "c:\\orm vex\\ormvex.exe",
         "LocalSystem"},
        {"img_noexe", "C:\\Tools\\Engine -service", nullptr, nullptr, "c:\\tools\\engine.exe", "LocalSystem"},
        {"img_slash", "C:\\Tools\\Engine.exe /run", nullptr, nullptr, "c:\\tools\\engine.exe", "LocalSystem"},
        {"img_local", "C:\\OrmVex\\ormvex.exe", ".\\svcuser", "pw", "c:\\ormvex\\ormvex.exe", "svcuser"},
        {"img_short", "C:", nullptr, nullptr, "c:", "LocalSystem"},
    };
    CServiceCtrl control;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own name, since the control manager refuses to create a service
        // whose name is already registered.
        ASSERT_TRUE(RegisterService(c.name, c.commandLine, c.account, c.password));
        std::string account;
        EXPECT_EQ(control.GetServiceImagePath(c.name, account), c.expectedPath);
        EXPECT_EQ(account, c.expectedAccount);
    }
}

TEST(ServiceCtrl, StartFormMakesManualServiceAutomaticAndRunning) {
    InstallWatchdog();
    CServiceCtrl control;
    {
        // The watchdog is set back to manual start, so the automatic start type seen later can
        // only come from the start form.
        UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        UniqueServiceHandle service(::OpenServiceA(manager.get(), "ormvexd", SERVICE_ALL_ACCESS));
        ASSERT_TRUE(::ChangeServiceConfigA(service.get(), SERVICE_NO_CHANGE, SERVICE_DEMAND_START,
                                           SERVICE_ERROR_NORMAL, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr));
    }
    EXPECT_EQ(control.ServiceExists("ormvexd"), 1);
    EXPECT_EQ(control.IsServiceRunning("ormvexd"), 0);
    // The start form with no installer path and no run-first starts a registered service and gives
    // 1.
    EXPECT_EQ(control.StartOrStop(kWatchdogServiceName, true, "", false), 1);
    // The test polls for up to 20 s rather than expecting the running state at once.
    EXPECT_TRUE(testing_support::WaitFor([&] { return control.IsServiceRunning("ormvexd") == 1; },
                                         std::chrono::milliseconds(20000)));
    ServiceConfig config;
    ASSERT_TRUE(ReadServiceConfig(kWatchdogServiceName, config));
    // Besides starting it, the start form leaves the service automatic with errors ignored.
    EXPECT_EQ(config.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(config.errorControl, static_cast<DWORD>(SERVICE_ERROR_IGNORE));
    EXPECT_EQ(control.StartOrStop(kWatchdogServiceName, true, "", false), 0)
        << "a running service gives a failed start";

    // The second round stops a service already stopped, and still expects kStopped.
    for (StopWait wait : {StopWait::PumpMessages, StopWait::Plain}) {
        EXPECT_EQ(control.StartOrStop(kWatchdogServiceName, false, "", false, wait), CServiceCtrl::kStopped);
        EXPECT_EQ(ServiceState(kWatchdogServiceName), static_cast<DWORD>(SERVICE_STOPPED));
    }
}

TEST(ServiceCtrl, StartFormRunsTheServiceProgramFirstToRegisterIt) {
    const std::string program = InstallProgram("ormvexd.exe");
    CServiceCtrl control;
    // With run-first set, a path that is a folder gives 0 and registers nothing, as the next check
    // shows.
    EXPECT_EQ(control.StartOrStop(kWatchdogServiceName, true, std::string(kInstallFolder), true), 0)
        << "a folder is not run";
    EXPECT_EQ(control.ServiceExists("ormvexd"), 0);
    // The program path is run first to register the service, which the start form then starts.
    EXPECT_EQ(control.StartOrStop(kWatchdogServiceName, true, program, true), 1);
    EXPECT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    std::string account;
    // The image path comes back lower-cased, as in the table of image-path cases.
    EXPECT_EQ(control.GetServiceImagePath("ormvexd", account), "c:\\ormvex\\ormvexd.exe");
    EXPECT_EQ(control.StartOrStop(kWatchdogServiceName, false, "", false), CServiceCtrl::kStopped);
}

TEST(ServiceCtrl, RemoveServiceDeletesIt) {
    InstallWatchdog();
    CServiceCtrl control;
    EXPECT_EQ(control.ServiceExists("ormvexd"), 1);
    // The first removal gives 1, and a second on the now missing service gives 0.
    EXPECT_EQ(control.RemoveService("ormvexd"), 1);
    EXPECT_EQ(control.ServiceExists("ormvexd"), 0);
    EXPECT_EQ(control.RemoveService("ormvexd"), 0);
}

// Wine keeps reporting a service as running after its process was killed, which is
// exactly a service that never reaches the stopped state.
TEST(ServiceCtrl, StopFormGivesUpAfterItsLimitWhenTheServiceNeverStops) {
    InstallWatchdog();
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    {
        const SERVICE_STATUS_PROCESS status = ServiceProcessStatus(kWatchdogServiceName);
        ASSERT_NE(status.dwProcessId, 0u);
        // Terminate rights end the process and synchronize rights let the wait below see it end.
        UniqueHandleKernel process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, status.dwProcessId));
        ASSERT_TRUE(process);
        // Ends the service process without a stop control, so the manager gets no stopped report
        // from it.
        ASSERT_TRUE(::TerminateProcess(process.get(), 9));
        ::WaitForSingleObject(process.get(), 5000);
    }
    // A control manager that saw the process end would report another state, and the timeout could
    // not be reached.
    if (ServiceState(kWatchdogServiceName) != SERVICE_RUNNING) GTEST_SKIP() << "this control manager noticed the death";
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(CServiceCtrl().StartOrStop(kWatchdogServiceName, false, "", false), CServiceCtrl::kStopTimedOut);
    const auto waited = std::chrono::steady_clock::now() - asked;
    // The stop form must wait out its whole limit, yet give up within 3 s after it.
    EXPECT_GE(waited, CServiceCtrl::kStopWaitLimit);
    EXPECT_LT(waited, CServiceCtrl::kStopWaitLimit + std::chrono::milliseconds(3000));
}

namespace {

// Holds what the recorder saw; resetPeriod starts at 99 so that a recorded 0 can only come from
// the call.
struct FailureActionsCall {
    int calls = 0;
    DWORD level = 0, resetPeriod = 99, serviceType = 0;
    bool noCommand = false, noRebootMessage = false;
    std::vector<SC_ACTION> actions;
} seenFailureActions;

// Stands in for the control manager's call: Wine would accept the actions and store nothing.
BOOL WINAPI RecordFailureActions(SC_HANDLE service, DWORD level, LPVOID info) {
    FailureActionsCall& seen = seenFailureActions;
    ++seen.calls;
    seen.level = level;
    SERVICE_STATUS status{};
    // The service type read from the handle shows the handle belongs to a registered service.
    if (::QueryServiceStatus(service, &status)) seen.serviceType = status.dwServiceType;
    const auto* actions = static_cast<const SERVICE_FAILURE_ACTIONSA*>(info);
    seen.resetPeriod = actions->dwResetPeriod;
    seen.noCommand = actions->lpCommand == nullptr;
    seen.noRebootMessage = actions->lpRebootMsg == nullptr;
    // The actions are copied out so the checks never read through the caller's pointer after the
    // call.
    seen.actions.assign(actions->lpsaActions, actions->lpsaActions + actions->cActions);
    // Returning success lets SetRestartOnFailure report 1 for the named service.
    return TRUE;
}

}  // namespace

// What reaches the control manager: three immediate restarts for the named service,
// never reset, no command, no reboot message; nothing for a service that is not there.
TEST(ServiceCtrl, RestartOnFailureHandsThreeImmediateRestartsToTheManager) {
    InstallWatchdog();
    // Clears the record so that only this test's calls are counted.
    seenFailureActions = FailureActionsCall{};
    // The recorder replaces the real call only for the two calls below, and is restored before any
    // ASSERT can leave the test early.
    CServiceCtrl::changeServiceConfig2 = &RecordFailureActions;
    CServiceCtrl control;
    const int named = control.SetRestartOnFailure("ormvexd");
    const int missing = control.SetRestartOnFailure("ormvex_missing");
    CServiceCtrl::changeServiceConfig2 = &::ChangeServiceConfig2A;
    EXPECT_EQ(named, 1);
    EXPECT_EQ(missing, 0);
    const FailureActionsCall& seen = seenFailureActions;
    // One call in all: the missing service gives 0 without reaching the manager's call.
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.level, static_cast<DWORD>(SERVICE_CONFIG_FAILURE_ACTIONS));
    EXPECT_EQ(seen.serviceType & SERVICE_WIN32_OWN_PROCESS, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS))
        << "the handle is not the registered service's";
    EXPECT_EQ(seen.resetPeriod, 0u);
    EXPECT_TRUE(seen.noCommand);
    EXPECT_TRUE(seen.noRebootMessage);
    ASSERT_EQ(seen.actions.size(), 3u);
    for (const SC_ACTION& action : seen.actions) {
        EXPECT_EQ(action.Type, SC_ACTION_RESTART);
        EXPECT_EQ(action.Delay, 0u);
    }
    // The real call still answers for the real service.
    EXPECT_EQ(control.SetRestartOnFailure("ormvexd"), 1);
}

namespace {

// One call of the shell's run, as it would reach Windows.
using testing_support::RecordShellRun;
using testing_support::seenShellRuns;
using testing_support::ShellRun;

}  // namespace

// The start form's "/i" run of the service program: verb "open", the program itself,
// "/i", an empty working folder, the window hidden; nothing for a folder, a missing
// file or a start without it.
TEST(ServiceCtrl, RegisterRunReachesTheShellHidden) {
    const std::string program = InstallProgram("ormvexd.exe");
    struct Case {
        const char* name;
        std::string installerPath;
        bool runFirst;
        bool runs;
    } cases[] = {
        {"a folder", std::string(kInstallFolder), true, false},
        {"a missing file", std::string(kInstallFolder) + "missing.exe", true, false},
        {"not asked for", program, false, false},
        {"the program", program, true, true},
    };
    CServiceCtrl control;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty record, so a run left by an earlier case cannot be
        // counted again.
        seenShellRuns.clear();
        // The shell call is replaced only around this one start and restored before the ASSERT
        // below could end the test.
        CServiceCtrl::shellExecute = &RecordShellRun;
        control.StartOrStop(kWatchdogServiceName, true, c.installerPath, c.runFirst);
        CServiceCtrl::shellExecute = &::ShellExecuteA;
        // A folder, a missing file and a start without run-first all stop before the shell is
        // called.
        if (!c.runs) {
            EXPECT_TRUE(seenShellRuns.empty());
            continue;
        }
        ASSERT_EQ(seenShellRuns.size(), 1u);
        const ShellRun& run = seenShellRuns[0];
        EXPECT_TRUE(run.noWindow);
        EXPECT_EQ(run.verb, "open");
        EXPECT_EQ(run.file, program);
        EXPECT_EQ(run.parameters, "/i");
        // The working folder is passed as an empty string, not as a null pointer.
        EXPECT_FALSE(run.directoryNull);
        EXPECT_EQ(run.directory, "");
        EXPECT_EQ(run.show, SW_HIDE);
    }
    // The call went on to the shell: the program registered its service, which started.
    EXPECT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    // The short stop form on the service just started also gives kStopped.
    EXPECT_EQ(control.Stop(kWatchdogServiceName), CServiceCtrl::kStopped);
}
