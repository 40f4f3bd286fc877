// The silent installation ("install <folder>") run in this process against the real
// service control manager, registry, shell links and file system of a fresh prefix,
// with a product payload of real programs: what it installs, what it refuses without
// changing anything, and the kind of failure each failed run reports.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files.h"
#include "foundation/hardware.h"
#include "foundation/product.h"
#include "foundation/scramble.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/bounded_call.h"
#include "installer/folder_permissions.h"
#include "installer/install_mode.h"
#include "installer/install_run_lock.h"
#include "installer/silent_install.h"
#include "support/payload_resource.h"
#include "support/registry_values.h"
#include "support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::Fixture;
using testing_support::ReadFileText;
using testing_support::ReadRegistryText;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

// The update log sits under "log\\" inside the install folder; tests pass the folder with its
// trailing backslash.
std::string UpdateLog(const std::string& folder) { return ReadFileText(folder + "log\\update.log"); }
std::string MachineLog() { return ReadFileText(SilentMachineLogPath()); }
// The uninstall key is the unscrambled parent key with the engine service name appended, read in
// the 64-bit view. value_or("") makes a missing value compare as an empty string.
std::string UninstallValue(const char* name) {
    return ReadRegistryText(Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName, name,
                            testing_support::kRegistryView64)
        .value_or("");
}
// Polls for up to 20 s; only a result of 1 from IsServiceRunning counts as running.
bool Running(const char* service) {
    return WaitFor([service] { return CServiceCtrl().IsServiceRunning(service) == 1; }, std::chrono::seconds(20));
}
// Lists the folder's names so a refused run can be checked to leave the folder exactly as before.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    ListFolderNames("", names, folder);
    return names;
}

// The folders whose permission list was written; Wine ignores the write itself.
std::vector<std::string> g_permissionWrites;
// Installed through setNamedSecurityInfo in SetUp, with the same signature as
// SetNamedSecurityInfoA. It records the path first, then forwards every argument unchanged and
// returns the system result.
DWORD WINAPI RecordPermissionWrite(LPSTR path, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner,
                                   PSID group, PACL acl, PACL audit) {
    g_permissionWrites.push_back(path);
    return ::SetNamedSecurityInfoA(path, type, what, owner, group, acl, audit);
}

// Each test loads install_carrier.exe as a data-only module to serve as the default payload, and
// routes permission writes through the recorder. Run then drives CSilentInstall in this process.
class SilentInstall : public ::testing::Test {
protected:
    void SetUp() override {
        carrier_.reset(::LoadLibraryExA((testing_support::TestProgramFolder() + "install_carrier.exe").c_str(),
                                        nullptr, LOAD_LIBRARY_AS_DATAFILE));
        // An ASSERT in SetUp ends the test before any run without a payload can start.
        ASSERT_TRUE(carrier_);
        g_permissionWrites.clear();
        setNamedSecurityInfo = &RecordPermissionWrite;
    }
    // Restores the system function so code after this fixture writes permissions directly again.
    void TearDown() override { setNamedSecurityInfo = &::SetNamedSecurityInfoA; }

    // Builds the command line the program would receive and parses it like the real start does.
    // For example, Run("C:\\ormvexbare", nullptr, false) parses "OrmVexInstall.exe install
    // C:\\ormvexbare nodesktop". The payload and engine limit are then set after parsing, and the
    // reason is kept in reason_ for failure messages.
    RunFailure Run(const std::string& folder, HMODULE payload = nullptr, bool desktopLink = true) {
        SilentRequest request = ParseSilentCommandLine(
            GbkToWide("OrmVexInstall.exe install " + folder + (desktopLink ? "" : " nodesktop")).c_str());
        request.payloadModule = payload ? payload : carrier_.get();
        request.engineSetupLimitMs = engineSetupLimitMs_;
        CSilentInstall install(request);
        const RunFailure failure = install.Run();
        reason_ = install.Reason();
        return failure;
    }

