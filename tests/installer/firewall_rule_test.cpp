// The panel port's firewall rule as it would reach Windows' firewall. Wine's firewall
// objects accept every value and change nothing, so these tests hand the product
// firewall objects of their own through its creation seam and read what it gave them.
#include <gtest/gtest.h>
#include <windows.h>
#include <netfw.h>

#include <string>
#include <thread>

#include "installer/firewall_rule.h"
#include "installer/recording_com.h"

namespace {

using namespace recording_com;

const recording_com::PortKey kPanelPortTcp{6689, NET_FW_IP_PROTOCOL_TCP};

// Runs the firewall step on a thread of its own, as the installer's worker does, with
// the test's firewall in place of the system's; afterwards the thread's COM is asked
// whether the step left it as it found it.
struct FirewallRun {
    FirewallOutcome outcome;
    bool comLeftAsFound = false;
};

FirewallRun RunOnThread(FirewallState& state, DWORD threadComMode = 0) {
    FirewallRun run;
    g_firewall = &state;
    firewallCreateInstance = &CreateFirewallObject;
    std::thread worker([&] {
        const bool initialised = threadComMode != 0 && SUCCEEDED(::CoInitializeEx(nullptr, threadComMode));
        run.outcome = OpenPanelPortInFirewall();
        if (initialised) {
            // Still in the thread's own mode: the step did not end it.
            const HRESULT again = ::CoInitializeEx(nullptr, threadComMode);
            run.comLeftAsFound = again == S_FALSE;
            if (SUCCEEDED(again)) ::CoUninitialize();
            ::CoUninitialize();
        } else {
            // Uninitialised again: a fresh initialisation is the first one.
            const HRESULT again = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            run.comLeftAsFound = again == S_OK;
            if (SUCCEEDED(again)) ::CoUninitialize();
        }
    });
    worker.join();
    firewallCreateInstance = &::CoCreateInstance;
    g_firewall = nullptr;
    return run;
}

const std::wstring kPanelRuleName = L"Orm·防入侵集群系统面板端口";

TEST(FirewallRuleAtTheCreationSeam, AnOpenEnabledPortIsLeftAlone) {
    FirewallState state;
    state.openPorts[kPanelPortTcp] = VARIANT_TRUE;
    const FirewallRun run = RunOnThread(state);
    EXPECT_TRUE(run.outcome.portWasOpen);
    EXPECT_FALSE(run.outcome.ruleAdded);
    EXPECT_FALSE(run.outcome.fallbackRan);
    // Only the manager was made, and asked once for the panel port over TCP.
    ASSERT_EQ(state.creations.size(), 1u);
    const Creation& manager = state.creations[0];
    EXPECT_TRUE(IsEqualCLSID(manager.clsid, __uuidof(NetFwMgr)));
    EXPECT_TRUE(IsEqualIID(manager.iid, __uuidof(INetFwMgr)));
    EXPECT_EQ(manager.context, static_cast<DWORD>(CLSCTX_INPROC_SERVER));
    EXPECT_FALSE(manager.aggregated);
    ASSERT_EQ(state.portQuestions.size(), 1u);
    EXPECT_EQ(state.portQuestions[0], kPanelPortTcp);
    EXPECT_TRUE(state.added.empty());
    EXPECT_EQ(g_liveObjects, 0) << "every firewall object released";
    EXPECT_TRUE(run.comLeftAsFound);
}

// The rule as it reaches the policy's rule collection: the panel's name, TCP, port
// 6689, every profile, enabled; inbound, allow and any address left as a new rule has
// them. Nothing else is set.
TEST(FirewallRuleAtTheCreationSeam, AClosedPortGetsThePanelRule) {
    struct Case {
        const char* name;
        bool listed;                // the port is among the open ports at all
        VARIANT_BOOL enabled;       // ...and enabled
        bool ruleOpensPort;         // the added rule shows among the open ports afterwards
        bool fallbackExpected;
    } cases[] = {
        {"not listed, opened by the rule", false, VARIANT_FALSE, true, false},
        {"listed but disabled, opened by the rule", true, VARIANT_FALSE, true, false},
        {"not listed, still closed after the rule", false, VARIANT_FALSE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirewallState state;
        if (c.listed) state.openPorts[kPanelPortTcp] = c.enabled;
        state.addedRuleOpensPort = c.ruleOpensPort;
        const FirewallRun run = RunOnThread(state);
        EXPECT_FALSE(run.outcome.portWasOpen);
        EXPECT_TRUE(run.outcome.ruleAdded);
        EXPECT_EQ(run.outcome.fallbackRan, c.fallbackExpected);

        // The manager, the second-generation policy and one new rule, in process.
        ASSERT_EQ(state.creations.size(), 4u);
        const CLSID made[] = {__uuidof(NetFwMgr), __uuidof(NetFwPolicy2), __uuidof(NetFwRule), __uuidof(NetFwMgr)};
        const IID asked[] = {__uuidof(INetFwMgr), __uuidof(INetFwPolicy2), __uuidof(INetFwRule), __uuidof(INetFwMgr)};
        for (size_t i = 0; i < state.creations.size(); ++i) {
            EXPECT_TRUE(IsEqualCLSID(state.creations[i].clsid, made[i])) << i;
            EXPECT_TRUE(IsEqualIID(state.creations[i].iid, asked[i])) << i;
            EXPECT_EQ(state.creations[i].context, static_cast<DWORD>(CLSCTX_INPROC_SERVER)) << i;
            EXPECT_FALSE(state.creations[i].aggregated) << i;
        }
        // Asked before and after the add.
        ASSERT_EQ(state.portQuestions.size(), 2u);
        EXPECT_EQ(state.portQuestions[0], kPanelPortTcp);
        EXPECT_EQ(state.portQuestions[1], kPanelPortTcp);

        ASSERT_EQ(state.added.size(), 1u);
        const RuleValues& rule = state.added[0];
        EXPECT_EQ(rule.name, kPanelRuleName);
        EXPECT_EQ(rule.protocol, NET_FW_IP_PROTOCOL_TCP);
        EXPECT_EQ(rule.localPorts, L"6689");
        EXPECT_EQ(rule.profiles, 0x7FFFFFFF);
        EXPECT_EQ(rule.enabled, VARIANT_TRUE);
        EXPECT_EQ(rule.direction, NET_FW_RULE_DIR_IN);
        EXPECT_EQ(rule.action, NET_FW_ACTION_ALLOW);
        EXPECT_EQ(rule.localAddresses, L"*");
        EXPECT_EQ(rule.remoteAddresses, L"*");
        const std::vector<std::string> set = {"Name", "Protocol", "LocalPorts", "Profiles", "Enabled"};
        EXPECT_EQ(rule.set, set);
        EXPECT_EQ(g_liveObjects, 0) << "every firewall object released";
        EXPECT_TRUE(run.comLeftAsFound);
    }
}

// Whatever keeps the rule from being added leaves the command line to do it: a policy
// that cannot be made, a rule value refused, an add refused; and so does a manager
// that cannot be made, since then nothing tells that the rule opened the port.
TEST(FirewallRuleAtTheCreationSeam, ARuleThatCannotBeAddedLeavesItToTheCommandLine) {
    struct Case {
        const char* name;
        HRESULT managerResult, policy2Result, addResult;
        const char* refusedProperty;
        bool ruleAdded;
    } cases[] = {
        {"policy not made", S_OK, REGDB_E_CLASSNOTREG, S_OK, "", false},
        {"name refused", S_OK, S_OK, S_OK, "Name", false},
        {"port refused", S_OK, S_OK, S_OK, "LocalPorts", false},
        {"enabled refused", S_OK, S_OK, S_OK, "Enabled", false},
        {"add refused", S_OK, S_OK, E_ACCESSDENIED, "", false},
        {"manager not made", REGDB_E_CLASSNOTREG, S_OK, S_OK, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirewallState state;
        state.managerResult = c.managerResult;
        state.policy2Result = c.policy2Result;
        state.addResult = c.addResult;
        state.refusedProperty = c.refusedProperty;
        state.addedRuleOpensPort = true;
        const FirewallRun run = RunOnThread(state);
        EXPECT_FALSE(run.outcome.portWasOpen);
        EXPECT_EQ(run.outcome.ruleAdded, c.ruleAdded);
        EXPECT_EQ(state.added.size(), c.ruleAdded ? 1u : 0u);
        EXPECT_TRUE(run.outcome.fallbackRan);
        EXPECT_EQ(g_liveObjects, 0) << "every firewall object released";
        EXPECT_TRUE(run.comLeftAsFound);
    }
}

// A thread that runs in the multithreaded mode already is used as it is, and stays in
// that mode.
TEST(FirewallRuleAtTheCreationSeam, AThreadInTheOtherComModeStillAddsTheRule) {
    FirewallState state;
    state.addedRuleOpensPort = true;
    const FirewallRun run = RunOnThread(state, COINIT_MULTITHREADED);
    EXPECT_FALSE(run.outcome.portWasOpen);
    EXPECT_TRUE(run.outcome.ruleAdded);
    EXPECT_FALSE(run.outcome.fallbackRan);
    ASSERT_EQ(state.added.size(), 1u);
    EXPECT_EQ(state.added[0].name, kPanelRuleName);
    EXPECT_EQ(g_liveObjects, 0);
    EXPECT_TRUE(run.comLeftAsFound);
}

}  // namespace
