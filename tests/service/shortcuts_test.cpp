// Shortcuts written through the shell's link object and read back through it, and
// the autostart value in the machine's Run key.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "foundation/com_ptr.h"
#include "foundation/hardware.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/install_steps.h"
#include "panel/panel_values.h"
#include "service/service_test_support.h"
#include "support/test_support.h"

using namespace service_testing;
using testing_support::FileExists;
using testing_support::FolderExists;

namespace {

using LinkFields = testing_support::ShellLinkFields;
bool ReadLink(const std::string& linkPath, LinkFields& fields) { return testing_support::ReadShellLink(linkPath, fields); }

// SHGetSpecialFolderPathW's result is ignored, so a failed lookup leaves the zeroed buffer and
// gives an empty string. The path has no trailing separator, which is why callers prepend "\\".
std::string CommonPrograms() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_PROGRAMS, FALSE);
    return CStringUtil().WideToMulti(path);
}

// Opened under HKEY_LOCAL_MACHINE by the autostart tests.
const std::string kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

// Each case writes a numbered link into the scratch folder and reads it back through the shell.
// The working folder must equal the first three characters of the link path, e.g. "C:\\".
TEST(Shortcuts, CreateShortcutWritesItsFieldsAndTheLinkDriveRootAsWorkingFolder) {
    testing_support::ScratchFolder scratch;
    const std::string target = scratch / "prog\\OrmVexPanel.exe";
    ::CreateDirectoryA((scratch / "prog").c_str(), nullptr);
    ASSERT_TRUE(testing_support::WriteFileBytes(target, "MZ"));
    struct Case {
        const char* label;
        std::string icon;
        std::string arguments;
        std::wstring expectedIcon;
    };
    // Only an icon naming an existing file is stored. A folder, a missing file or an empty icon
    // all leave the link without an icon.
    const Case cases[] = {
        {"icon file and arguments", target, "uninstall", GbkToWide(target)},
        {"icon is a folder", scratch / "prog", "", L""},
        {"icon missing", scratch / "none.ico", "", L""},
        {"no icon", "", "", L""},
    };
    CHardware hardware;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // ++n gives each link its own name, e.g. the first ends in "1.lnk", so no case reads
        // another's link.
        const std::string link = scratch / (ToGbk(L"打开[防入侵]托盘") + std::to_string(++n) + ".lnk");
        // Success is reported as 1. Text passed in through ToGbk must come back from the shell
        // equal as wide text.
        EXPECT_EQ(hardware.CreateShortcut(link, target, c.icon, c.arguments, ToGbk(L"打开[防入侵]托盘")), 1);
        LinkFields fields;
        ASSERT_TRUE(ReadLink(link, fields));
        EXPECT_EQ(fields.target, GbkToWide(target));
        EXPECT_EQ(fields.arguments, GbkToWide(c.arguments));
        EXPECT_EQ(fields.description, L"打开[防入侵]托盘");
        EXPECT_EQ(fields.icon, c.expectedIcon);
        // The index is checked only when an icon was stored.
        if (!c.expectedIcon.empty()) {
            EXPECT_EQ(fields.iconIndex, 0);
        }
        EXPECT_EQ(fields.workingFolder, GbkToWide(link.substr(0, 3)));
    }
    // A bare drive is refused with 0, and no file named "C:" is left behind.
    EXPECT_EQ(hardware.CreateShortcut("C:", target, target, "", "x"), 0);
    EXPECT_FALSE(FileExists("C:"));
}

TEST(Shortcuts, DesktopShortcutUsesFallbackIconAndIsDeletedAgain) {
    CHardware hardware;
    // The link path below is built by appending the title, so the folder must end in exactly one
    // backslash and contain no doubled separator.
    const std::string desktop = hardware.GetDesktopFolder();
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(desktop.back(), '\\');
    EXPECT_EQ(desktop.find("\\\\"), std::string::npos);
    ASSERT_TRUE(FolderExists(desktop));

    const std::string title = ToGbk(L"防入侵集群系统");
    const std::string link = desktop + title + ".lnk";
    // A non-link file with the link's name is written first; ReadLink only succeeds if
    // CreateDesktopShortcut replaced it.
    ASSERT_TRUE(testing_support::WriteFileBytes(link, "stale"));
    // The icon path does not exist, so the fallback icon file is expected instead.
    hardware.CreateDesktopShortcut("C:\\OrmVex\\OrmVexPanel.exe", "C:\\OrmVex\\missing.ico", title);
    LinkFields fields;
    ASSERT_TRUE(ReadLink(link, fields));
    EXPECT_EQ(fields.target, L"C:\\OrmVex\\OrmVexPanel.exe");
    EXPECT_EQ(fields.arguments, L"");
    EXPECT_EQ(fields.description, L"防入侵集群系统");
    EXPECT_EQ(fields.icon, GbkToWide(Unscrambled(scrambled::kFallbackShortcutFile)));
    hardware.DeleteDesktopShortcut(title);
    EXPECT_FALSE(FileExists(link));
}

