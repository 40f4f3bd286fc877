#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <lm.h>
#include <sddl.h>

#include <memory>
#include <set>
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

// Wine lists no local groups. At the listing's seam the test hands out pages of groups
// in buffers of its own (freed only through the seam's free) and records every call.
struct GroupListing {
    // What the listing answers: one buffer per page; the last page's status.
    std::vector<std::vector<std::wstring>> pages;
    NET_API_STATUS lastStatus = NERR_Success;
    // What the product asked.
    struct Call {
        bool serverNull;
        DWORD level, preferredLength;
        DWORD_PTR resumeIn;
    };
    std::vector<Call> calls;
    std::set<LPVOID> handedOut;  // test buffers not freed yet
    int freedHere = 0, freedElsewhere = 0;
};
GroupListing* g_listing = nullptr;

// A level-0 buffer: the entries and then their names, in one block.
LPBYTE MakeGroupBuffer(const std::vector<std::wstring>& names) {
    size_t size = names.size() * sizeof(LOCALGROUP_INFO_0);
    for (const std::wstring& name : names) size += (name.size() + 1) * sizeof(wchar_t);
    auto* block = new BYTE[size];
    auto* entries = reinterpret_cast<LOCALGROUP_INFO_0*>(block);
    auto* text = reinterpret_cast<wchar_t*>(block + names.size() * sizeof(LOCALGROUP_INFO_0));
    for (size_t i = 0; i < names.size(); ++i) {
        entries[i].lgrpi0_name = text;
        text = std::copy(names[i].begin(), names[i].end(), text);
        *text++ = L'\0';
    }
    return block;
}

NET_API_STATUS WINAPI ListTestGroups(LPCWSTR server, DWORD level, LPBYTE* buffer, DWORD preferredLength, LPDWORD read,
                                     LPDWORD total, PDWORD_PTR resume) {
    GroupListing& listing = *g_listing;
    listing.calls.push_back({server == nullptr, level, preferredLength, resume ? *resume : DWORD_PTR(-1)});
    *buffer = nullptr;
    *read = 0;
    *total = 0;
    const size_t page = static_cast<size_t>(*resume);
    const bool last = page + 1 >= listing.pages.size();
    if (last && listing.lastStatus != NERR_Success && listing.lastStatus != ERROR_MORE_DATA) return listing.lastStatus;
    if (page >= listing.pages.size()) return NERR_Success;
    *buffer = MakeGroupBuffer(listing.pages[page]);
    listing.handedOut.insert(*buffer);
    *read = static_cast<DWORD>(listing.pages[page].size());
    for (const auto& p : listing.pages) *total += static_cast<DWORD>(p.size());
    *resume = page + 1;
    return last ? NERR_Success : ERROR_MORE_DATA;
}

NET_API_STATUS WINAPI FreeTestGroups(LPVOID buffer) {
    GroupListing& listing = *g_listing;
    if (listing.handedOut.erase(buffer)) {
        delete[] static_cast<BYTE*>(buffer);
        ++listing.freedHere;
        return NERR_Success;
    }
    ++listing.freedElsewhere;
    return ::NetApiBufferFree(buffer);
}

// Puts the test's listing in place for its lifetime.
class ListedGroups {
public:
    explicit ListedGroups(GroupListing& listing) {
        g_listing = &listing;
        netLocalGroupEnum = &ListTestGroups;
        netLocalGroupBufferFree = &FreeTestGroups;
    }
    ~ListedGroups() {
        netLocalGroupEnum = previousEnum_;
        netLocalGroupBufferFree = previousFree_;
        g_listing = nullptr;
    }
    ListedGroups(const ListedGroups&) = delete;
    ListedGroups& operator=(const ListedGroups&) = delete;

private:
    LocalGroupEnumFunction previousEnum_ = netLocalGroupEnum;
    NetBufferFreeFunction previousFree_ = netLocalGroupBufferFree;
};

