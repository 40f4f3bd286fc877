// ormvexd.exe run from a console: the switches, what they register, and the run
// without a switch, compared byte for byte (GBK under code page 936).
#include <gtest/gtest.h>

#include "service/service_test_support.h"
#include "support/test_support.h"
#include "foundation/product.h"
#include "foundation/text.h"

using namespace service_testing;

namespace {

// First line of every run's output, held as the GBK bytes the console program writes under code
// page 936, with the CRLF; outputs are compared byte for byte, so the encoding and line end both
// matter.
const std::string kBanner = ToGbk(L"Orm·防入侵系统守护程序") + "\r\n";
// Last line of every run's output, after any switch's lines.
const std::string kFinished = ToGbk(L"执行完毕") + "\r\n";
const char kServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\ormvexd";
// The service key holds the Description value; this event-source key holds the message file and
// types, and it outlives removal.
const char kEventSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\ormvexd";

// One console run: the switch text and the exact bytes expected between banner and closing line.
struct SwitchCase {
    const char* arguments;
    std::string lines;  // between the banner and "执行完毕"
};

}  // namespace

TEST(CommandLine, SwitchesInAnyFormAndCasePrintTheirLines) {
    const std::string program = InstallProgram("ormvexd.exe");
    // The cases run in order on one registration, so each expects what the one before left: "/I"
    // installs, so "-i" finds it already installed and "/V" reports it installed; "/u" removes it,
    // so "-u" finds nothing. The dash or slash form and either case are accepted, and words after
    // the switch are ignored.
    const SwitchCase cases[] = {
        {"-v", "ormvexd Version 1.0\r\nThe service is not installed\r\n"},
        {"-U", "ormvexd is not installed\r\n"},
        {"/I", "ormvexd installed\r\n"},
        {"-i", "ormvexd is already installed\r\n"},
        {"/V", "ormvexd Version 1.0\r\nThe service is currently installed\r\n"},
        {"/u", "ormvexd removed. (You must delete the file (" + program + ") yourself.)\r\n"},
        {"-u", "ormvexd is not installed\r\n"},
        {"-I extra words", "ormvexd installed\r\n"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        RunResult run = RunCaptured(program + " " + c.arguments);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.output, kBanner + c.lines + kFinished);
        // Exit code 0 even when the switch reports that nothing is installed.
        EXPECT_EQ(run.exitCode, 0u);
    }
}

TEST(CommandLine, WithoutSwitchOrWithUnknownOnePrintsBannerAndFinishes) {
    const std::string program = InstallProgram("ormvexd.exe");
    // Arguments carry their own leading blank; the empty one gives a run with no arguments at all.
    for (const char* arguments : {"", " -x", " run"}) {
        SCOPED_TRACE(arguments);
        RunResult run = RunCaptured(program + arguments);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.output, kBanner + kFinished);
        EXPECT_EQ(run.exitCode, 0u);
    }
    // A state of 0 stands for a service that is not registered, as also checked after removal
    // below.
    EXPECT_EQ(ServiceState(kWatchdogServiceName), 0u) << "nothing registered";
}