// The tray link is made as "打开[...]托盘"; an uninstall removes it and so the group.
TEST(Shortcuts, StartMenuShortcutsAreCreatedAndAllRemovedWithTheirGroup) {
    CHardware hardware;
    const std::string install = std::string(kInstallFolder);
    ::CreateDirectoryA(install.c_str(), nullptr);
    const std::string panel = install + "OrmVexPanel.exe";
    ASSERT_TRUE(testing_support::WriteFileBytes(panel, "MZ"));
    const std::string name = ToGbk(L"防入侵集群系统");
    // outer is the folder kept after deletion; group is the product's folder inside it, ending in
    // a separator so link names can be appended.
    const std::string outer = CommonPrograms() + ToGbk(L"\\Orm软件");
    const std::string group = outer + ToGbk(L"\\防入侵集群系统\\");

    const std::string site = install + "site.url";
    ASSERT_TRUE(testing_support::WriteFileBytes(site, "[InternetShortcut]"));
    hardware.CreateStartMenuShortcuts(install, site, name);
    struct Expected {
        std::string link;
        std::wstring target, icon, arguments, description;
    };
    const std::wstring panelWide = GbkToWide(panel);
    // The panel link targets the site file but carries the panel program's icon. The group's
    // uninstall link points at the uninstall link in the install folder.
    const Expected expected[] = {
        {group + ToGbk(L"打开[防入侵集群系统]托盘.lnk"), panelWide, panelWide, L"", L"打开[防入侵集群系统]托盘"},
        {group + ToGbk(L"打开[防入侵集群系统]面板.lnk"), GbkToWide(site), panelWide, L"",
         L"打开[防入侵集群系统]面板"},
        // The shell keeps the quoted target without its quotes.
        {install + "uninstall.lnk", panelWide, panelWide, L"uninstall", L"卸载防入侵集群系统"},
        {group + ToGbk(L"卸载[防入侵集群系统].lnk"), GbkToWide(install + "uninstall.lnk"),
         GbkToWide(install + "uninstall.lnk"), L"", L"卸载[防入侵集群系统]"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.link);
        LinkFields fields;
        ASSERT_TRUE(ReadLink(e.link, fields));
        EXPECT_EQ(fields.target, e.target);
        EXPECT_EQ(fields.icon, e.icon);
        EXPECT_EQ(fields.arguments, e.arguments);
        EXPECT_EQ(fields.description, e.description);
    }

    // An older installation's "显示[...]托盘" link goes too.
    const std::string older = group + ToGbk(L"显示[防入侵集群系统]托盘.lnk");
    ASSERT_TRUE(testing_support::WriteFileBytes(older, "old"));
    // Returns 1. Only the group's links are checked afterwards, because the install folder's
    // uninstall link is meant to stay.
    EXPECT_EQ(hardware.DeleteStartMenuShortcuts(name), 1);
    for (const Expected& e : {expected[0], expected[1], expected[3]}) EXPECT_FALSE(FileExists(e.link)) << e.link;
    EXPECT_FALSE(FileExists(older));
    EXPECT_FALSE(FolderExists(group));
    EXPECT_TRUE(FolderExists(outer)) << "the maker's folder stays";
    EXPECT_TRUE(FileExists(install + "uninstall.lnk")) << "goes with the installation folder";
}

TEST(Shortcuts, StartMenuGroupWithForeignFilesStays) {
    CHardware hardware;
    const std::string group = CommonPrograms() + ToGbk(L"\\Orm软件\\防入侵集群系统\\");
    // SHCreateDirectoryExA gives ERROR_SUCCESS only when it creates the folder, so the group must
    // not exist beforehand.
    ASSERT_TRUE(::SHCreateDirectoryExA(nullptr, group.c_str(), nullptr) == ERROR_SUCCESS);
    ASSERT_TRUE(testing_support::WriteFileBytes(group + "readme.txt", "x"));
    // "x" matches none of the group's links. The foreign file keeps the group folder, yet the call
    // still returns 1.
    EXPECT_EQ(hardware.DeleteStartMenuShortcuts("x"), 1);
    EXPECT_TRUE(FileExists(group + "readme.txt"));
}

TEST(Autostart, ValueIsQuotedPanelPathWithAutorunAndIsOverwritten) {
    CHardware hardware;
    const std::string first = ToGbk(L"C:\\防入侵\\OrmVexPanel.exe");
    // Both wordings succeed with an empty message. The second call replaces the first value under
    // the same name.
    EXPECT_EQ(hardware.SetAutorun("C:\\old\\OrmVexPanel.exe", "OrmVexPanel", kPanelAutorunWording), "");
    EXPECT_EQ(hardware.SetAutorun(first, "OrmVexPanel", kInstallerAutorunWording), "");
    const std::optional<RegistryValue> autostart = ReadRegistryValue(kRunKey, "OrmVexPanel");
    ASSERT_TRUE(autostart);
    EXPECT_EQ(autostart->type, static_cast<DWORD>(REG_SZ));
    // The stored data includes the terminating null byte.
    EXPECT_EQ(autostart->data, "\"" + first + "\" -autorun" + '\0');

    EXPECT_EQ(hardware.RemoveAutorun("OrmVexPanel"), 1);
    EXPECT_FALSE(ReadRegistryValue(kRunKey, "OrmVexPanel"));
    // Removing a value that is already gone returns 0.
    EXPECT_EQ(hardware.RemoveAutorun("OrmVexPanel"), 0) << "a missing value";
}

TEST(Autostart, MissingRunKeyGivesEachProgramsOpenErrorAndWritesNothing) {
    ASSERT_EQ(::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRunKey.c_str()), ERROR_SUCCESS);
    CHardware hardware;
    // Each wording gives its own message ending in error 2, the system's file-not-found code, and
    // neither call creates the key.
    EXPECT_EQ(hardware.SetAutorun("C:\\p.exe", "OrmVexPanel", kPanelAutorunWording), ToGbk(L"RegOpen失败：2"));
    EXPECT_EQ(hardware.SetAutorun("C:\\p.exe", "OrmVexPanel", kInstallerAutorunWording),
              ToGbk(L"RegOpenKey失败：2"));
    UniqueHKey key;
    EXPECT_NE(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey.c_str(), 0, KEY_READ, key.put()), ERROR_SUCCESS)
        << "the key is not created";
}
