// The upgrade's stop of the services when one of them never reaches the stopped
// state: the placement goes on after the bounded wait, and its log names the service
// that still runs.
#include <gtest/gtest.h>

#include "foundation/product.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/payload_placement.h"
#include "service/service_test_support.h"
#include "support/payload_resource.h"
#include "support/test_support.h"

using namespace service_testing;
using testing_support::ReadFileText;

namespace {

// Wine keeps reporting a service as running after its process was killed: exactly a
// service that never reaches the stopped state. False when this one noticed the death.
bool MakeServiceThatNeverStops(const std::string& name) {
    const SERVICE_STATUS_PROCESS status = ServiceProcessStatus(name);
    UniqueHandleKernel process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, status.dwProcessId));
    if (!process || !::TerminateProcess(process.get(), 9)) return false;
    ::WaitForSingleObject(process.get(), 5000);
    return ServiceState(name) == SERVICE_RUNNING;
}

}  // namespace

TEST(UpgradeStop, ServiceThatDoesNotStopInTimeIsNamedInTheUpdateLogAndTheUpgradeGoesOn) {
    RunCaptured(InstallProgram("ormvexd.exe") + " -i");
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    if (!MakeServiceThatNeverStops("ormvexd")) GTEST_SKIP() << "this control manager noticed the death";

    testing_support::ScratchFolder scratch;
    const std::string d = scratch / "installed\\";
    for (const std::string& folder : {d, d + "config\\", d + "log\\"}) ::CreateDirectoryA(folder.c_str(), nullptr);
    const testing_support::PayloadCarrier carrier(scratch.Path(), testing_support::Fixture("payload_full.zip"));
    ASSERT_NE(carrier.Module(), nullptr);
    PlacementRequest request;
    request.installDir = d;
    request.unattended = true;
    request.updateLog = d + "log\\update.log";
    request.payloadModule = carrier.Module();

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(UnpackAndPlacePayload(request), PlacementResult::Placed);
    EXPECT_GE(std::chrono::steady_clock::now() - started, CServiceCtrl::kStopWaitLimit) << "the wait ran out";

    const std::string log = ReadFileText(request.updateLog);
    const std::string line = ToGbk(L"停止服务超时，服务仍在运行：");
    EXPECT_NE(log.find("\t" + line + "ormvexd\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(line + "ormvex\r\n"), std::string::npos) << "ormvex does not exist and is not named";
    EXPECT_EQ(ReadFileText(d + "ormvexd.exe"), "new watchdog") << "the upgrade went on";
}
