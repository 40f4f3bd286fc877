// The system's folder-browsing dialog, started at a folder the user had already.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <string>

class CBrowseFolder {
public:
    CBrowseFolder();
    virtual ~CBrowseFolder();
    CBrowseFolder(const CBrowseFolder&) = delete;
    CBrowseFolder& operator=(const CBrowseFolder&) = delete;

    // 1: a folder was chosen (Path() holds it); 0: cancelled; -1: no shell allocator.
    int Browse(const std::string& startPath, HWND owner);
    std::string Path() const { return m_pszPath.get(); }

    // The shell's folder dialog; tests put a recorder here to see the calling thread's
    // COM mode at the call (Wine's dialog initialises COM itself, so the dialog cannot
    // show whether the caller did).
    using ShellBrowseFunction = LPITEMIDLIST(WINAPI*)(LPBROWSEINFOA);
    static ShellBrowseFunction shellBrowse;

private:
    static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data);
    std::unique_ptr<char[]> m_pszPath;
};
