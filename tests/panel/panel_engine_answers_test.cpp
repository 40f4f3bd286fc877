// What the panel makes of a less polite engine than the stand-in's usual one: an
// answer file written in place, an empty or missing local address (the site's
// default address is then assumed), and an information request the engine refuses.
#include <gtest/gtest.h>

#include "panel_driver.h"
#include "support/test_support.h"

using namespace panel_testing;

namespace {
constexpr int kRed = 2;  // MessageKindColour of an error

struct AddressCase {
    const char* name;
    const char* settings;  // the stand-in's settings file
    const char* opened;    // the address the browser is asked to open
};

class PanelSiteAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PanelSiteAddress, OpenPanelOpensTheAddressTheEngineMeans) {
    const AddressCase& c = GetParam();
    PanelScene scene;
    ASSERT_TRUE(RegisterAddressRecorder(scene.Folder()));
    StartEngineAndResidentPanel(scene, c.settings);
    ASSERT_TRUE(ChooseTrayEntry(scene, kOpenSite));
    EXPECT_EQ(WaitOpenedAddress(), c.opened);
    // The request did reach the engine: the address is its answer, not a guess made
    // without one.
    EXPECT_EQ(RecordedRequests(scene), "<cmd>geturl</cmd>\r\n");
}

// The engine's port is 7001 throughout: only the engine's own answer names it, so
// the default address (port 6689) shows that the answer was not used.
INSTANTIATE_TEST_SUITE_P(
    Answers, PanelSiteAddress,
    ::testing::Values(
        AddressCase{"written_in_place", "[standin]\r\nport=7001\r\n[test]\r\nanswer=inplace\r\n",
                    "http://localhost:7001"},
        AddressCase{"empty_address", "[standin]\r\nport=7001\r\n[test]\r\nlocalurl=empty\r\n",
                    "http://localhost:6689"},
        AddressCase{"no_address_element", "[standin]\r\nport=7001\r\n[test]\r\nlocalurl=missing\r\n",
                    "http://localhost:6689"}),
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
