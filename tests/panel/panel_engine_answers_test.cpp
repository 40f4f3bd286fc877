// What the panel makes of a less polite engine than the stand-in's usual one: an
// answer file written in place, an empty or missing local address (the site's
// default address is then assumed), and an information request the engine refuses.
#include <gtest/gtest.h>

#include <string>

#include "channel/channel_test_support.h"
#include "panel_driver.h"
#include "support/test_support.h"

using namespace panel_testing;

namespace {
constexpr int kRed = 2;  // MessageKindColour of an error
// Rounds in which the stand-in overran the time an engine is given are tried again, up
// to this many in all.
constexpr int kMostRounds = 5;

struct AddressCase {
    const char* name;
    const char* settings;  // the stand-in's settings file
    const char* opened;    // the address the browser is asked to open
    bool inPlace;          // the answer is written in place
};

class PanelSiteAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PanelSiteAddress, OpenPanelOpensTheAddressTheEngineMeans) {
    const AddressCase& c = GetParam();
    PanelScene scene;
    ASSERT_TRUE(RegisterAddressRecorder(scene.Folder()));
    StartEngineAndResidentPanel(scene, c.settings);
    // An answer written in place is whole within the 100 ms an engine is given; a round
    // in which the stand-in took longer (a busy machine) says nothing about the panel.
    for (int round = 0; round < kMostRounds; ++round) {
        SCOPED_TRACE(round);
        ForgetOpenedAddress();
        ForgetRecordedRequests(scene);
        ASSERT_TRUE(ChooseTrayEntry(scene, kOpenSite));
        const std::string opened = WaitOpenedAddress();
        if (c.inPlace) {
            const long took = testing_support::InPlaceTime(scene.Folder(), round + 1);
            ASSERT_GE(took, 0) << "the stand-in recorded no answer written in place for this round";
            if (took >= testing_support::kEngineCompletesWithinMs) continue;
        }
        EXPECT_EQ(opened, c.opened);
        // The request did reach the engine: the address is its answer, not a guess made
        // without one.
        EXPECT_EQ(RecordedRequests(scene), "<cmd>geturl</cmd>\r\n");
        return;
    }
    FAIL() << "the stand-in took 100 ms or more for its answer in every round";
}

// The engine's port is 7001 throughout: only the engine's own answer names it, so
// the default address (port 6689) shows that the answer was not used.
INSTANTIATE_TEST_SUITE_P(
    Answers, PanelSiteAddress,
    ::testing::Values(
        AddressCase{"written_in_place", "[standin]\r\nport=7001\r\n[test]\r\nanswer=inplace\r\n",
                    "http://localhost:7001", true},
        AddressCase{"empty_address", "[standin]\r\nport=7001\r\n[test]\r\nlocalurl=empty\r\n",
                    "http://localhost:6689", false},
        AddressCase{"no_address_element", "[standin]\r\nport=7001\r\n[test]\r\nlocalurl=missing\r\n",
                    "http://localhost:6689", false}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST(PanelEngineAnswers, RefusedInformationShowsTheEnginesMessageAsAnError) {
    PanelScene scene;
    StartEngineAndResidentPanel(scene, "[standin]\r\n[test]\r\nrefuse=showme\r\n");
    ASSERT_TRUE(ChooseTrayEntry(scene, kShowInfo));
    ExpectMessage(scene, L"错误", L"操作未完成", kRed, "panel_showme_refused");
    EXPECT_EQ(RecordedRequests(scene), "<cmd>showme</cmd>\r\n");
    EXPECT_TRUE(scene.IsRunning());
}

}  // namespace