    UniqueModule carrier_;
    // FailedRunsReportTheirKind lowers this to 3000 ms so its hanging-engine case ends quickly.
    DWORD engineSetupLimitMs_ = kEngineSetupLimitMs;
    std::string reason_;
};

// A quoted program path with a space and an upper-case word are accepted, and the folder is kept
// as typed, with or without a trailing backslash. A missing folder or an unknown option still sets
// asked but carries a refusal. Any other first word leaves asked false and unrefused.
TEST(SilentCommandLine, ReadsTheWordTheFolderAndTheOption) {
    struct Case {
        const wchar_t* line;
        bool asked;
        const wchar_t* folder;
        bool desktopLink;
        bool refused;
    } cases[] = {
        {L"OrmVexInstall.exe install D:\\ormvex1\\", true, L"D:\\ormvex1\\", true, false},
        {L"\"C:\\setup files\\OrmVexInstall.exe\" INSTALL D:\\ormvex1 nodesktop", true, L"D:\\ormvex1", false, false},
        {L"OrmVexInstall.exe install", true, L"", true, true},
        {L"OrmVexInstall.exe install D:\\ormvex1 /quiet", true, L"D:\\ormvex1", true, true},
        {L"OrmVexInstall.exe update", false, L"", true, false},
        {L"OrmVexInstall.exe", false, L"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringUtil().WideToMulti(c.line));
        const SilentRequest request = ParseSilentCommandLine(c.line);
        EXPECT_EQ(request.asked, c.asked);
        EXPECT_EQ(request.folder, c.folder);
        EXPECT_EQ(request.desktopLink, c.desktopLink);
        EXPECT_EQ(!request.commandLineRefusal.empty(), c.refused) << request.commandLineRefusal;
    }
}

// Each code is compared with every earlier one: the seven kinds give 21 pairwise checks, plus
// seven against zero.
TEST(SilentExitCodes, OneDistinctCodePerKindAndZeroForSuccess) {
    EXPECT_EQ(ExitCodeOf(RunFailure::None), 0);
    EXPECT_EQ(ExitCodeOf(RunFailure::Interrupted), IDCANCEL) << "the code the window's interrupt always gave";
    const RunFailure kinds[] = {RunFailure::InputRefused,   RunFailure::Interrupted, RunFailure::NewerVersion,
                                RunFailure::NoSpace,        RunFailure::DamagedPayload, RunFailure::StepFailed,
                                RunFailure::AnotherRun};
    std::vector<int> codes;
    for (RunFailure kind : kinds) {
        EXPECT_NE(ExitCodeOf(kind), 0);
        for (int code : codes) EXPECT_NE(ExitCodeOf(kind), code);
        codes.push_back(ExitCodeOf(kind));
    }
}

// The public-address lookup: an answer within the limit counts; a server that never
// answers holds the run up only until the limit.
TEST(BoundedCall, AnAnswerWithinTheLimitCountsALateOneIsDropped) {
    EXPECT_EQ(WithinLimit([] { return std::string("203.0.113.7"); }, 5000), "203.0.113.7");
    // The late call sleeps 10 s against a 500 ms limit. Finishing in under 5 s shows WithinLimit
    // returns at the limit, with an empty string, instead of waiting for the call.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WithinLimit(
                  [] {
                      ::Sleep(10000);
                      return std::string("late");
                  },
                  500),
              "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(SilentInstall, NewInstallationIsFinishedAsThroughTheWindowAndUpgradedLater) {
    const std::string d = "C:\\ormvexquiet\\";
    ASSERT_EQ(Run("C:\\ormvexquiet"), RunFailure::None) << reason_ << UpdateLog(d);

    // Services, record, uninstall entry, autostart value, links, folder permissions.
    std::string account;
    // The expected image paths are lower-cased, so the service query is expected to return them in
    // lower case.
    EXPECT_EQ(CServiceCtrl().GetServiceImagePath("ormvex", account), LowerCopy(d + "ormvex.exe"));
    EXPECT_EQ(CServiceCtrl().GetServiceImagePath("ormvexd", account), LowerCopy(d + "ormvexd.exe"));
    EXPECT_TRUE(Running("ormvex"));
    EXPECT_TRUE(Running("ormvexd"));
    EXPECT_EQ(RecordedInstallFolder(), d);
    EXPECT_EQ(UninstallValue("UninstallString"), d + "OrmVexPanel.exe uninstall");
    // The autorun value is read in the registry view matching this process's bitness: 4-byte
    // pointers choose the 32-bit view.
    const REGSAM ownView = sizeof(void*) == 4 ? testing_support::kRegistryView32 : testing_support::kRegistryView64;
    EXPECT_EQ(ReadRegistryText(Unscrambled(scrambled::kRunKeyPath), kAutorunValueName, ownView),
              "\"" + d + "OrmVexPanel.exe\" -autorun");
    EXPECT_TRUE(FileExists(CHardware().GetDesktopFolder() + ProductName() + ".lnk"));
    EXPECT_TRUE(FileExists(d + "uninstall.lnk"));
    // ASSERT rather than EXPECT: the loop below would pass on an empty list.
    ASSERT_FALSE(g_permissionWrites.empty()) << "the new folder's permissions were never written";
    for (const std::string& written : g_permissionWrites) EXPECT_EQ(written, d);

    // The log holds what the success dialog would have shown, then the result line.
    const std::string log = UpdateLog(d);
    const size_t address = log.find(ToGbk(L"管理地址：http://localhost:6689/"));
    EXPECT_NE(address, std::string::npos) << log;
    EXPECT_GT(log.find(ToGbk(L"安装完成！")), address) << log;
    EXPECT_NE(MachineLog().find(ToGbk(L"静默安装完成：") + d), std::string::npos) << MachineLog();

    // The same command again upgrades in place and keeps the configuration.
    ASSERT_TRUE(WriteFileBytes(d + "config\\config.db", "the customer's data"));
    // The same folder with a trailing backslash is the same installation, so this run must take
    // the upgrade path.
    ASSERT_EQ(Run("C:\\ormvexquiet\\"), RunFailure::None) << reason_ << UpdateLog(d);
    EXPECT_EQ(ReadFileText(d + "config\\config.db"), "the customer's data");
    // Dropping the first run's length keeps only lines appended by the upgrade, so its messages
    // cannot be matched in the earlier install's text.
    const std::string upgradeLog = UpdateLog(d).substr(log.size());
    EXPECT_NE(upgradeLog.find(ToGbk(L"启动在线升级")), std::string::npos) << upgradeLog;
    EXPECT_NE(upgradeLog.find(ToGbk(L"升级完成！")), std::string::npos) << upgradeLog;
    EXPECT_TRUE(Running("ormvex"));
    EXPECT_TRUE(Running("ormvexd"));
}

