#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "installer/folder_permissions.h"
#include "support/test_support.h"

namespace {

using testing_support::ScratchFolder;

std::string SidText(PSID sid) {
    LPSTR text = nullptr;
    ::ConvertSidToStringSidA(sid, &text);
    std::string s = text ? text : "";
    ::LocalFree(text);
    return s;
}

TEST(PermissionMask, Words) {
    struct Case {
        const char* word;
        ACCESS_MASK mask;
    } cases[] = {
        {"r", 0x80000000}, {"w", 0x40000000}, {"e", 0x20000000},  {"rw", 0xC0000000}, {"wr", 0xC0000000},
        {"re", 0xA0000000}, {"er", 0xA0000000}, {"we", 0x60000000}, {"ew", 0x60000000}, {"rwd", 0xC0010000},
        {"wrd", 0xC0010000}, {"red", 0xA0010000}, {"erd", 0xA0010000}, {"all", 0x10000000}, {"R", 0},
        {"rwe", 0},          {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PermissionMask(c.word), c.mask) << c.word;
}

TEST(SetPathPermission, RefusesBadInput) {
    ScratchFolder dir;
    PermissionContext context;
    EXPECT_EQ(SetPathPermission("", context, dir.Path(), "all", true), ToGbk(L"设置文件（夹）权限时传入的值不能为空"));
    EXPECT_EQ(SetPathPermission("SYSTEM", context, dir.Path(), "R", true), ToGbk(L"无效的权限信息：") + "R");
    EXPECT_EQ(SetPathPermission("SYSTEM", context, dir.Path(), "rwe", true), ToGbk(L"无效的权限信息：") + "rwe");
    EXPECT_EQ(SetPathPermission("nobody-here", context, dir.Path(), "all", true),
              ToGbk(L"无效的用户名：") + "nobody-here");
    EXPECT_EQ(SetPathPermission("everyone", context, dir / "missing", "all", false),
              ToGbk(L"路径名无效：") + dir / "missing");
}

TEST(SetPathPermission, AcceptsTheFixedGroupsInAnyCase) {
    ScratchFolder dir;
    PermissionContext context;
    EXPECT_EQ(SetPathPermission("eVeryOne", context, dir.Path(), "r", false), "");
    EXPECT_EQ(SetPathPermission("SYSTEM", context, dir.Path(), "all", false), "");
}

// The name comes from the system's own lookup of S-1-5-32-544, asked here
// independently, and leads back to that group. Wine names the group
// "Administrators", which is also the fallback; a localised Windows tells the two apart.
TEST(AdministratorsGroupName, IsTheSystemsNameOfTheGroup) {
    PSID admins = nullptr;
    ASSERT_TRUE(::ConvertStringSidToSidA("S-1-5-32-544", &admins));
    char name[256] = {}, domain[256] = {};
    DWORD nameSize = sizeof name, domainSize = sizeof domain;
    SID_NAME_USE use;
    const BOOL found = ::LookupAccountSidA(nullptr, admins, name, &nameSize, domain, &domainSize, &use);
    ::LocalFree(admins);
    ASSERT_TRUE(found) << ::GetLastError();
    const std::string groupName = AdministratorsGroupName();
    EXPECT_EQ(groupName, name);

    BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    DWORD sidSize = sizeof sid;
    domainSize = sizeof domain;
    ASSERT_TRUE(::LookupAccountNameA(nullptr, groupName.c_str(), sid, &sidSize, domain, &domainSize, &use))
        << groupName;
    EXPECT_EQ(SidText(sid), "S-1-5-32-544");
}

// Wine accepts SetNamedSecurityInfo but keeps the old list: the list that would be
// written is checked here, one step before the write.

TEST(BuildPermissionAclSeamBeforeTheIgnoredWrite, ReplaceLeavesOneInheritedEntry) {
    DWORD error = 0;
    const UniqueLocal<PACL> acl =
        BuildPermissionAcl(AdministratorsGroupName(), PermissionMask("all"), nullptr, true, &error);
    ASSERT_TRUE(acl) << error;
    ASSERT_EQ(acl.get()->AceCount, 1);
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(::GetAce(acl.get(), 0, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(ace->Mask, static_cast<ACCESS_MASK>(GENERIC_ALL));
    EXPECT_EQ(SidText(&ace->SidStart), "S-1-5-32-544");

    const UniqueLocal<PACL> merged =
        BuildPermissionAcl("SYSTEM", PermissionMask("all"), acl.get(), false, &error);
    ASSERT_TRUE(merged) << error;
    EXPECT_EQ(merged.get()->AceCount, 2);
}

// The same lists as they go to the system: a replacing call writes its entry alone, a
// merging one adds its entry to the folder's list, both as protected lists of a file
// object, owner, group and audit list untouched. The call still reaches Wine.
struct PermissionWrite {
    std::string path;
    SE_OBJECT_TYPE type;
    SECURITY_INFORMATION what;
    bool ownerGroupOrAudit;
    WORD entries;
};
std::vector<PermissionWrite> g_written;

DWORD WINAPI RecordWrite(LPSTR path, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PSID group,
                         PACL acl, PACL audit) {
    g_written.push_back({path, type, what, owner || group || audit, acl ? acl->AceCount : WORD(0)});
    return ::SetNamedSecurityInfoA(path, type, what, owner, group, acl, audit);
}

TEST(SetPathPermissionAtTheIgnoredWrite, WritesProtectedListsOnlyForValidCalls) {
    ScratchFolder dir;
    PermissionContext context;
    g_written.clear();
    setNamedSecurityInfo = &RecordWrite;
    EXPECT_EQ(SetPathPermission("SYSTEM", context, dir.Path(), "all", true), "");
    EXPECT_EQ(SetPathPermission("Everyone", context, dir.Path(), "r", false), "");
    EXPECT_NE(SetPathPermission("nobody-here", context, dir.Path(), "all", false), "");
    EXPECT_NE(SetPathPermission("SYSTEM", context, dir / "missing", "all", false), "");
    setNamedSecurityInfo = &::SetNamedSecurityInfoA;
    ASSERT_EQ(g_written.size(), 2u);
    for (const PermissionWrite& write : g_written) {
        EXPECT_EQ(write.path, dir.Path());
        EXPECT_EQ(write.type, SE_FILE_OBJECT);
        EXPECT_EQ(write.what, static_cast<SECURITY_INFORMATION>(DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION));
        EXPECT_FALSE(write.ownerGroupOrAudit);
    }
    EXPECT_EQ(g_written[0].entries, 1) << "a replacing write holds its one entry";
    EXPECT_GE(g_written[1].entries, 2) << "a merging write keeps the folder's entries";
}

}  // namespace
