/*
 * Creates or opens the named mutex without owning it, then waits for it, and held_ records whether
 * ownership was gained.
 */
#include "foundation/held_mutex.h"

CHeldMutex::CHeldMutex(const wchar_t* name, DWORD waitMs) : mutex_(::CreateMutexW(nullptr, FALSE, name)) {
    if (!mutex_) return;
    const DWORD waited = ::WaitForSingleObject(mutex_.get(), waitMs);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CHeldMutex::~CHeldMutex() {
    if (held_) ::ReleaseMutex(mutex_.get());
}
