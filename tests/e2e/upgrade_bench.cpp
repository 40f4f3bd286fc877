// Unattended upgrades with a 200 MB payload over a running product: the time from
// the installer's start to its end, less the waits that the upgrade's steps
// prescribe. Prints one line for the bench command; fails when an upgrade does or its
// median is beyond the bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/product.h"
#include "foundation/text.h"
#include "installer/setup_driver.h"
#include "lifecycle_driver.h"
#include "service/service_test_support.h"
#include "support/test_support.h"

using namespace lifecycle_testing;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
// The target on a 2-core machine: at most this much beyond the prescribed waits.
constexpr double kUpgradeBoundSeconds = 3.0;
const char kFolder[] = "C:\\ormvexbench\\";
constexpr auto kUpgradeLimit = 600s;
// Prescribed waits of an unattended upgrade: around the unpacking 300 + 300, after
// emptying the web folder 100, after the two tree copies 300 each, before the batch
// 200, the batch's own 100 and 200, before and between the service starts 100 + 100,
// before the staging folder goes 300; then 1000 after the services registered and
// 200 before they start. (The dialog notices the end at its next 500 ms tick.)
constexpr double kPrescribedWaitsSeconds =
    0.3 + 0.3 + 0.1 + 0.3 + 0.3 + 0.2 + 0.1 + 0.2 + 0.1 + 0.1 + 0.3 + 1.0 + 0.2;

size_t Finished(const std::string& log) {
    const std::string line = ToGbk(L"升级完成！");
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

bool BothRunning() {
    return service_testing::ServiceState(kEngineServiceName) == SERVICE_RUNNING &&
           service_testing::ServiceState(kWatchdogServiceName) == SERVICE_RUNNING;
}

}  // namespace

TEST(UpgradeBench, UnattendedUpgradeOf200MB) {
    const std::string log = std::string(kFolder) + "log\\update.log";
    // A running product: a recorded installation upgraded once by the ordinary installer.
    setup_testing::PrepareInstallation(kFolder, "1.1.0");
    setup_testing::WriteRecord(kFolder);
    ASSERT_TRUE(RunUnattendedUpgrade(testing_support::TestProgramFolder() + "OrmVexInstall.exe", kUpgradeLimit));
    ASSERT_EQ(Finished(testing_support::ReadFileText(log)), 1u) << testing_support::ReadFileText(log);
    ASSERT_TRUE(testing_support::WaitFor(BothRunning, 30s));

    const std::string installer = "C:\\setup_large\\OrmVexInstall.exe";
    const std::string payload = testing_support::Fixture("payload_200mb.zip");
    ASSERT_TRUE(MakeInstallerWithPayload(payload, installer));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExA(payload.c_str(), GetFileExInfoStandard, &data);
    const double megabytes = (static_cast<double>(data.nFileSizeLow) + 4294967296.0 * data.nFileSizeHigh) / 1048576.0;

    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        ASSERT_TRUE(RunUnattendedUpgrade(installer, kUpgradeLimit));
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count() - kPrescribedWaitsSeconds);
        ASSERT_EQ(Finished(testing_support::ReadFileText(log)), static_cast<size_t>(run + 2));
        ASSERT_TRUE(testing_support::WaitFor(BothRunning, 30s));
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("upgrade bench: unattended upgrade with a %.0f MB payload, %d runs, less %.1f s of prescribed "
                "waits: median %.2f s, best %.2f s, worst %.2f s\n",
                megabytes, kRuns, kPrescribedWaitsSeconds, seconds[kRuns / 2], seconds.front(), seconds.back());
    std::printf("BENCH upgrade_s median=%.2f min=%.2f max=%.2f\n", seconds[kRuns / 2], seconds.front(),
                seconds.back());
    EXPECT_LE(seconds[kRuns / 2], kUpgradeBoundSeconds);
}
