#include "support/process_windows.h"

namespace testing_support {

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

std::vector<HWND> ProcessWindows(DWORD processId, const std::wstring& className, bool visibleOnly) {
    struct Search {
        DWORD id;
        std::wstring className;
        bool visibleOnly;
        std::vector<HWND> found;
    } search{processId, className, visibleOnly, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) WINAPI -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner != s->id) return TRUE;
            if (s->visibleOnly && !::IsWindowVisible(window)) return TRUE;
            if (!s->className.empty() && ClassOf(window) != s->className) return TRUE;
            s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace testing_support