TEST_F(SilentInstall, WithoutTheDesktopOptionNoLinksAreMade) {
    const std::string d = "C:\\ormvexbare\\";
    // The third argument false adds " nodesktop" to the command line.
    ASSERT_EQ(Run("C:\\ormvexbare", nullptr, false), RunFailure::None) << reason_ << UpdateLog(d);
    EXPECT_FALSE(FileExists(CHardware().GetDesktopFolder() + ProductName() + ".lnk"));
    EXPECT_FALSE(FileExists(d + "uninstall.lnk"));
    EXPECT_NE(UpdateLog(d).find(ToGbk(L"管理地址：http://localhost:6689/")), std::string::npos)
        << "the engine was asked for its address";
}

// What the window would ask about or refuse is refused, and nothing on the disk changes.
TEST_F(SilentInstall, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        const char* folder;       // as given on the command line
        const char* existing;     // a file put there first, or empty
        const char* content;
        RunFailure kind;
        const wchar_t* reasonStart;
    } cases[] = {
        {"OtherProductsFiles", "C:\\ormvexother\\", "C:\\ormvexother\\data.txt", "theirs", RunFailure::InputRefused,
         L"指定目录中已有其他文件"},
        {"SingleHostProduct", "C:\\ormvexsingle\\", "C:\\ormvexsingle\\ormips.exe", "MZ", RunFailure::InputRefused,
         L""},
        {"NewerVersionThere", "C:\\ormvexnewer\\", "C:\\ormvexnewer\\config\\cache.ini",
         "[ORMVEX]\r\ncurr_version=9.0.0\r\n", RunFailure::NewerVersion, L"当前系统已经安装过更新的版本"},
        {"InterpreterCharacters", "C:\\ormvex5&pwn", "", "", RunFailure::InputRefused, L"路径格式不正确"},
        {"DotDotSegment", "C:\\ormvexq\\..\\data", "", "", RunFailure::InputRefused, L"路径格式不正确"},
        {"UnknownOption", "C:\\ormvexopt /quiet", "", "", RunFailure::InputRefused, L"命令行参数无法识别"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty existing path means the case needs no file placed first.
        if (*c.existing) {
            std::string path = c.existing;
            // rfind('\\') + 1 keeps the trailing backslash: "C:\\ormvexother\\data.txt" creates
            // "C:\\ormvexother\\".
            ASSERT_TRUE(CreateFolderPath(path.substr(0, path.rfind('\\') + 1)));
            ASSERT_TRUE(WriteFileBytes(path, c.content));
        }
        const std::string folder = c.folder;
        const std::vector<std::string> before = Names(folder);
        const std::string machineLogBefore = MachineLog();
        EXPECT_EQ(Run(folder), c.kind);
        // rfind(x, 0) == 0 is a starts-with test. The empty reasonStart of SingleHostProduct
        // matches any reason, so only its kind is pinned.
        EXPECT_EQ(reason_.rfind(ToGbk(c.reasonStart), 0), 0u) << reason_;
        EXPECT_EQ(Names(folder), before);
        EXPECT_EQ(RecordedInstallFolder(), "");
        // One line, the reason's line break dropped.
        const std::string machineLine = MachineLog().substr(machineLogBefore.size());
        std::string oneLine = reason_;
        ReplaceAll("\r\n", oneLine, "");
        EXPECT_NE(machineLine.find(ToGbk(L"静默安装失败（退出码") + std::to_string(ExitCodeOf(c.kind)) + ToGbk(L"）：") +
                                   oneLine + "\r\n"),
                  std::string::npos)
            << machineLine;
    }
    // After every refusal the engine service must not be running; only a result of 0 counts.
    EXPECT_EQ(CServiceCtrl().IsServiceRunning("ormvex"), 0);
}

