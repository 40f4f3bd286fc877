// The real OrmVexInstall.exe with payloads that cannot be installed whole, carried in
// its own "ZIP" 130 resource: a damaged engine in an unattended upgrade, a payload
// larger than a small volume, and failed new installations that a second run
// completes as new installations. One fresh prefix per case; drive S: is a real
// 32 MiB volume.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "channel/standin_engine.h"
#include "foundation/files.h"
#include "foundation/hardware.h"
#include "foundation/product.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/payload_archive.h"
#include "installer/payload_placement.h"
#include "installer/run_failure.h"
#include "payload_carrier.h"
#include "setup_driver.h"
#include "support/registry_values.h"
#include "support/test_support.h"

using namespace setup_testing;
using payload_testing::FileHolder;
using testing_support::FileExists;
using testing_support::Fixture;
using testing_support::ReadFileText;
using testing_support::WaitFor;

namespace {

constexpr auto kRunLimit = 120s;
constexpr char kEntry[] = "keep1234";

std::string Hostile(const std::string& name) { return Fixture("hostile\\" + name); }

bool BothServicesRunning() {
    return ServiceState(kEngineServiceName) == SERVICE_RUNNING && ServiceState(kWatchdogServiceName) == SERVICE_RUNNING;
}

std::optional<std::string> UninstallValue(const char* value) {
    return testing_support::ReadRegistryText(Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName, value,
                                             testing_support::kRegistryView64);
}

// The engine stand-in running as an installed product with its entry path, and the
// installation record that makes the next run an upgrade of it.
void InstallEngineWithRecord(testing_support::StandinEngine& engine) {
    ASSERT_TRUE(engine.Start());
    const std::string folder = engine.Folder();
    ASSERT_EQ(testing_support::RunProgram(engine.Program() + " install " + kEntry, 20s), 0);
    ASSERT_TRUE(WaitFor([&] { return FileExists(folder + "config\\cache.ini"); }, 10s));
    WriteRecord(folder);
}

TEST(DamagedPayloadUpgrade, OldEngineStaysAndRunsAndTheLogSaysWhy) {
    testing_support::StandinEngine engine;
    ASSERT_NO_FATAL_FAILURE(InstallEngineWithRecord(engine));
    const std::string folder = engine.Folder();
    const std::string oldEngine = ReadFileText(folder + "ormvex.exe");

    SetupRun run("update", Hostile("payload_deflated_crc.zip"));
    ASSERT_TRUE(run.WaitExit(kRunLimit)) << UpdateLog(folder);
    EXPECT_EQ(run.ExitCode(), static_cast<DWORD>(ExitCodeOf(RunFailure::DamagedPayload)));

    const std::string log = UpdateLog(folder);
    EXPECT_NE(log.find(ToGbk(L"安装包文件无效：ormvex.exe（")), std::string::npos) << log;
    EXPECT_NE(log.find(ToGbk(L"文件缺失，无法升级！")), std::string::npos) << log;
    EXPECT_EQ(log.find(ToGbk(L"升级完成！")), std::string::npos) << log;
    EXPECT_EQ(ReadFileText(folder + "ormvex.exe"), oldEngine) << "nothing damaged is placed";
    EXPECT_EQ(ServiceState(kEngineServiceName), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(EngineLocalUrl(folder), std::string("http://localhost:6689/") + kEntry);
}

// The watchdog is stopped before the engine, so that it cannot start the engine
// again while its program is replaced.
TEST(UpgradeOrder, WatchdogStopsBeforeTheEngine) {
    testing_support::StandinEngine engine;
    ASSERT_NO_FATAL_FAILURE(InstallEngineWithRecord(engine));
    const std::string folder = engine.Folder();
    {
        SetupRun first("update");  // registers and starts the watchdog beside the engine
        ASSERT_TRUE(first.WaitExit(kRunLimit)) << UpdateLog(folder);
    }
    ASSERT_TRUE(WaitFor(BothServicesRunning, 30s));

    using Clock = std::chrono::steady_clock;
    std::atomic<bool> done{false};
    Clock::time_point watchdogStopped{}, engineStopped{};
    std::thread watcher([&] {
        while (!done) {
            const Clock::time_point now = Clock::now();
            if (watchdogStopped == Clock::time_point{} && ServiceState(kWatchdogServiceName) == SERVICE_STOPPED)
                watchdogStopped = now;
            if (engineStopped == Clock::time_point{} && ServiceState(kEngineServiceName) == SERVICE_STOPPED)
                engineStopped = now;
        }
    });
    SetupRun second("update");
    const bool ended = second.WaitExit(kRunLimit);
    done = true;
    watcher.join();
    ASSERT_TRUE(ended) << UpdateLog(folder);
    EXPECT_EQ(second.ExitCode(), 0u) << "an unattended upgrade that succeeded";
    ASSERT_NE(watchdogStopped, Clock::time_point{}) << "the watchdog was never seen stopped";
    ASSERT_NE(engineStopped, Clock::time_point{}) << "the engine was never seen stopped";
    EXPECT_LE(watchdogStopped, engineStopped);
    EXPECT_TRUE(WaitFor(BothServicesRunning, 30s));
}

// S: is a real small volume; its free space is what the refusal is measured against.
std::uint64_t FreeBytes(const char* root) {
    ULARGE_INTEGER available{};
    return ::GetDiskFreeSpaceExA(root, &available, nullptr, nullptr) ? available.QuadPart : 0;
}

TEST(SmallVolume, PayloadLargerThanTheFreeSpaceIsRefusedBeforeWriting) {
    const std::uint64_t freeBefore = FreeBytes("S:\\");
    ASSERT_GT(freeBefore, 0u) << "the scene has no drive S:";
    ASSERT_LT(freeBefore, 40ull * 1024 * 1024) << "drive S: is not the small volume";
    const std::string d = "S:\\ormvex1234\\";
    ASSERT_TRUE(CreateFolderPath(d + "log\\"));
    testing_support::ScratchFolder carrierFolder;
    struct Case {
        const char* payload;
        PlacementResult result;
    } cases[] = {
        {"payload_too_large.zip", PlacementResult::Failed},
        {"payload_good.zip", PlacementResult::Placed},  // the volume itself takes a product that fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        payload_testing::PayloadCarrier carrier(carrierFolder.Path(), Hostile(c.payload));
        ASSERT_NE(carrier.Module(), nullptr);
        ::DeleteFileA((d + "log\\update.log").c_str());
        PlacementRequest request;
        request.installDir = d;
        request.unattended = true;
        request.updateLog = d + "log\\update.log";
        request.payloadModule = carrier.Module();
        std::string reason;
        request.failureReason = &reason;
        EXPECT_EQ(UnpackAndPlacePayload(request), c.result);
        const std::string log = ReadFileText(d + "log\\update.log");
        if (c.result == PlacementResult::Failed) {
            EXPECT_NE(log.find("\t" + ToGbk(L"磁盘空间不足：安装需要")), std::string::npos) << log;
            EXPECT_NE(log.find("\t" + ToGbk(L"释放资源文件失败！") + "\r\n"), std::string::npos) << log;
            EXPECT_EQ(reason.rfind(ToGbk(L"磁盘空间不足："), 0), 0u) << reason;
            EXPECT_FALSE(FileExists(d + "data\\blob.bin"));
            // Nothing but the emptied staging folder and the log took space.
            EXPECT_GT(FreeBytes("S:\\") + 1024 * 1024, freeBefore);
        } else {
            EXPECT_TRUE(FileExists(d + "ormvex.exe"));
            EXPECT_EQ(log, "");
        }
    }
}

// Starts a new installation into the folder once the setup window is there.
void StartNewInstallation(SetupRun& run, const std::wstring& path) {
    HWND dialog = run.WaitSetupWindow(30s);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(setup_testing::StartNewInstallation(run, dialog, path));
}

struct FailedFirstRun {
    const char* name;
    const char* payload;           // the first run's payload; empty: the build's own
    bool holdUpdater;              // another program holds an update.exe left in the folder
    const wchar_t* reasonStart;    // what the error box says after "执行失败："
};

void PrintTo(const FailedFirstRun& c, std::ostream* os) { *os << c.name; }

class FailedNewInstallation : public ::testing::TestWithParam<FailedFirstRun> {};

TEST_P(FailedNewInstallation, NamesTheReasonAndASecondRunCompletesANewInstallation) {
    const FailedFirstRun& c = GetParam();
    const std::string folder = "C:\\ormvexretry\\";
    const std::wstring typed = L"C:\\ormvexretry\\";
    ASSERT_TRUE(CreateFolderPath(folder));
    {
        std::unique_ptr<FileHolder> holder;
        if (c.holdUpdater) {
            ASSERT_TRUE(testing_support::WriteFileBytes(folder + "update.exe", "an updater in use"));
            holder = std::make_unique<FileHolder>(folder + "update.exe");
            ASSERT_TRUE(holder->Held()) << holder->Why();
        }
        std::unique_ptr<SetupRun> first =
            *c.payload ? std::make_unique<SetupRun>("", Hostile(c.payload)) : std::make_unique<SetupRun>();
        ASSERT_NO_FATAL_FAILURE(StartNewInstallation(*first, typed));
        MessageBoxSeen error = first->WaitMessageBox(kRunLimit);
        ASSERT_NE(error.window, nullptr) << UpdateLog(folder);
        EXPECT_EQ(error.title, L"提示");
        EXPECT_EQ(error.kindColour, testing_support::kKindRed) << "an error drawn with another kind's picture";
        EXPECT_EQ(error.text.rfind(std::wstring(L"执行失败：") + c.reasonStart, 0), 0u) << ToGbk(error.text);
        EXPECT_FALSE(error.cancelShown);
        HWND dialog = first->WaitSetupWindow(5s);
        EXPECT_EQ(ChildText(dialog, kStatusLine), L"执行失败！");
        ASSERT_TRUE(AnswerMessageBox(error, IDOK));
        PressButton(dialog, kCloseButton);
        ASSERT_TRUE(first->WaitExit(20s));
    }
    EXPECT_EQ(UninstallValue("DisplayName"), std::nullopt) << "the failed run made no uninstall entry";

    // The second run, with the build's own payload, into the same folder.
    SetupRun second;
    ASSERT_NO_FATAL_FAILURE(StartNewInstallation(second, typed));
    HWND success = second.WaitSuccessDialog(kRunLimit);
    ASSERT_NE(success, nullptr) << UpdateLog(folder);
    PressButton(success, kCloseButton);
    ASSERT_TRUE(second.WaitExit(20s));

    // A new installation: the engine was set up under a fresh entry path, the
    // uninstall entry and the links were made.
    std::string local;
    EXPECT_TRUE(WaitFor([&] { return !(local = EngineLocalUrl(folder)).empty(); }, 30s));
    EXPECT_TRUE(std::regex_match(local, std::regex(R"(http://localhost:6689/[0-9a-z]{8})"))) << local;
    EXPECT_EQ(UninstallValue("UninstallString"), folder + "OrmVexPanel.exe uninstall");
    EXPECT_TRUE(FileExists(CHardware().GetDesktopFolder() + ProductName() + ".lnk"));
    EXPECT_TRUE(FileExists(folder + "uninstall.lnk"));
    EXPECT_TRUE(WaitFor(BothServicesRunning, 30s));
    EXPECT_EQ(ReadRecord("apppath"), folder);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailedNewInstallation,
    ::testing::Values(FailedFirstRun{"DamagedEngine", "payload_stored_crc.zip", false, L"安装包文件无效：ormvex.exe（"},
                      FailedFirstRun{"UpdaterHeldOpen", "", true, L"Copy失败：C:\\ormvexretry\\update.exe："}),
    [](const ::testing::TestParamInfo<FailedFirstRun>& info) { return std::string(info.param.name); });

}  // namespace
