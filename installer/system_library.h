// DLLs that Windows does not always take from the system folder (netapi32, wininet)
// are loaded at run time from the system folder only: an administrator often starts
// the installer from a downloads folder, where a planted DLL of the same name would
// otherwise run with the administrator's rights.
#pragma once
#include <windows.h>

#include "foundation/unique_handle.h"

// Makes the system folder the only place the loader looks for DLLs loaded from now
// on; the installer's first step. False where Windows lacks the call (and then the
// libraries below still come from the system folder by their full path).
bool LoadLibrariesFromSystemFolderOnly();

class CSystemLibrary {
public:
    // fileName: a bare DLL name such as L"wininet.dll".
    explicit CSystemLibrary(const wchar_t* fileName);

    bool Loaded() const { return static_cast<bool>(module_); }
    // The export `name` as a pointer of the type of `Function` (use decltype of the
    // declaration, which carries the calling convention); null when it is missing.
    template <typename Function>
    Function* Find(const char* name) const {
        if (!module_) return nullptr;
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(module_.get(), name)));
    }

private:
    UniqueModule module_;
};
