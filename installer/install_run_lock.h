// One installation run at a time on the whole machine: two installers (two sessions,
// or an unattended upgrade started while someone installs by hand) would stop each
// other's services, move each other's programs and share one staging folder. A run
// whose process died half-way left the mutex abandoned; running again is how such a
// run is repaired.
#pragma once
#include "foundation/held_mutex.h"

class CInstallRunLock : public CHeldMutex {
public:
    // Takes the machine's installer mutex if no other run holds it; never waits.
    CInstallRunLock();
};

// The machine-wide name of the installer's mutex.
extern const wchar_t kInstallRunMutexName[];
