/*
 * Grants one account or group a right on a path after a fixed order of checks: non-empty inputs, a
 * known permission word, a name among the local users or groups, and an existing path. The first
 * failing check returns its message and stops. The path's current access list is then read, merged
 * with or replaced by one granting entry, and written back. The netapi32 calls are loaded once per
 * process. Group listing, its buffer free and the final write go through replaceable pointers,
 * while user listing calls the loaded function directly.
 */
#include "installer/folder_permissions.h"

#include <aclapi.h>
#include <lm.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "installer/system_library.h"
#include "foundation/unique_handle.h"
#include "foundation/wow64_fs_guard.h"

namespace {

// Up to two spellings of one right; an unused second slot is null.
struct PermissionWord {
    const char* words[2];
    ACCESS_MASK mask;
};

// Letter order is fixed except for the listed swaps: "wr" gives read and write, but "dwr" or "RW"
// match nothing.
constexpr PermissionWord kPermissionWords[] = {
    {{"r", nullptr}, GENERIC_READ},
    {{"w", nullptr}, GENERIC_WRITE},
    {{"e", nullptr}, GENERIC_EXECUTE},
    {{"rw", "wr"}, GENERIC_READ | GENERIC_WRITE},
    {{"re", "er"}, GENERIC_READ | GENERIC_EXECUTE},
    {{"we", "ew"}, GENERIC_WRITE | GENERIC_EXECUTE},
    {{"rwd", "wrd"}, GENERIC_READ | GENERIC_WRITE | DELETE},
    {{"red", "erd"}, GENERIC_READ | GENERIC_EXECUTE | DELETE},
    {{"all", nullptr}, GENERIC_ALL},
};

// The account enumeration of netapi32, from the system folder's copy, loaded once.
struct NetApiCalls {
    CSystemLibrary library{L"netapi32.dll"};
    decltype(::NetUserEnum)* userEnum = library.Find<decltype(::NetUserEnum)>("NetUserEnum");
    decltype(::NetLocalGroupEnum)* groupEnum = library.Find<decltype(::NetLocalGroupEnum)>("NetLocalGroupEnum");
    decltype(::NetApiBufferFree)* bufferFree = library.Find<decltype(::NetApiBufferFree)>("NetApiBufferFree");
};

const NetApiCalls& NetApi() {
    // Built on first use and kept until the process ends, so the library is loaded once however
    // many calls follow.
    static const NetApiCalls calls;
    return calls;
}

NET_API_STATUS WINAPI SystemLocalGroupEnum(LPCWSTR server, DWORD level, LPBYTE* buffer, DWORD preferredLength,
                                           LPDWORD read, LPDWORD total, PDWORD_PTR resume) {
    // A missing export gives an error status, which EnumerateNames treats as an empty listing.
    if (!NetApi().groupEnum) return ERROR_PROC_NOT_FOUND;
    return NetApi().groupEnum(server, level, buffer, preferredLength, read, total, resume);
}

NET_API_STATUS WINAPI SystemBufferFree(LPVOID buffer) {
    return NetApi().bufferFree ? NetApi().bufferFree(buffer) : ERROR_PROC_NOT_FOUND;
}

// Calls a NetXxxEnum function (level 0) page by page and collects the names it lists;
// every buffer it hands out goes back through freeBuffer.
template <typename Info, typename Enumerate>
std::vector<std::string> EnumerateNames(Enumerate enumerate, NetBufferFreeFunction freeBuffer, LPWSTR Info::*name) {
    std::vector<std::string> names;
    CStringUtil util;
    DWORD_PTR resume = 0;
    NET_API_STATUS status;
    do {
        LPBYTE buffer = nullptr;
        DWORD read = 0, total = 0;
        status = enumerate(&buffer, &read, &total, &resume);
        // Entries are read only from a successful or partial page, and a buffer is freed whatever
        // the status. The loop asks for the next page while the status says more data, with the
        // resume value carrying the position.
        if ((status == NERR_Success || status == ERROR_MORE_DATA) && buffer) {
            const Info* entries = reinterpret_cast<const Info*>(buffer);
            for (DWORD i = 0; i < read; ++i) names.push_back(util.WideToMulti(entries[i].*name));
        }
        if (buffer) freeBuffer(buffer);
    } while (status == ERROR_MORE_DATA);
    return names;
}

std::vector<std::string> LocalUserNames() {
    const NetApiCalls& net = NetApi();
    if (!net.userEnum || !net.bufferFree) return std::vector<std::string>();
    return EnumerateNames<USER_INFO_0>(
        [&net](LPBYTE* buffer, DWORD* read, DWORD* total, DWORD_PTR* resume) {
            // NetUserEnum keeps its position in a DWORD, so the resume value is narrowed in and
            // written back for every page.
            DWORD handle = static_cast<DWORD>(*resume);
            const NET_API_STATUS status =
                net.userEnum(nullptr, 0, FILTER_NORMAL_ACCOUNT, buffer, MAX_PREFERRED_LENGTH, read, total, &handle);
            *resume = handle;
            return status;
        },
        net.bufferFree, &USER_INFO_0::usri0_name);
}

std::vector<std::string> LocalGroupNames() {
    std::vector<std::string> names = EnumerateNames<LOCALGROUP_INFO_0>(
        [](LPBYTE* buffer, DWORD* read, DWORD* total, DWORD_PTR* resume) {
            return netLocalGroupEnum(nullptr, 0, buffer, MAX_PREFERRED_LENGTH, read, total, resume);
        },
        netLocalGroupBufferFree, &LOCALGROUP_INFO_0::lgrpi0_name);
    // Appended after the listing, so these two names pass the check even when the listing fails or
    // omits them.
    names.push_back("SYSTEM");
    names.push_back("Everyone");
    return names;
}

bool ContainsIgnoringCase(const std::vector<std::string>& names, const std::string& name) {
    const std::string wanted = LowerCopy(name);
    for (const std::string& n : names)
        if (LowerCopy(n) == wanted) return true;
    return false;
}

}  // namespace

