#include "installer/install_run_lock.h"

#include <windows.h>

const wchar_t kInstallRunMutexName[] = L"Global\\OrmVexInstallRun";

CInstallRunLock::CInstallRunLock() : mutex_(::CreateMutexW(nullptr, FALSE, kInstallRunMutexName)) {
    if (!mutex_) return;
    // A run whose process died half-way leaves the mutex abandoned; running again is
    // how such a run is repaired.
    const DWORD waited = ::WaitForSingleObject(mutex_.get(), 0);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CInstallRunLock::~CInstallRunLock() {
    if (held_) ::ReleaseMutex(mutex_.get());
}