// A recorded installation fixes the folder: another one is refused, a newer version
// there is refused with the update log's line.
TEST_F(SilentInstall, RecordedInstallationFixesTheFolderAndItsVersionCounts) {
    const std::string recorded = "C:\\ormvexrec\\";
    ASSERT_TRUE(CreateFolderPath(recorded + "config\\"));
    ASSERT_TRUE(CreateFolderPath(recorded + "log\\"));
    // A fake engine file and a version file stand in for an earlier installation, which
    // WriteInstallRecord then records as the fixed folder.
    ASSERT_TRUE(WriteFileBytes(recorded + "ormvex.exe", "MZ old engine"));
    ASSERT_TRUE(WriteFileBytes(recorded + "config\\cache.ini", "[ORMVEX]\r\ncurr_version=1.2.0\r\n"));
    WriteInstallRecord(recorded);

    // Another folder is refused with the recorded folder named in the reason, and the refused
    // folder is never created.
    EXPECT_EQ(Run("C:\\ormvexelse\\"), RunFailure::InputRefused);
    EXPECT_NE(reason_.find(recorded), std::string::npos) << reason_;
    EXPECT_FALSE(testing_support::FolderExists("C:\\ormvexelse"));

    // A different letter case and no trailing backslash still match the recorded folder. The run
    // reaches the version check and leaves the old engine file untouched.
    EXPECT_EQ(Run("c:\\ORMVEXREC"), RunFailure::NewerVersion);
    const std::string log = UpdateLog(recorded);
    EXPECT_NE(log.find(ToGbk(L"当前系统已经安装过更新的版本：1.2.0，无法升级到更陈旧的版本。")), std::string::npos) << log;
    EXPECT_EQ(ReadFileText(recorded + "ormvex.exe"), "MZ old engine");
}