ACCESS_MASK PermissionMask(const std::string& word) {
    for (const PermissionWord& p : kPermissionWords)
        for (const char* w : p.words)
            if (w && word == w) return p.mask;
    return 0;
}

UniqueLocal<PACL> BuildPermissionAcl(const std::string& name, ACCESS_MASK mask, PACL current, bool replace,
                                     DWORD* error) {
    // A writable, null-ended copy, because the trustee name field takes a non-const pointer.
    std::vector<char> trustee(name.begin(), name.end());
    trustee.push_back('\0');
    EXPLICIT_ACCESS_A access{};
    access.grfAccessPermissions = mask;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    access.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    access.Trustee.ptstrName = trustee.data();
    UniqueLocal<PACL> acl;
    // With replace, the old list is left out and the result holds just this entry; otherwise the
    // entry is merged into current.
    const DWORD result = ::SetEntriesInAclA(1, &access, replace ? nullptr : current, acl.put());
    if (error) *error = result;
    // Cleared on failure so the caller tests only the pointer, with the reason in *error.
    if (result != ERROR_SUCCESS) acl.reset();
    return acl;
}

std::string SetPathPermission(const std::string& name, PermissionContext& context, const std::string& path,
                              const std::string& word, bool replace) {
    if (name.empty() || path.empty() || word.empty()) return ToGbk(L"设置文件（夹）权限时传入的值不能为空");
    const ACCESS_MASK mask = PermissionMask(word);
    if (!mask) return ToGbk(L"无效的权限信息：") + word;
    context.users = LocalUserNames();
    if (!context.groupsRead) {
        context.groups = LocalGroupNames();
        context.groupsRead = true;
    }
    if (!ContainsIgnoringCase(context.users, name) && !ContainsIgnoringCase(context.groups, name))
        return ToGbk(L"无效的用户名：") + name;
    if (!PathExistsReal(path, false)) return ToGbk(L"路径名无效：") + path;

    // Lives to the end of the function, so both the read and the write of the list happen under
    // it.
    RedirectionOff redirection;
    PACL current = nullptr;  // points into the descriptor
    // The descriptor is kept in the context and owns the memory that current points into. Current
    // therefore stays usable until the next call replaces it, and it must last through
    // BuildPermissionAcl.
    DWORD status = ::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                           nullptr, &current, nullptr, context.descriptor.put());
    if (status != ERROR_SUCCESS)
        return "GetNamedSecurityInfo" + ToGbk(L"：") + path + ToGbk(L"，错误号：") + IntText(static_cast<int>(status));

    const UniqueLocal<PACL> acl = BuildPermissionAcl(name, mask, current, replace, &status);
    if (!acl) return "SetEntriesInAcl" + ToGbk(L"失败：") + IntText(static_cast<int>(status));

    // Written as a protected list: nothing is inherited from the parent any more.
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    std::vector<char> target(path.begin(), path.end());
    target.push_back('\0');
    // Goes through the replaceable pointer, with a mutable copy of the path because its first
    // parameter is non-const.
    status = setNamedSecurityInfo(target.data(), SE_FILE_OBJECT, what, nullptr, nullptr, acl.get(), nullptr);
    if (status != ERROR_SUCCESS)
        return "SetNamedSecutiryInfo" + ToGbk(L"失败：") + path + ToGbk(L"，错误号：") +
               IntText(static_cast<int>(status));
    return std::string();
}

SetNamedSecurityFunction setNamedSecurityInfo = &::SetNamedSecurityInfoA;
LocalGroupEnumFunction netLocalGroupEnum = &SystemLocalGroupEnum;
NetBufferFreeFunction netLocalGroupBufferFree = &SystemBufferFree;

std::string AdministratorsGroupName() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    // The built-in administrators group: the NT authority with two subauthorities, the builtin
    // domain and the admins alias.
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                    &sid))
        return "Administrators";
    ScopeExit freeSid([sid] { ::FreeSid(sid); });
    char name[256] = {}, domain[256] = {};
    DWORD nameSize = sizeof name, domainSize = sizeof domain;
    SID_NAME_USE use;
    // A failed lookup, including a name longer than the 256-byte buffers, or an empty name falls
    // back to the English name.
    if (!::LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use) || !name[0])
        return "Administrators";
    return name;
}