// The names the listing gives, over all its pages and in any case, pass the name check
// (and a name the system knows is written); others are refused before any write. The
// listing is asked once per context, level 0, from this machine, for everything at
// once, and every page's buffer goes back through the free beside it.
TEST(SetPathPermissionAtTheGroupListingSeam, ListedGroupsOfEveryPageAreAcceptedNames) {
    ScratchFolder dir;
    GroupListing listing;
    listing.pages = {{L"Administrators", L"Benutzer"}, {L"Sicherungs-Operatoren"}};
    const std::string refused = ToGbk(L"无效的用户名：");
    PermissionContext context;
    std::vector<std::string> results;
    g_written.clear();
    {
        ListedGroups groups(listing);
        setNamedSecurityInfo = &RecordWrite;
        for (const char* name : {"administrators", "SICHERUNGS-OPERATOREN", "Hauptbenutzer", "SYSTEM"})
            results.push_back(SetPathPermission(name, context, dir.Path(), "all", true));
        setNamedSecurityInfo = &::SetNamedSecurityInfoA;
    }
    EXPECT_EQ(results[0], "") << "listed on the first page, known to the system";
    EXPECT_NE(results[1], refused + "SICHERUNGS-OPERATOREN") << "listed on the second page";
    EXPECT_EQ(results[2], refused + "Hauptbenutzer") << "not listed";
    EXPECT_EQ(results[3], "") << "always accepted";
    // The writes: the administrators' list and the system's, nothing for the others.
    ASSERT_EQ(g_written.size(), 2u);
    EXPECT_EQ(g_written[0].entries, 1);

    ASSERT_EQ(listing.calls.size(), 2u) << "both pages, read once for the context";
    for (size_t i = 0; i < listing.calls.size(); ++i) {
        EXPECT_TRUE(listing.calls[i].serverNull);
        EXPECT_EQ(listing.calls[i].level, 0u);
        EXPECT_EQ(listing.calls[i].preferredLength, static_cast<DWORD>(MAX_PREFERRED_LENGTH));
    }
    EXPECT_EQ(listing.calls[0].resumeIn, 0u);
    EXPECT_EQ(listing.calls[1].resumeIn, 1u) << "the resume handle the first page gave";
    EXPECT_TRUE(listing.handedOut.empty()) << "every page freed";
    EXPECT_EQ(listing.freedHere, 2);
    EXPECT_EQ(listing.freedElsewhere, 0);
}

// A listing that fails part way keeps the pages it gave; what it handed out is freed.
TEST(SetPathPermissionAtTheGroupListingSeam, AListingThatFailsPartWayKeepsWhatItListed) {
    ScratchFolder dir;
    GroupListing listing;
    listing.pages = {{L"Administrators"}, {L"Benutzer"}};
    listing.lastStatus = ERROR_ACCESS_DENIED;
    PermissionContext context;
    std::string listed, lost;
    {
        ListedGroups groups(listing);
        listed = SetPathPermission("Administrators", context, dir.Path(), "r", false);
        lost = SetPathPermission("Benutzer", context, dir.Path(), "r", false);
    }
    EXPECT_EQ(listed, "");
    EXPECT_EQ(lost, ToGbk(L"无效的用户名：") + "Benutzer");
    ASSERT_EQ(listing.calls.size(), 2u);
    EXPECT_TRUE(listing.handedOut.empty());
    EXPECT_EQ(listing.freedHere, 1);
}

// By default the seam is netapi32's own listing and free. (Wine lists no groups and
// hands out no buffer for its empty list, so the free of a listed buffer cannot be
// watched here; a buffer of netapi32's own allocation stands in for one.)
TEST(SetPathPermissionAtTheGroupListingSeam, TheDefaultsAreTheSystemsOwn) {
    LPBYTE direct = nullptr, throughSeam = nullptr;
    DWORD directRead = 0, directTotal = 0, seamRead = 0, seamTotal = 0;
    DWORD_PTR directResume = 0, seamResume = 0;
    const NET_API_STATUS directStatus =
        ::NetLocalGroupEnum(nullptr, 0, &direct, MAX_PREFERRED_LENGTH, &directRead, &directTotal, &directResume);
    const NET_API_STATUS seamStatus =
        netLocalGroupEnum(nullptr, 0, &throughSeam, MAX_PREFERRED_LENGTH, &seamRead, &seamTotal, &seamResume);
    if (direct) ::NetApiBufferFree(direct);
    if (throughSeam) {
        EXPECT_EQ(netLocalGroupBufferFree(throughSeam), static_cast<NET_API_STATUS>(NERR_Success));
    }
    EXPECT_EQ(seamStatus, directStatus);
    EXPECT_EQ(seamRead, directRead);
    EXPECT_EQ(seamTotal, directTotal);
    LPVOID allocated = nullptr;
    ASSERT_EQ(::NetApiBufferAllocate(64, &allocated), static_cast<NET_API_STATUS>(NERR_Success));
    EXPECT_EQ(netLocalGroupBufferFree(allocated), static_cast<NET_API_STATUS>(NERR_Success));
}

}  // namespace
