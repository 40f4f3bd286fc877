// Granting an account or group rights on the installation folder, inherited below it.
#pragma once
#include <windows.h>
#include <accctrl.h>
#include <lmcons.h>

#include <string>
#include <vector>

#include "foundation/unique_handle.h"

// One per installation run: the local accounts and groups that names are checked
// against, and the security descriptor of the last call.
struct PermissionContext {
    std::vector<std::string> users;   // read anew at every call
    std::vector<std::string> groups;  // read once, plus "SYSTEM" and "Everyone"
    bool groupsRead = false;
    UniqueLocal<PSECURITY_DESCRIPTOR> descriptor;
};

// The access mask of a permission word ("r", "rw", "all", ...); 0 for an unknown word.
ACCESS_MASK PermissionMask(const std::string& word);

// The access list that SetPathPermission writes: the one entry alone (replace) or
// merged into current; empty on failure with the error in *error.
UniqueLocal<PACL> BuildPermissionAcl(const std::string& name, ACCESS_MASK mask, PACL current, bool replace, DWORD* error);

// Empty text on success, else a message for the user. Writes a protected list, so
// nothing is inherited from the parent folder any more.
std::string SetPathPermission(const std::string& name, PermissionContext& context, const std::string& path,
                              const std::string& word, bool replace);

// The system's call that writes an access list. Wine accepts the write and keeps the
// old list, so a test replaces the call to see every argument that would reach Windows.
using SetNamedSecurityFunction = DWORD(WINAPI*)(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
extern SetNamedSecurityFunction setNamedSecurityInfo;

// The system's listing of local groups (level 0) and the free of the buffers it hands
// out, by default those of the system folder's netapi32. Wine lists no groups, so a
// test replaces both together, to hand in groups of its own and to free its own
// buffers, and sees which names the permission calls then accept.
using LocalGroupEnumFunction = NET_API_STATUS(WINAPI*)(LPCWSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, PDWORD_PTR);
using NetBufferFreeFunction = NET_API_STATUS(WINAPI*)(LPVOID);
extern LocalGroupEnumFunction netLocalGroupEnum;
extern NetBufferFreeFunction netLocalGroupBufferFree;

// The local administrators group under the name this system gives it (localised
// systems have their own); "Administrators" when the lookup fails.
std::string AdministratorsGroupName();
