// The installation steps against the real service control manager, registry, shell
// links and file system of a fresh prefix, with a product payload of real programs.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <lm.h>
#include <sddl.h>
#include <shellapi.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "channel/engine_channel.h"
#include "foundation/files.h"
#include "foundation/hardware.h"
#include "foundation/product.h"
#include "foundation/scramble.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/firewall_rule.h"
#include "installer/folder_permissions.h"
#include "installer/install_pending.h"
#include "installer/install_run_lock.h"
#include "installer/install_steps.h"
#include "installer/recording_com.h"
#include "installer/uninstall_entry.h"
#include "support/payload_resource.h"
#include "support/registry_values.h"
#include "support/shell_runs.h"
#include "support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::kRegistryView32;
using testing_support::kRegistryView64;
using testing_support::ReadFileText;
using testing_support::ReadRegistryText;
using testing_support::WaitFor;


class InstallSteps : public ::testing::Test {
protected:
    void SetUp() override {
        carrier_.reset(::LoadLibraryExA((testing_support::TestProgramFolder() + "install_carrier.exe").c_str(),
                                        nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(carrier_);
    }

    bool Install(const std::string& folder, bool upgrade, bool desktopLink, bool unattended) {
        InstallInputs inputs;
        inputs.pathField = GbkToWide(folder);
        inputs.upgrade = upgrade;
        inputs.desktopLink = desktopLink;
        inputs.unattended = unattended;
        inputs.logFolder = folder;
        inputs.payloadModule = payload_ ? payload_ : carrier_.get();
        inputs.engineSetupLimitMs = engineSetupLimitMs_;
        InstallUi ui;
        ui.showError = [this](const std::string& text) { shownErrors_ += text; };
        ui.hideSetupWindow = [this] { hidden_ = true; };
        ui.runSuccessDialog = [this](const std::string& local, const std::string& outer) {
            dialogLocal_ = local;
            dialogPublic_ = outer;
            dialogShown_ = true;
        };
        return DoInstall(inputs, ui, addresses_, &failureReason_);
    }

    static bool Running(const char* service) {
        return WaitFor([service] { return CServiceCtrl().IsServiceRunning(service) == 1; }, std::chrono::seconds(20));
    }

    UniqueModule carrier_;
    HMODULE payload_ = nullptr;  // another payload than the carrier's
    DWORD engineSetupLimitMs_ = kEngineSetupLimitMs;
    InstallAddresses addresses_;
    std::string shownErrors_, dialogLocal_, dialogPublic_, failureReason_;
    bool hidden_ = false, dialogShown_ = false;
};

TEST_F(InstallSteps, NewInstallationLeavesAWatchedRunningProduct) {
    const std::string d = "C:\\ormvex5678\\";
    ASSERT_TRUE(Install("C:\\ormvex5678", false, true, false)) << shownErrors_;

    // Files, and the log folder.
    EXPECT_TRUE(FileExists(d + "ormvex.exe"));
    EXPECT_TRUE(FileExists(d + "ormvexd.exe"));
    EXPECT_EQ(ReadFileText(d + "http\\index.html"), "<html>Orm</html>");
    EXPECT_TRUE(FolderExists(d + "log"));
    EXPECT_TRUE(FolderExists(d + "recycle"));

    // Both services, registered from the installation folder, automatic, running.
    std::string account;
    EXPECT_EQ(CServiceCtrl().GetServiceImagePath("ormvex", account), LowerCopy(d + "ormvex.exe"));
    EXPECT_EQ(CServiceCtrl().GetServiceImagePath("ormvexd", account), LowerCopy(d + "ormvexd.exe"));
    EXPECT_TRUE(Running("ormvex"));
    EXPECT_TRUE(Running("ormvexd"));

    // The management address under the new entry path, which the engine knows too.
    ASSERT_EQ(addresses_.local.rfind("http://localhost:6689/", 0), 0u) << addresses_.local;
    const std::string entry = addresses_.local.substr(22);
    EXPECT_EQ(entry.size(), 8u);
    EXPECT_EQ(LowerCopy(entry), entry);
    EXPECT_TRUE(dialogShown_);
    EXPECT_TRUE(hidden_);
    EXPECT_EQ(dialogLocal_, addresses_.local);
    EXPECT_EQ(dialogPublic_, "");  // nothing answers at the address service's loopback address
    CEngineChannel channel(d);
    std::string answer;
    ASSERT_TRUE(channel.SendEngineCommand("geturl", "", answer)) << answer;
    EXPECT_NE(answer.find(entry), std::string::npos) << answer;

    // Uninstall entry (64-bit view), autostart value, shortcuts.
    const std::string key = Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName;
    EXPECT_EQ(ReadRegistryText(key, "DisplayName", kRegistryView64), ProductName());
    EXPECT_EQ(ReadRegistryText(key, "DisplayVersion", kRegistryView64), "1.1.0");
    EXPECT_EQ(ReadRegistryText(key, "Publisher", kRegistryView64), "Ormtech");
    EXPECT_EQ(ReadRegistryText(key, "DisplayIcon", kRegistryView64), d + "OrmVexPanel.exe");
    EXPECT_EQ(ReadRegistryText(key, "UninstallString", kRegistryView64), d + "OrmVexPanel.exe uninstall");
    EXPECT_EQ(ReadRegistryText(key, "UninstallPath", kRegistryView64), d + "OrmVexPanel.exe uninstall");
    // Only there: a 32-bit installer writing its own view would land in Wow6432Node.
    EXPECT_EQ(ReadRegistryText(key, "DisplayName", kRegistryView32), std::nullopt);
    // The autostart value stays in the writer's own view, where Windows reads the Run
    // key of a 32-bit program (Wow6432Node) and of a 64-bit one.
    const REGSAM ownView = sizeof(void*) == 4 ? kRegistryView32 : kRegistryView64;
    EXPECT_EQ(ReadRegistryText(Unscrambled(scrambled::kRunKeyPath), kAutorunValueName, ownView),
              "\"" + d + "OrmVexPanel.exe\" -autorun");
    CHardware hardware;
    EXPECT_TRUE(FileExists(hardware.GetDesktopFolder() + ProductName() + ".lnk"));
    EXPECT_TRUE(FileExists(d + "uninstall.lnk"));
    EXPECT_EQ(shownErrors_, "");
}

// No wait on the engine is endless: a set-up that does not end in time is ended, and
// the run fails with the reason and stays a new installation for the next run.
TEST_F(InstallSteps, EngineSetUpThatDoesNotEndInTimeFailsTheRunAndStaysNew) {
    const std::string d = "C:\\ormvexhang\\";
    testing_support::ScratchFolder carrierFolder;
    const testing_support::PayloadCarrier carrier(carrierFolder.Path(),
                                                  testing_support::Fixture("hostile\\payload_hanging_engine.zip"));
    ASSERT_NE(carrier.Module(), nullptr);
    payload_ = carrier.Module();
    engineSetupLimitMs_ = 3000;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Install("C:\\ormvexhang", false, true, false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    const std::string reason = ToGbk(L"引擎初始化未在3秒内完成，已中止。请重新运行安装程序。");
    EXPECT_EQ(failureReason_, reason);
    EXPECT_NE(ReadFileText(d + "log\\update.log").find(reason), std::string::npos);
    EXPECT_EQ(CHardware().IsProcessRunning("ormvex.exe"), 0) << "the set-up run was ended";
    EXPECT_TRUE(IsNewInstallationPending(d));
    EXPECT_FALSE(dialogShown_);
    const std::string key = Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName;
    EXPECT_EQ(ReadRegistryText(key, "DisplayName", kRegistryView64), std::nullopt);
}

// An engine that ends its set-up but then does not report its address has not taken
// it: the run fails with the reason and stays a new installation.
TEST_F(InstallSteps, EngineThatDoesNotAnswerItsEntryQueryAfterSetUpFailsTheRunAndStaysNew) {
    const std::string d = "C:\\ormvexmute\\";
    ASSERT_TRUE(CreateFolderPath(d + "config\\"));
    testing_support::WriteFileBytes(d + "config\\standin.ini", "[test]\r\nentryanswer=none\r\n");
    EXPECT_FALSE(Install("C:\\ormvexmute", false, true, false));
    const std::string reason = ToGbk(L"引擎初始化后未报告管理地址，已中止。请重新运行安装程序。");
    EXPECT_EQ(failureReason_, reason);
    EXPECT_NE(ReadFileText(d + "log\\update.log").find(reason), std::string::npos);
    EXPECT_NE(ReadFileText(d + "config\\standin_requests.txt").find("getentrylocalurl"), std::string::npos)
        << "the engine was asked";
    EXPECT_TRUE(IsNewInstallationPending(d));
    EXPECT_FALSE(dialogShown_);
    const std::string key = Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName;
    EXPECT_EQ(ReadRegistryText(key, "DisplayName", kRegistryView64), std::nullopt);
}

// A second run while another holds the machine's installer lock changes nothing: an
// unattended one only logs why.
TEST_F(InstallSteps, SecondRunWhileAnotherHoldsTheLockChangesNothing) {
    const std::string d = "C:\\ormvexsecond\\";
    ASSERT_TRUE(::CreateDirectoryA(d.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((d + "log").c_str(), nullptr));
    // The other run: another thread owns the mutex until told to let go.
    UniqueHandleKernel release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandleKernel taken(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread other([&] {
        UniqueHandleKernel mutex(::CreateMutexW(nullptr, TRUE, kInstallRunMutexName));
        ::SetEvent(taken.get());
        ::WaitForSingleObject(release.get(), INFINITE);
        ::ReleaseMutex(mutex.get());
    });
    ASSERT_EQ(::WaitForSingleObject(taken.get(), 10000), WAIT_OBJECT_0);
    const bool done = Install("C:\\ormvexsecond", true, false, true);
    ::SetEvent(release.get());
    other.join();
    EXPECT_FALSE(done);
    EXPECT_EQ(failureReason_, SecondRunRefusal());
    std::vector<std::string> names;
    ListFolderNames("", names, d);
    EXPECT_EQ(names, std::vector<std::string>{"log"});
    const std::string log = ReadFileText(d + "log\\update.log");
    EXPECT_NE(log.find(SecondRunRefusal()), std::string::npos) << log;
    EXPECT_EQ(log.find(ToGbk(L"升级完成")), std::string::npos) << log;
}

TEST_F(InstallSteps, WithoutDesktopLinksTheEngineIsAskedForItsAddress) {
    ASSERT_TRUE(Install("C:\\ormvex2468", false, false, false)) << shownErrors_;
    CHardware hardware;
    EXPECT_FALSE(FileExists(hardware.GetDesktopFolder() + ProductName() + ".lnk"));
    EXPECT_FALSE(FileExists("C:\\ormvex2468\\uninstall.lnk"));
    EXPECT_EQ(addresses_.local.rfind("http://localhost:6689/", 0), 0u) << addresses_.local;
    EXPECT_EQ(addresses_.local.size(), 30u) << "the engine reports its entry path";
}

using testing_support::RecordShellRun;
using testing_support::seenShellRuns;
using testing_support::ShellRun;

// The programs the run starts through the shell: the engine and the watchdog with
// "/i", hidden, and (interactive only) the panel with "autorun", shown without
// activation; all with the verb "open" and no working folder. Only the interactive
// run goes to the firewall (here one of the test's own that reports the port open).
TEST_F(InstallSteps, ProgramsReachTheShellHiddenAndThePanelWithoutActivation) {
    const std::string d = "C:\\ormvexshell\\";
    recording_com::FirewallState firewall;
    firewall.openPorts[{6689, NET_FW_IP_PROTOCOL_TCP}] = VARIANT_TRUE;
    recording_com::g_firewall = &firewall;
    firewallCreateInstance = &recording_com::CreateFirewallObject;
    installShellExecute = &RecordShellRun;
    const bool installed = Install("C:\\ormvexshell", false, true, false);
    const std::vector<ShellRun> interactiveRuns = seenShellRuns;
    const size_t interactiveFirewallObjects = firewall.creations.size();
    seenShellRuns.clear();
    firewall.creations.clear();
    const bool upgraded = Install("C:\\ormvexshell", true, true, true);
    installShellExecute = &::ShellExecuteA;
    firewallCreateInstance = &::CoCreateInstance;
    recording_com::g_firewall = nullptr;
    ASSERT_TRUE(installed) << shownErrors_;
    ASSERT_TRUE(upgraded) << failureReason_;

    struct Expected {
        std::string file;
        const char* parameters;
        INT show;
    };
    const std::vector<Expected> interactive = {
        {d + "ormvex.exe", "/i", SW_HIDE}, {d + "ormvexd.exe", "/i", SW_HIDE}, {d + "OrmVexPanel.exe", "autorun", 8}};
    const std::vector<Expected> unattended(interactive.begin(), interactive.begin() + 2);
    for (const auto& [runs, expected] : {std::make_pair(interactiveRuns, interactive),
                                         std::make_pair(seenShellRuns, unattended)}) {
        ASSERT_EQ(runs.size(), expected.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(expected[i].file + " " + expected[i].parameters);
            EXPECT_TRUE(runs[i].noWindow);
            EXPECT_EQ(runs[i].verb, "open");
            EXPECT_EQ(runs[i].file, expected[i].file);
            EXPECT_EQ(runs[i].parameters, expected[i].parameters);
            EXPECT_TRUE(runs[i].directoryNull);
            EXPECT_EQ(runs[i].show, expected[i].show);
        }
    }
    EXPECT_EQ(interactiveFirewallObjects, 1u) << "the manager, which reports the port open";
    EXPECT_TRUE(firewall.creations.empty()) << "no firewall in an unattended run";
    EXPECT_EQ(recording_com::g_liveObjects, 0);
    // The calls went on to the shell: both services are registered from the folder.
    std::string account;
    EXPECT_EQ(CServiceCtrl().GetServiceImagePath("ormvexd", account), LowerCopy(d + "ormvexd.exe"));
}

TEST_F(InstallSteps, UnattendedUpgradeKeepsTheConfigurationAndLogsItsEnd) {
    const std::string d = "C:\\ormvex1357\\";
    ASSERT_TRUE(Install("C:\\ormvex1357", false, false, false));
    testing_support::WriteFileBytes(d + "config\\config.db", "the customer's data");
    addresses_ = InstallAddresses();
    dialogShown_ = false;

    ASSERT_TRUE(Install("C:\\ormvex1357", true, true, true));
    EXPECT_EQ(ReadFileText(d + "config\\config.db"), "the customer's data");
    EXPECT_FALSE(dialogShown_);
    EXPECT_TRUE(Running("ormvex"));
    EXPECT_TRUE(Running("ormvexd"));
    const std::string log = ReadFileText(d + "log\\update.log");
    EXPECT_NE(log.find("\t" + ToGbk(L"升级完成！") + "\r\n"), std::string::npos) << log;
}

// What SetPathPermission handed to the system, seen at its seam (Wine accepts the
// write and keeps the old list).
struct SeenWrite {
    std::string path;
    std::string sddl;  // the written list as SDDL
    SECURITY_INFORMATION what = 0;
};
std::vector<SeenWrite> g_seenWrites;

std::string DaclSddl(PSECURITY_DESCRIPTOR descriptor) {
    UniqueLocal<LPSTR> text;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                                text.put(), nullptr))
        return "<unreadable>";
    return text.get();
}

// Stands in for the system's write, which Wine accepts and ignores; it still goes on to it.
DWORD WINAPI RecordWrite(LPSTR path, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PSID group, PACL acl,
                         PACL audit) {
    SECURITY_DESCRIPTOR descriptor;
    ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    std::string sddl = DaclSddl(&descriptor);
    if (type != SE_FILE_OBJECT || owner || group || audit) sddl += " <not a plain file-object list write>";
    g_seenWrites.push_back({path, sddl, what});
    return ::SetNamedSecurityInfoA(path, type, what, owner, group, acl, audit);
}

// The folder's list as the system reports it now.
std::string FolderSddl(const std::string& folder) {
    UniqueLocal<PSECURITY_DESCRIPTOR> descriptor;
    if (::GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                nullptr, descriptor.put()) != ERROR_SUCCESS)
        return "<unreadable>";
    return DaclSddl(descriptor.get());
}

bool LocalGroupsListed() {
    LPBYTE buffer = nullptr;
    DWORD read = 0, total = 0;
    DWORD_PTR resume = 0;
    const NET_API_STATUS status = ::NetLocalGroupEnum(nullptr, 0, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
    if (buffer) ::NetApiBufferFree(buffer);
    return (status == NERR_Success || status == ERROR_MORE_DATA) && read > 0;
}

class InstallFolderPermissions : public InstallSteps {
protected:
    void SetUp() override {
        InstallSteps::SetUp();
        g_seenWrites.clear();
        setNamedSecurityInfo = &RecordWrite;
    }
    void TearDown() override { setNamedSecurityInfo = &::SetNamedSecurityInfoA; }
};

TEST_F(InstallFolderPermissions, ExistingEmptyFolderKeepsItsPermissions) {
    const std::string d = "C:\\ormvexempty\\";
    ASSERT_TRUE(::CreateDirectoryA(d.c_str(), nullptr));
    const std::string before = FolderSddl(d);
    ASSERT_TRUE(Install(d, false, false, true)) << shownErrors_;
    EXPECT_TRUE(g_seenWrites.empty()) << g_seenWrites.front().sddl;
    EXPECT_EQ(FolderSddl(d), before);
}

TEST_F(InstallFolderPermissions, CreatedFolderIsForAdministratorsAndSystem_SeenAtTheWriteSeamSinceWineIgnoresIt) {
    const std::string d = "C:\\ormvexmade\\";
    ASSERT_TRUE(Install(d, false, false, true)) << shownErrors_;
    // Wine lists no local groups, so there the administrators group is refused as an
    // unknown name before anything is written; a system that lists its groups sees
    // the group's list written first.
    const bool groupsListed = LocalGroupsListed();
    ASSERT_EQ(g_seenWrites.size(), groupsListed ? 2u : 1u);
    const SECURITY_INFORMATION protectedList = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    for (const SeenWrite& write : g_seenWrites) {
        EXPECT_EQ(write.path, d);
        EXPECT_EQ(write.what, protectedList);
    }
    // First the administrators alone, full control inherited below; then the system
    // account added to the folder's list (which Wine still reports unchanged, so only
    // the added entry can be looked for).
    if (groupsListed) {
        EXPECT_EQ(g_seenWrites.front().sddl, "D:(A;OICI;GA;;;BA)");
    }
    EXPECT_NE(g_seenWrites.back().sddl.find("(A;OICI;GA;;;SY)"), std::string::npos) << g_seenWrites.back().sddl;
}

// A system that lists its local groups: at the listing's seam the administrators group
// is listed, and the made folder's list is then first the administrators' alone.
LPBYTE g_listedAdministrators = nullptr;

NET_API_STATUS WINAPI ListAdministrators(LPCWSTR, DWORD, LPBYTE* buffer, DWORD, LPDWORD read, LPDWORD total,
                                         PDWORD_PTR) {
    static LOCALGROUP_INFO_0 entry{const_cast<LPWSTR>(L"Administrators")};
    *buffer = g_listedAdministrators = reinterpret_cast<LPBYTE>(&entry);
    *read = *total = 1;
    return NERR_Success;
}

NET_API_STATUS WINAPI FreeListedAdministrators(LPVOID buffer) {
    if (buffer == g_listedAdministrators) {
        g_listedAdministrators = nullptr;
        return NERR_Success;
    }
    return ::NetApiBufferFree(buffer);
}

TEST_F(InstallFolderPermissions, CreatedFolderOnASystemListingItsGroupsIsFirstTheAdministratorsAlone) {
    const std::string d = "C:\\ormvexlisted\\";
    const LocalGroupEnumFunction systemEnum = netLocalGroupEnum;
    const NetBufferFreeFunction systemFree = netLocalGroupBufferFree;
    netLocalGroupEnum = &ListAdministrators;
    netLocalGroupBufferFree = &FreeListedAdministrators;
    const bool installed = Install(d, false, false, true);
    netLocalGroupEnum = systemEnum;
    netLocalGroupBufferFree = systemFree;
    ASSERT_TRUE(installed) << shownErrors_;
    EXPECT_EQ(g_listedAdministrators, nullptr) << "the listing's buffer was freed";
    ASSERT_EQ(g_seenWrites.size(), 2u);
    EXPECT_EQ(g_seenWrites[0].sddl, "D:(A;OICI;GA;;;BA)");
    EXPECT_NE(g_seenWrites[1].sddl.find("(A;OICI;GA;;;SY)"), std::string::npos) << g_seenWrites[1].sddl;
    for (const SeenWrite& write : g_seenWrites) {
        EXPECT_EQ(write.path, d);
        EXPECT_EQ(write.what, static_cast<SECURITY_INFORMATION>(DACL_SECURITY_INFORMATION |
                                                                PROTECTED_DACL_SECURITY_INFORMATION));
    }
}

TEST(FirewallRule, FallbackCommandNamesThePanelRule) {
    EXPECT_EQ(FirewallFallbackCommand(), "netsh advfirewall firewall add rule name=\"" + ProductName() +
                                             ToGbk(L"面板端口") +
                                             "\" action=allow protocol=TCP dir=in localport=6689");
}

// Wine's firewall objects answer every question with success and report any port as
// open, so only the consistency of the decision can be seen here.
TEST(FirewallRule, DecisionFollowsWhatTheFirewallReportsUnderWinesPretendedFirewall) {
    const FirewallOutcome outcome = OpenPanelPortInFirewall();
    if (outcome.portWasOpen) {
        EXPECT_FALSE(outcome.ruleAdded);
        EXPECT_FALSE(outcome.fallbackRan);
    } else {
        EXPECT_TRUE(outcome.ruleAdded || outcome.fallbackRan);
    }
}

TEST(UninstallEntry, WrittenInThe64BitView) {
    ASSERT_TRUE(WriteUninstallEntry("D:\\ormvex0001\\"));
    const std::string key = Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName;
    EXPECT_EQ(ReadRegistryText(key, "UninstallString", kRegistryView64), "D:\\ormvex0001\\OrmVexPanel.exe uninstall");
}

}  // namespace
