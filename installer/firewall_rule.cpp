/*
 * Makes sure the panel port accepts inbound TCP. OpenPanelPortInFirewall first asks the firewall
 * manager's current profile whether the port is already open. Only if it is not does it add a rule
 * through the second-generation policy and then ask again. When COM could not start, adding
 * failed, or the new rule still leaves the port closed, it runs the fallback command through the
 * interpreter. Every firewall object is created through firewallCreateInstance, so a replaced
 * creator sees every check and value.
 */
#include "installer/firewall_rule.h"

#include <windows.h>
#include <netfw.h>
#include <oleauto.h>

#include <cstdio>

#include "foundation/com_ptr.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/scramble.h"

namespace {

// The profile mask covering the domain, private and public profiles at once.
constexpr LONG kAllProfiles = 0x7FFFFFFF;
constexpr DWORD kAfterFallbackMs = 200;

// Owns one BSTR for the life of a rule description; a failed allocation leaves it null, which
// AddRule checks before use.
class Bstr {
public:
    explicit Bstr(const std::wstring& text) : b_(::SysAllocString(text.c_str())) {}
    ~Bstr() { ::SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return b_; }

private:
    BSTR b_;
};

std::wstring RuleNameWide() { return std::wstring(kProductNameWide) + L"面板端口"; }

// The current profile lists the panel port over TCP among its open ports, enabled.
bool PortIsOpen() {
    ComPtr<INetFwMgr> manager;
    if (FAILED(firewallCreateInstance(__uuidof(NetFwMgr), nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwMgr),
                                  manager.PutVoid())))
        return false;
    ComPtr<INetFwPolicy> policy;
    ComPtr<INetFwProfile> profile;
    ComPtr<INetFwOpenPorts> ports;
    ComPtr<INetFwOpenPort> port;
    if (FAILED(manager->get_LocalPolicy(policy.Put())) || FAILED(policy->get_CurrentProfile(profile.Put())) ||
        FAILED(profile->get_GloballyOpenPorts(ports.Put())) ||
        FAILED(ports->Item(kPanelPortNumber, NET_FW_IP_PROTOCOL_TCP, port.Put())) || !port)
        return false;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    // A port that is listed but disabled counts as closed.
    return SUCCEEDED(port->get_Enabled(&enabled)) && enabled == VARIANT_TRUE;
}

bool AddRule() {
    ComPtr<INetFwPolicy2> policy;
    HRESULT hr = firewallCreateInstance(__uuidof(NetFwPolicy2), nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwPolicy2),
                                    policy.PutVoid());
    if (FAILED(hr)) {
        std::printf("CoCreateInstance for INetFwPolicy2 failed: 0x%08lx\n", static_cast<unsigned long>(hr));
        return false;
    }
    ComPtr<INetFwRules> rules;
    ComPtr<INetFwRule> rule;
    if (FAILED(policy->get_Rules(rules.Put())) ||
        FAILED(firewallCreateInstance(__uuidof(NetFwRule), nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwRule),
                                  rule.PutVoid())))
        return false;
    // Direction, action and addresses keep their defaults: inbound, allow, any. A rule
    // that refused one of its values would not be the panel's and is not added.
    Bstr name(RuleNameWide()), port(GbkToWide(kPanelPort));
    const bool described = name.get() && port.get() && SUCCEEDED(rule->put_Name(name.get())) &&
                           SUCCEEDED(rule->put_Protocol(NET_FW_IP_PROTOCOL_TCP)) &&
                           SUCCEEDED(rule->put_LocalPorts(port.get())) && SUCCEEDED(rule->put_Profiles(kAllProfiles)) &&
                           SUCCEEDED(rule->put_Enabled(VARIANT_TRUE));
    return described && SUCCEEDED(rules->Add(rule.Get()));
}

}  // namespace

FirewallCreateFunction firewallCreateInstance = &::CoCreateInstance;

std::string FirewallFallbackCommand() {
    return Unscrambled(scrambled::kFirewallAddRulePrefix) + "\"" + ProductName() + ToGbk(L"面板端口") +
           "\" action=allow protocol=TCP dir=in localport=" + kPanelPort;
}

FirewallOutcome OpenPanelPortInFirewall() {
    FirewallOutcome outcome;
    // Kept alive to the end, so the second PortIsOpen check below still runs inside the apartment.
    ComInit com(COINIT_APARTMENTTHREADED);
    if (com.Usable()) {
        outcome.portWasOpen = PortIsOpen();
        if (!outcome.portWasOpen) outcome.ruleAdded = AddRule();
    }
    // When COM was unusable, ruleAdded stays false and the condition short-circuits before
    // PortIsOpen, so the fallback runs without touching COM.
    if (!outcome.portWasOpen && (!outcome.ruleAdded || !PortIsOpen())) {
        RunThroughInterpreter(FirewallFallbackCommand());
        ::Sleep(kAfterFallbackMs);
        // fallbackRan reports that the command was started and the 200 ms pause passed, not that
        // the port opened.
        outcome.fallbackRan = true;
    }
    return outcome;
}
