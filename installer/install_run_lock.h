// One installation run at a time on the whole machine: two installers (two sessions,
// or an unattended upgrade started while someone installs by hand) would stop each
// other's services, move each other's programs and share one staging folder.
#pragma once
#include "foundation/unique_handle.h"

class CInstallRunLock {
public:
    // Takes the machine's installer mutex if no other run holds it; never waits.
    CInstallRunLock();
    // Releases the mutex when it was taken.
    ~CInstallRunLock();
    CInstallRunLock(const CInstallRunLock&) = delete;
    CInstallRunLock& operator=(const CInstallRunLock&) = delete;

    bool Held() const { return held_; }

private:
    UniqueHandleKernel mutex_;
    bool held_ = false;
};

// The machine-wide name of the installer's mutex ("Global\" reaches every session).
extern const wchar_t kInstallRunMutexName[];
