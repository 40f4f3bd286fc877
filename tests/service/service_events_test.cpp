// ormvexd under the control manager: start, the counter control, an unknown control
// and a stop. Wine's ReportEvent stores nothing, so the event-log calls are read from
// ormvexd_probe.exe (the same service code with the two calls replaced by recorders
// that write down their arguments before making the real call).
#include <gtest/gtest.h>

#include <optional>

#include "foundation/product.h"
#include "service/service_test_support.h"
#include "support/test_support.h"

using namespace service_testing;
using testing_support::ReadFileText;
using testing_support::WaitFor;

namespace {

const char kParametersKey[] = "SYSTEM\\CurrentControlSet\\Services\\ormvexd\\Parameters";
const char kStatusKey[] = "SYSTEM\\CurrentControlSet\\Services\\ormvexd\\Status";
constexpr auto kEventDeadline = std::chrono::milliseconds(5000);

std::string EventsText() { return ReadFileText(std::string(kInstallFolder) + "events.txt"); }

bool HasEvent(const std::string& line) { return EventsText().find(line + "\r\n") != std::string::npos; }

// The event source of the service's own name on this machine, registered on the
// thread that runs before any other exists.
const std::string kRegistered = "RegisterEventSource server=- source=ormvexd main-thread=1";

// A record through the registered source: category 0, no user, no data, and the
// insertion string when there is one.
std::string Record(WORD type, DWORD id, const std::string& insertion = std::string()) {
    return "ReportEvent source=1 type=" + std::to_string(type) + " category=0 id=" + std::to_string(id) +
           " user=- strings=" + (insertion.empty() ? "0" : "1") + " data=0/- " + insertion;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string InstallProbe() {
    const std::string probe = InstallProgram("ormvexd_probe.exe");
    RunResult run = RunCaptured(probe + " -i");
    EXPECT_NE(run.output.find("ormvexd installed"), std::string::npos) << run.output;
    return probe;
}

// The counter grows once a second; this leaves room for a busy machine.
constexpr std::chrono::milliseconds kCounterLimit{10000};

// Asks the service to save its counter (user control 128) and reads it back; nothing
// while it has not been saved.
std::optional<DWORD> SavedCounter() {
    ControlServiceNamed(kWatchdogServiceName, 128);
    return ReadRegistryNumber(kStatusKey, "Current");
}

}  // namespace

TEST(ServiceEvents, InstallAndRemoveRecord100And101_SeenThroughRecorderAsWineEventLogStoresNothing) {
    const std::string probe = InstallProbe();
    RunCaptured(probe + " -u");
    EXPECT_EQ(EventsText(), kRegistered + "\r\n" + Record(EVENTLOG_INFORMATION_TYPE, 100, "ormvexd") + "\r\n" +
                                kRegistered + "\r\n" + Record(EVENTLOG_INFORMATION_TYPE, 101, "ormvexd") + "\r\n");
}

TEST(ServiceEvents, RunsCountsAndStops_EventsSeenThroughRecorderAsWineEventLogStoresNothing) {
    InstallProbe();
    const std::string installRecords = EventsText();
    ASSERT_TRUE(WriteRegistryNumber(kParametersKey, "Start", 5));
    ASSERT_TRUE(WriteRegistryNumber(kParametersKey, "Inc", 2));
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    EXPECT_TRUE(WaitFor([] { return HasEvent(Record(EVENTLOG_INFORMATION_TYPE, 105)); }, kEventDeadline));

    // 128 saves the counter: 5, then 2 more every second.
    std::optional<DWORD> current;
    ASSERT_TRUE(ControlServiceNamed(kWatchdogServiceName, 128));
    ASSERT_TRUE(WaitFor([&] { return (current = ReadRegistryNumber(kStatusKey, "Current")).has_value(); },
                        kEventDeadline));
    EXPECT_GE(*current, 5u);
    EXPECT_EQ((*current - 5) % 2, 0u);
    ASSERT_TRUE(WaitFor([&] { return (current = SavedCounter()) && *current >= 11; }, kCounterLimit));
    EXPECT_EQ((*current - 5) % 2, 0u);
    EXPECT_EQ(EventsText().find(" id=106 "), std::string::npos) << "128 is handled";

    // An unknown user code: event 106, the saved counter stays.
    const std::optional<DWORD> saved = ReadRegistryNumber(kStatusKey, "Current");
    ASSERT_TRUE(saved);
    ControlServiceNamed(kWatchdogServiceName, 129);
    EXPECT_TRUE(WaitFor([] { return HasEvent(Record(EVENTLOG_ERROR_TYPE, 106)); }, kEventDeadline));
    const std::optional<DWORD> after = ReadRegistryNumber(kStatusKey, "Current");
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *saved);
    EXPECT_EQ(ServiceState(kWatchdogServiceName), static_cast<DWORD>(SERVICE_RUNNING));

    // Stop: event 108 and the stopped state within about a second.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(ControlServiceNamed(kWatchdogServiceName, SERVICE_CONTROL_STOP));
    EXPECT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_STOPPED, std::chrono::milliseconds(5000)));
    // The loop notices within a second; the rest is room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(4000));
    EXPECT_TRUE(HasEvent(Record(EVENTLOG_INFORMATION_TYPE, 108)));

    // The service thread (105) and the handler thread (106, 108) wrote through one
    // source, registered once before either of them existed.
    const std::string serviceRecords = EventsText().substr(installRecords.size());
    EXPECT_EQ(serviceRecords.compare(0, kRegistered.size() + 2, kRegistered + "\r\n"), 0) << serviceRecords;
    EXPECT_EQ(Count(serviceRecords, "RegisterEventSource"), 1u) << serviceRecords;
}

TEST(ServiceEvents, MissingParametersKeepDefaults) {
    InstallProbe();
    ASSERT_TRUE(StartServiceNamed(kWatchdogServiceName));
    ASSERT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_RUNNING));
    std::optional<DWORD> current;
    ASSERT_TRUE(WaitFor([&] { return (current = SavedCounter()) && *current >= 2; }, kCounterLimit));
    EXPECT_LE(*current, 4u) << "starts at 0 and grows by 1 a second";
    ControlServiceNamed(kWatchdogServiceName, SERVICE_CONTROL_STOP);
    EXPECT_TRUE(WaitForServiceState(kWatchdogServiceName, SERVICE_STOPPED));
}