// Failures of the run itself, each with its own kind; none leaves a record.
TEST_F(SilentInstall, FailedRunsReportTheirKind) {
    struct Case {
        const char* name;
        const char* folder;
        const char* payload;  // a hostile fixture, or empty for the build's own
        bool holdTheMachineLock;
        RunFailure kind;
    } cases[] = {
        {"DamagedPayload", "C:\\ormvexdamaged\\", "payload_stored_crc.zip", false, RunFailure::DamagedPayload},
        {"NoSpace", "S:\\ormvexsmall\\", "payload_too_large.zip", false, RunFailure::NoSpace},
        {"EngineSetUpHangs", "C:\\ormvexhang\\", "payload_hanging_engine.zip", false, RunFailure::StepFailed},
        {"AnotherRunHoldsTheMachine", "C:\\ormvexsecond\\", "", true, RunFailure::AnotherRun},
    };
    // Lowered so the hanging-engine case ends after 3 s as StepFailed.
    engineSetupLimitMs_ = 3000;
    testing_support::ScratchFolder carrierFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<testing_support::PayloadCarrier> carrier;
        if (*c.payload) {
            // Each hostile payload is loaded from the shared scratch folder; cases with an empty
            // name use the fixture's own carrier.
            carrier = std::make_unique<testing_support::PayloadCarrier>(carrierFolder.Path(),
                                                                        Fixture(std::string("hostile\\") + c.payload));
            ASSERT_NE(carrier->Module(), nullptr);
        }
        // Manual-reset events: taken tells this thread the mutex is held, and release lets the
        // other thread give it up.
        UniqueHandleKernel release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        UniqueHandleKernel taken(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::thread other;
        if (c.holdTheMachineLock) {
            // The other thread creates the run mutex as its initial owner and holds it until
            // release is set. This makes the machine busy in the same way a second process would.
            other = std::thread([&] {
                UniqueHandleKernel mutex(::CreateMutexW(nullptr, TRUE, kInstallRunMutexName));
                ::SetEvent(taken.get());
                ::WaitForSingleObject(release.get(), INFINITE);
                ::ReleaseMutex(mutex.get());
            });
            // Run starts only once the mutex is held, so AnotherRun cannot depend on timing.
            ASSERT_EQ(::WaitForSingleObject(taken.get(), 10000), WAIT_OBJECT_0);
        }
        const RunFailure kind = Run(c.folder, carrier ? carrier->Module() : nullptr);
        // The thread is released and joined before any check. Destroying a joinable std::thread
        // terminates the program, and a held mutex would block later cases.
        if (other.joinable()) {
            ::SetEvent(release.get());
            other.join();
        }
        EXPECT_EQ(kind, c.kind) << reason_ << "\n" << UpdateLog(c.folder);
        EXPECT_FALSE(reason_.empty());
        EXPECT_EQ(RecordedInstallFolder(), "");
        EXPECT_NE(MachineLog().find(ToGbk(L"静默安装失败（退出码") + std::to_string(ExitCodeOf(c.kind))),
                  std::string::npos);
        // The hanging case leaves an engine process running; killing it keeps later cases and
        // tests independent.
        CHardware().KillProcessByName("ormvex.exe");
    }
}

}  // namespace
