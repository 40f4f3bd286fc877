/*
 * Finds and ends processes by image name through a Toolhelp snapshot, enables the debug privilege
 * for this process, and sweeps the notification-area toolbar with mouse-move messages.
 * ForEachProcess is the shared walk: IsProcessRunning stops it at the first match, while
 * KillProcessByName first asks for the debug privilege and then visits every entry, trying to end
 * each one with the same name other than itself. FindTrayToolbar locates the window that
 * RefreshTrayArea sweeps.
 */
#include <windows.h>
#include <tlhelp32.h>

#include "foundation/hardware.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"

namespace {

constexpr UINT kTerminatedExitCode = 1;
constexpr char kDebugPrivilege[] = "SeDebugPrivilege";

// Walks a process snapshot; the visitor returns false to stop early. False when the
// snapshot or its first entry cannot be read.
template <typename Visitor>
bool ForEachProcess(Visitor visit) {
    // UniqueFile closes the snapshot handle on every return path.
    UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    // dwSize must be set before Process32FirstW, or the call fails.
    entry.dwSize = sizeof(entry);
    if (!::Process32FirstW(snapshot.get(), &entry)) return false;
    do {
        // A false from the visitor ends the walk, yet the list still counts as read.
        if (!visit(entry)) break;
    } while (::Process32NextW(snapshot.get(), &entry));
    return true;
}

HWND FindTrayToolbar() {
    HWND tray = ::FindWindowA("Shell_TrayWnd", nullptr);
    if (!tray) return nullptr;
    HWND notify = ::FindWindowExA(tray, nullptr, "TrayNotifyWnd", nullptr);
    if (!notify) return nullptr;
    HWND pager = ::FindWindowExA(notify, nullptr, "SysPager", nullptr);
    // The toolbar sits under SysPager when there is one, else directly under TrayNotifyWnd; any
    // missing level gives nullptr.
    return ::FindWindowExA(pager ? pager : notify, nullptr, "ToolbarWindow32", nullptr);
}

}  // namespace

int CHardware::IsProcessRunning(const std::string& imageName) {
    if (imageName.empty()) return -1;
    const std::string wanted = LowerCopy(imageName);
    int found = 0;
    const bool listed = ForEachProcess([&](const PROCESSENTRY32W& entry) {
        // Both sides are lowercased, so "Ormvex.EXE" matches a wanted "ormvex.exe".
        if (LowerCopy(CStringUtil().WideToMulti(entry.szExeFile)) != wanted) return true;
        found = 1;
        return false;
    });
    // 0 when the walk finished without a match; -1 only when the snapshot could not be read.
    return listed ? found : -1;
}

int CHardware::KillProcessByName(const std::string& imageName) {
    if (imageName.empty()) return 0;
    // Its result is not checked; the walk goes on either way.
    EnableDebugPrivilege();
    const std::wstring wanted = CStringUtil().MultiToWide(LowerCopy(imageName));
    const DWORD self = ::GetCurrentProcessId();
    int result = 0;
    ForEachProcess([&](const PROCESSENTRY32W& entry) {
        const bool sameName = ::CompareStringOrdinal(entry.szExeFile, -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL;
        // The calling process is skipped even when its image name matches.
        if (!sameName || entry.th32ProcessID == self) return true;
        UniqueHandleKernel process(::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        // Once set, result stays 1; a process that cannot be opened or ended is passed over
        // without stopping the walk.
        if (process && ::TerminateProcess(process.get(), kTerminatedExitCode)) result = 1;
        return true;
    });
    return result;
}

int CHardware::EnableDebugPrivilege() {
    UniqueHandleKernel token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return 0;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueA(nullptr, kDebugPrivilege, &privileges.Privileges[0].Luid)) return 0;
    // The call succeeds even when the token lacks the privilege; only the last error tells.
    if (!::AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof(privileges), nullptr, nullptr)) return 0;
    // ERROR_NOT_ALL_ASSIGNED after a successful call gives 0 here.
    return ::GetLastError() == ERROR_SUCCESS ? 1 : 0;
}

int CHardware::RefreshTrayArea() {
    HWND toolbar = FindTrayToolbar();
    if (!toolbar) return 0;
    RECT rect{};
    ::GetWindowRect(toolbar, &rect);
    const int width = rect.right - rect.left;
    const int y = (rect.bottom - rect.top) / 2;
    int sent = 0;
    // The tray belongs to the shell: a shell that does not answer must not hold up
    // the caller (the uninstall refreshes it right after ending processes).
    const UINT kAnswerLimitMs = 100;
    // With a width of 200, x runs from 1 to 199, so at most 199 messages; a send that fails ends
    // the loop before counting it.
    for (int x = 1; x < width; ++x, ++sent) {
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutA(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, kAnswerLimitMs,
                                   &result))
            break;
    }
    return sent;
}
