// The top-level windows of another process, as the tests look for them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// Top-level windows of a process with the given class (empty: any class), in the
// system's order; only the shown ones when `visibleOnly`.
std::vector<HWND> ProcessWindows(DWORD processId, const std::wstring& className, bool visibleOnly);
std::wstring ClassOf(HWND window);

}  // namespace testing_support
