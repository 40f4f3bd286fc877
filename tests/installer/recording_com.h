// Small COM objects of the tests' own, handed to the product through its object
// creation seams where Wine's objects accept everything and change nothing: a firewall
// that answers as configured and keeps every value given to it, and a network list
// manager that answers the connectivity question as told. Production still creates
// the system's objects; only the tests replace the creation.
#pragma once
#include <windows.h>
#include <netfw.h>
#include <netlistmgr.h>
#include <oleauto.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace recording_com {

// Objects created and not yet released to zero, over all kinds; 0 again once the
// product has released everything it was handed.
inline int g_liveObjects = 0;

// IUnknown and IDispatch of one interface; the dispatch half is never used.
template <typename Interface>
class Object : public Interface {
public:
    // Each object adds itself to g_liveObjects here and removes itself in the virtual destructor,
    // so the count covers every kind derived from Object and falls back only when the last
    // reference to each object is released.
    Object() { ++g_liveObjects; }
    virtual ~Object() { --g_liveObjects; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Answers IUnknown, IDispatch and the wrapped interface with the same pointer, cast to
    // Interface so the caller gets that interface's vtable. Each success adds a reference the
    // caller must release. Any other IID gets E_NOINTERFACE with *out set to null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Returns the new count, for example 2 right after a creation function's QueryInterface on a
    // fresh object.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The count is read into left before the possible delete, because refs_ is gone once the
    // object deletes itself. The virtual destructor runs the derived type's cleanup and lowers
    // g_liveObjects.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // The IDispatch half answers E_NOTIMPL everywhere, so the product can only use these objects
    // through their vtables.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

private:
    // Starts at 1 for the creator. The creation functions take a second reference through
    // QueryInterface and drop the first, so the caller ends up holding the only one. Getters such
    // as get_LocalPolicy hand out new objects with this single reference directly.
    ULONG refs_ = 1;
};

// One object creation as the product asked for it.
struct Creation {
    // The class and interface exactly as the product passed them, whether or not the creation then
    // succeeded.
    CLSID clsid;
    // Only whether the outer pointer was non-null is kept, not the pointer itself.
    bool aggregated;  // an outer object was passed
    // The CLSCTX flags passed by the product, kept unchanged so a test can compare them.
    DWORD context;
    IID iid;
};

// Copies SysStringLen characters, so text after an embedded null survives. A null BSTR gives an
// empty string.
inline std::wstring Text(BSTR text) { return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring(); }
// The new BSTR belongs to the caller, who frees it with SysFreeString. If allocation fails, *out
// is null and E_OUTOFMEMORY is returned.
inline HRESULT Copy(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// ---------------------------------------------------------------------------------
// The firewall.

// Any protocol, a new rule's own (MinGW's headers name only TCP and UDP).
constexpr LONG kAnyProtocol = 256;

// A rule's values, starting as a new rule of Windows' firewall starts.
struct RuleValues {
    // Every member starts at its default, so after Rules::Add a test can tell a value the product
    // left alone from one it set. Description, applicationName, serviceName and grouping are never
    // read back, so they always stay empty in added.
    std::wstring name, description, applicationName, serviceName, grouping, interfaceTypes = L"All";
    LONG protocol = kAnyProtocol;
    std::wstring localPorts, remotePorts;
    std::wstring localAddresses = L"*", remoteAddresses = L"*";
    NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_IN;
    NET_FW_ACTION action = NET_FW_ACTION_ALLOW;
    VARIANT_BOOL enabled = VARIANT_FALSE, edgeTraversal = VARIANT_FALSE;
    LONG profiles = NET_FW_PROFILE2_ALL;
    // A name is appended on every put, before any refusal or protocol check. So a refused put, or
    // a LocalPorts put rejected with E_INVALIDARG, still appears here.
    std::vector<std::string> set;  // the properties the product set, in order
};

using PortKey = std::pair<LONG, NET_FW_IP_PROTOCOL>;

// The test fills the answering members before the run and reads the recording members afterwards.
// The objects reach it only through g_firewall, which must point to it while they are in use.
struct FirewallState {
    // How the firewall answers.
    std::map<PortKey, VARIANT_BOOL> openPorts;  // the current profile's globally open ports
    // A failure code here is returned by CreateFirewallObject for NetFwMgr before any object is
    // built. A success code lets creation go on.
    HRESULT managerResult = S_OK;               // creating the manager
    // Works like managerResult, but for NetFwPolicy2. NetFwRule has no such setting and is always
    // created.
    HRESULT policy2Result = S_OK;               // creating the second-generation policy
    // A failure code is returned by Rules::Add before the rule is read, so nothing is appended to
    // added and openPorts is not touched.
    HRESULT addResult = S_OK;                   // adding a rule
    // Compared with the name after put_, so "Protocol" makes put_Protocol return E_ACCESSDENIED
    // and leave the value as it was.
    std::string refusedProperty;                // a rule property whose put fails
    // When true, Rules::Add enters each accepted rule's local port and protocol into openPorts. A
    // later Item question about that pair is then answered.
    bool addedRuleOpensPort = false;            // an added rule shows among the open ports
    // What the product did.
    std::vector<Creation> creations;
    // Every (port, protocol) pair asked of OpenPorts::Item, in order, whether it was found or not.
    std::vector<PortKey> portQuestions;
    // The values read back from each rule that Rules::Add accepted, in the order they were added.
    std::vector<RuleValues> added;
};

// The state the objects of the running test use; set by the test.
inline FirewallState* g_firewall = nullptr;

// One entry of openPorts. Only Enabled is answered; every other property is E_NOTIMPL.
class OpenPort : public Object<INetFwOpenPort> {
public:
    // Holds the enabled flag copied from the map at lookup, so later changes to openPorts do not
    // reach an OpenPort already handed out.
    explicit OpenPort(VARIANT_BOOL enabled) : enabled_(enabled) {}
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override {
        if (!enabled) return E_POINTER;
        *enabled = enabled_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IpVersion(NET_FW_IP_VERSION*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IpVersion(NET_FW_IP_VERSION) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Protocol(NET_FW_IP_PROTOCOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Protocol(NET_FW_IP_PROTOCOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Port(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Port(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Scope(NET_FW_SCOPE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Scope(NET_FW_SCOPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RemoteAddresses(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RemoteAddresses(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BuiltIn(VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    // The VARIANT_BOOL stored under this port's key when Item found it.
    VARIANT_BOOL enabled_;
};

// Every instance reads the same g_firewall, so two OpenPorts collections answer alike.
class OpenPorts : public Object<INetFwOpenPorts> {
public:
    // The question is recorded before the lookup, so misses are counted too. A missing pair
    // answers HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) with a null out. A found pair returns a new
    // OpenPort with one reference, owned by the caller.
    HRESULT STDMETHODCALLTYPE Item(LONG port, NET_FW_IP_PROTOCOL protocol, INetFwOpenPort** openPort) override {
        if (!openPort) return E_POINTER;
        *openPort = nullptr;
        g_firewall->portQuestions.emplace_back(port, protocol);
        const auto found = g_firewall->openPorts.find({port, protocol});
        if (found == g_firewall->openPorts.end()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        *openPort = new OpenPort(found->second);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Add(INetFwOpenPort*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Remove(LONG, NET_FW_IP_PROTOCOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

// Reached from Policy::get_CurrentProfile. Its only working getter leads on to the open-port
// lookup.
class Profile : public Object<INetFwProfile> {
public:
    // Each call builds a fresh OpenPorts. They all read the one map in g_firewall, so repeated
    // calls answer alike.
    HRESULT STDMETHODCALLTYPE get_GloballyOpenPorts(INetFwOpenPorts** ports) override {
        if (!ports) return E_POINTER;
        *ports = new OpenPorts;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Type(NET_FW_PROFILE_TYPE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FirewallEnabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FirewallEnabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExceptionsNotAllowed(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ExceptionsNotAllowed(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NotificationsDisabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_NotificationsDisabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_RemoteAdminSettings(INetFwRemoteAdminSettings**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IcmpSettings(INetFwIcmpSettings**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Services(INetFwServices**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AuthorizedApplications(INetFwAuthorizedApplications**) override {
        return E_NOTIMPL;
    }
};

// The older chain runs Manager, then Policy, then Profile, then OpenPorts, then OpenPort. Each
// step is a new object with one reference for the caller to release, so g_liveObjects returns to
// its earlier value only after the whole chain is released.
class Policy : public Object<INetFwPolicy> {
public:
    HRESULT STDMETHODCALLTYPE get_CurrentProfile(INetFwProfile** profile) override {
        if (!profile) return E_POINTER;
        *profile = new Profile;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetProfileByType(NET_FW_PROFILE_TYPE, INetFwProfile**) override { return E_NOTIMPL; }
};

// Created for NetFwMgr by CreateFirewallObject, unless managerResult holds a failure.
class Manager : public Object<INetFwMgr> {
public:
    HRESULT STDMETHODCALLTYPE get_LocalPolicy(INetFwPolicy** policy) override {
        if (!policy) return E_POINTER;
        *policy = new Policy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CurrentProfileType(NET_FW_PROFILE_TYPE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RestoreDefaults() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsPortAllowed(BSTR, NET_FW_IP_VERSION, LONG, BSTR, NET_FW_IP_PROTOCOL, VARIANT*,
                                            VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE IsIcmpTypeAllowed(NET_FW_IP_VERSION, BSTR, BYTE, VARIANT*, VARIANT*) override {
        return E_NOTIMPL;
    }
};

// A new rule. Like Windows' own, it refuses local ports while its protocol is "any".
class Rule : public Object<INetFwRule> {
public:
    // Public so that Rules::Add can copy set, which no rule interface method exposes.
    RuleValues values;

// get_ copies the member into a new BSTR the caller frees. put_ first records the name and checks
// for refusal through Refused, and only then stores the text.
#define RECORDING_COM_TEXT_PROPERTY(Property, member)                                          \
    HRESULT STDMETHODCALLTYPE get_##Property(BSTR* out) override { return Copy(values.member, out); } \
    HRESULT STDMETHODCALLTYPE put_##Property(BSTR in) override {                               \
        if (Refused(#Property)) return E_ACCESSDENIED;                                         \
        values.member = Text(in);                                                              \
        return S_OK;                                                                           \
    }
// Same shape for non-text values. A null out gives E_POINTER and nothing is written.
#define RECORDING_COM_PLAIN_PROPERTY(Property, Type, member)                                   \
    HRESULT STDMETHODCALLTYPE get_##Property(Type* out) override {                             \
        if (!out) return E_POINTER;                                                            \
        *out = values.member;                                                                  \
        return S_OK;                                                                           \
    }                                                                                          \
    HRESULT STDMETHODCALLTYPE put_##Property(Type in) override {                               \
        if (Refused(#Property)) return E_ACCESSDENIED;                                         \
        values.member = in;                                                                    \
        return S_OK;                                                                           \
    }
    // LocalPorts is written out by hand below instead of through the macro, because its put
    // depends on the protocol set so far.
    RECORDING_COM_TEXT_PROPERTY(Name, name)
    RECORDING_COM_TEXT_PROPERTY(Description, description)
    RECORDING_COM_TEXT_PROPERTY(ApplicationName, applicationName)
    RECORDING_COM_TEXT_PROPERTY(ServiceName, serviceName)
    RECORDING_COM_TEXT_PROPERTY(RemotePorts, remotePorts)
    RECORDING_COM_TEXT_PROPERTY(LocalAddresses, localAddresses)
    RECORDING_COM_TEXT_PROPERTY(RemoteAddresses, remoteAddresses)
    RECORDING_COM_TEXT_PROPERTY(InterfaceTypes, interfaceTypes)
    RECORDING_COM_TEXT_PROPERTY(Grouping, grouping)
    RECORDING_COM_PLAIN_PROPERTY(Protocol, LONG, protocol)
    RECORDING_COM_PLAIN_PROPERTY(Direction, NET_FW_RULE_DIRECTION, direction)
    RECORDING_COM_PLAIN_PROPERTY(Enabled, VARIANT_BOOL, enabled)
    RECORDING_COM_PLAIN_PROPERTY(Profiles, LONG, profiles)
    RECORDING_COM_PLAIN_PROPERTY(EdgeTraversal, VARIANT_BOOL, edgeTraversal)
    RECORDING_COM_PLAIN_PROPERTY(Action, NET_FW_ACTION, action)
#undef RECORDING_COM_TEXT_PROPERTY
#undef RECORDING_COM_PLAIN_PROPERTY

    HRESULT STDMETHODCALLTYPE get_LocalPorts(BSTR* out) override { return Copy(values.localPorts, out); }
    // The refusal check and recording come first, then the protocol check. With the default
    // protocol 256, or any value other than TCP (6) or UDP (17), the put returns E_INVALIDARG and
    // localPorts stays as it was. So the product must put Protocol before LocalPorts.
    HRESULT STDMETHODCALLTYPE put_LocalPorts(BSTR in) override {
        if (Refused("LocalPorts")) return E_ACCESSDENIED;
        if (values.protocol != NET_FW_IP_PROTOCOL_TCP && values.protocol != NET_FW_IP_PROTOCOL_UDP)
            return E_INVALIDARG;
        values.localPorts = Text(in);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IcmpTypesAndCodes(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IcmpTypesAndCodes(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Interfaces(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Interfaces(VARIANT) override { return E_NOTIMPL; }

private:
    // Records the attempt first, so the property is listed in set even when this returns true and
    // the put is refused.
    bool Refused(const char* property) {
        values.set.push_back(property);
        return g_firewall->refusedProperty == property;
    }
};

class Rules : public Object<INetFwRules> {
public:
    // Reads the rule only through INetFwRule getters, so values the product never put show up as
    // their RuleValues defaults.
    HRESULT STDMETHODCALLTYPE Add(INetFwRule* rule) override {
        if (!rule) return E_POINTER;
        if (FAILED(g_firewall->addResult)) return g_firewall->addResult;
        // Read back through the interface, as the firewall would.
        RuleValues seen;
        // Text is reset to null before each getter. A failing getter then leaves nothing for
        // SysFreeString to free twice, and the matching member of seen keeps its default.
        BSTR text = nullptr;
        if (SUCCEEDED(rule->get_Name(&text))) seen.name = Text(text);
        ::SysFreeString(text);
        text = nullptr;
        if (SUCCEEDED(rule->get_LocalPorts(&text))) seen.localPorts = Text(text);
        ::SysFreeString(text);
        text = nullptr;
        if (SUCCEEDED(rule->get_LocalAddresses(&text))) seen.localAddresses = Text(text);
        ::SysFreeString(text);
        text = nullptr;
        if (SUCCEEDED(rule->get_RemoteAddresses(&text))) seen.remoteAddresses = Text(text);
        ::SysFreeString(text);
        // Return codes are ignored. A failing getter leaves the default in seen.
        rule->get_Protocol(&seen.protocol);
        rule->get_Direction(&seen.direction);
        rule->get_Action(&seen.action);
        rule->get_Enabled(&seen.enabled);
        rule->get_Profiles(&seen.profiles);
        // The order of puts is taken from the Rule object itself. This relies on the rule having
        // come from CreateFirewallObject.
        seen.set = static_cast<Rule*>(rule)->values.set;
        g_firewall->added.push_back(seen);
        // _wtol reads only the leading number: "8080" gives key (8080, protocol), "80,443" gives
        // 80, and text that does not start with digits gives 0. The rule's enabled flag becomes
        // the answer for that key.
        if (g_firewall->addedRuleOpensPort)
            g_firewall->openPorts[{_wtol(seen.localPorts.c_str()), static_cast<NET_FW_IP_PROTOCOL>(seen.protocol)}] =
                seen.enabled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Remove(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Item(BSTR, INetFwRule**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

// Created for NetFwPolicy2 by CreateFirewallObject, unless policy2Result holds a failure. Only
// get_Rules works.
class Policy2 : public Object<INetFwPolicy2> {
public:
    // Each call returns a new Rules collection. They all append to the one g_firewall->added.
    HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules** rules) override {
        if (!rules) return E_POINTER;
        *rules = new Rules;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CurrentProfileTypes(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2,
                                                                               VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_UnicastResponsesToMulticastBroadcastDisabled(NET_FW_PROFILE_TYPE2,
                                                                               VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_ServiceRestriction(INetFwServiceRestriction**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnableRuleGroup(LONG, BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsRuleGroupEnabled(LONG, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RestoreLocalFirewallDefaults() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_IsRuleGroupCurrentlyEnabled(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocalPolicyModifyState(NET_FW_MODIFY_STATE*) override { return E_NOTIMPL; }
};

// Stands in for CoCreateInstance at the firewall's creation seam.
inline HRESULT WINAPI CreateFirewallObject(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out) {
    // Recorded before any check, so calls with a null out and failing creations are still listed
    // in creations.
    g_firewall->creations.push_back({clsid, outer != nullptr, context, iid});
    if (!out) return E_POINTER;
    *out = nullptr;
    // Holds the new object's creator reference until the QueryInterface below has handed out its
    // own.
    IUnknown* made = nullptr;
    // The configured failure is returned before the object is built, so g_liveObjects does not
    // change.
    if (clsid == __uuidof(NetFwMgr)) {
        if (FAILED(g_firewall->managerResult)) return g_firewall->managerResult;
        made = static_cast<INetFwMgr*>(new Manager);
    } else if (clsid == __uuidof(NetFwPolicy2)) {
        if (FAILED(g_firewall->policy2Result)) return g_firewall->policy2Result;
        made = static_cast<INetFwPolicy2*>(new Policy2);
    } else if (clsid == __uuidof(NetFwRule)) {
        // Every request for NetFwRule succeeds, whatever the test has configured.
        made = static_cast<INetFwRule*>(new Rule);
    } else {
        // Any other CLSID is answered as an unregistered class and nothing is created.
        return REGDB_E_CLASSNOTREG;
    }
    // On success the count goes 1, then 2, then back to 1, and the caller holds that one. If the
    // interface is refused, the Release deletes the object, *out stays null and the QueryInterface
    // error is returned.
    const HRESULT hr = made->QueryInterface(iid, out);
    made->Release();
    return hr;
}

// ---------------------------------------------------------------------------------
// The network list manager.

struct NetworkListState {
    // Checked before the class is looked at, so a failure code here fails every creation request.
    HRESULT createResult = S_OK;
    // Returned only after *connected has been written, so a failing code still comes with the
    // configured connectivity value.
    HRESULT answerResult = S_OK;
    // The answer to IsConnectedToInternet. The default says the machine is connected.
    VARIANT_BOOL connected = VARIANT_TRUE;
    // Filled by CreateNetworkListObject in the same way as the firewall's list, including failing
    // requests.
    std::vector<Creation> creations;
    // Counts every call to IsConnectedToInternet, including calls with a null pointer.
    int questions = 0;
};

// Must point to the running test's state before the product creates or questions the manager.
inline NetworkListState* g_networkList = nullptr;

class NetworkListManager : public Object<INetworkListManager> {
public:
    // The question is counted first, then the null check is made, then the configured answer and
    // result are given.
    HRESULT STDMETHODCALLTYPE IsConnectedToInternet(VARIANT_BOOL* connected) override {
        ++g_networkList->questions;
        if (!connected) return E_POINTER;
        *connected = g_networkList->connected;
        return g_networkList->answerResult;
    }
    HRESULT STDMETHODCALLTYPE GetNetworks(NLM_ENUM_NETWORK, IEnumNetworks**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNetwork(GUID, INetwork**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNetworkConnections(IEnumNetworkConnections**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNetworkConnection(GUID, INetworkConnection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsConnected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetConnectivity(NLM_CONNECTIVITY*) override { return E_NOTIMPL; }
};

// Stands in for CoCreateInstance at the connectivity question's creation seam.
inline HRESULT WINAPI CreateNetworkListObject(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                              LPVOID* out) {
    // Recorded before any check, as in CreateFirewallObject.
    g_networkList->creations.push_back({clsid, outer != nullptr, context, iid});
    if (!out) return E_POINTER;
    *out = nullptr;
    // A configured failure comes before the class check, so even a wrong CLSID returns
    // createResult.
    if (FAILED(g_networkList->createResult)) return g_networkList->createResult;
    if (clsid != CLSID_NetworkListManager) return REGDB_E_CLASSNOTREG;
    // Starts with the creator reference; QueryInterface and Release leave the caller holding the
    // only one, or delete the object if the IID is refused.
    auto* made = new NetworkListManager;
    const HRESULT hr = made->QueryInterface(iid, out);
    made->Release();
    return hr;
}

}  // namespace recording_com