TEST(CommandLine, InstallRegistersServiceDescriptionAndEventSource) {
    const std::string program = InstallProgram("ormvexd.exe");
    // Only the start is checked here; the control manager and registry show what the install did.
    ASSERT_TRUE(RunCaptured(program + " -i").started);

    ServiceConfig config;
    ASSERT_TRUE(ReadServiceConfig(kWatchdogServiceName, config));
    EXPECT_EQ(config.imagePath, program);
    EXPECT_EQ(config.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(config.errorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
    // Masked, so other type bits may be set; only the own-process bit is required.
    EXPECT_EQ(config.serviceType & SERVICE_WIN32_OWN_PROCESS, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(ServiceState(kWatchdogServiceName), static_cast<DWORD>(SERVICE_STOPPED)) << "registered, not started";

    const std::optional<RegistryValue> description = ReadRegistryValue(kServiceKey, "Description");
    ASSERT_TRUE(description);
    EXPECT_EQ(description->type, static_cast<DWORD>(REG_SZ));
    // The registry data includes the terminating NUL, hence the appended '\0'; the text is
    // expected as GBK bytes.
    EXPECT_EQ(description->data, ToGbk(L"Orm·防入侵集群系统守护进程服务，停止后可能导致系统部分功能异常") + '\0');
    const std::optional<RegistryValue> messageFile = ReadRegistryValue(kEventSourceKey, "EventMessageFile");
    ASSERT_TRUE(messageFile);
    EXPECT_EQ(messageFile->type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(messageFile->data, program + '\0');
    EXPECT_EQ(ReadRegistryNumber(kEventSourceKey, "TypesSupported"), 7u);

    // Removal leaves the event source in place.
    ASSERT_TRUE(RunCaptured(program + " -u").started);
    // After removal the service no longer exists, while the event source key stays.
    EXPECT_EQ(ServiceState(kWatchdogServiceName), 0u);
    EXPECT_TRUE(ReadRegistryValue(kEventSourceKey, "EventMessageFile"));
}

// The control manager would split an unquoted path at its first blank and might run
// "C:\Orm.exe" instead; the event source keeps the plain file path.
TEST(CommandLine, InstallFromFolderWithBlankQuotesTheImagePath) {
    const std::string folder = "C:\\Orm Vex Folder\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = folder + "ormvexd.exe";
    ASSERT_TRUE(::CopyFileA(InstallProgram("ormvexd.exe").c_str(), program.c_str(), FALSE));
    // Quoted so the console itself does not split the path at its blank.
    RunResult run = RunCaptured("\"" + program + "\" -i");
    EXPECT_EQ(run.output, kBanner + "ormvexd installed\r\n" + kFinished);
    ServiceConfig config;
    ASSERT_TRUE(ReadServiceConfig(kWatchdogServiceName, config));
    // Only the image path is quoted; the message file below is the plain path.
    EXPECT_EQ(config.imagePath, "\"" + program + "\"");
    const std::optional<RegistryValue> messageFile = ReadRegistryValue(kEventSourceKey, "EventMessageFile");
    ASSERT_TRUE(messageFile);
    EXPECT_EQ(messageFile->data, program + '\0');
    // And the control manager starts it from there.
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    EXPECT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    ControlServiceNamed(kWatchdogServiceName, SERVICE_CONTROL_STOP);
    EXPECT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_STOPPED));
}

TEST(CommandLine, RemoveWhileRunningTellsToDeleteTheFileAndServiceRunsOnUntilStopped) {
    const std::string program = InstallProgram("ormvexd.exe");
    // Its result is not checked; the start that follows fails if the install did not happen.
    RunCaptured(program + " -i");
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    RunResult run = RunCaptured(program + " -u");
    EXPECT_EQ(run.output,
              kBanner + "ormvexd removed. (You must delete the file (" + program + ") yourself.)\r\n" + kFinished);
    // Removal does not stop a running service: it keeps running and the registration goes only
    // after the stop.
    EXPECT_EQ(ServiceState(kWatchdogServiceName), static_cast<DWORD>(SERVICE_RUNNING));
    ASSERT_TRUE(ControlServiceNamed(kWatchdogServiceName, SERVICE_CONTROL_STOP));
    // First wait until it leaves running, then until it is unregistered, each for at most ten
    // seconds.
    EXPECT_TRUE(testing_support::WaitFor([] { return ServiceState(kWatchdogServiceName) != SERVICE_RUNNING; },
                                         std::chrono::milliseconds(10000)));
    EXPECT_TRUE(testing_support::WaitFor([] { return ServiceState(kWatchdogServiceName) == 0; },
                                         std::chrono::milliseconds(10000)))
        << "gone once stopped";
}
