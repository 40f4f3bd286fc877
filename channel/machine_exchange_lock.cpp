#include "channel/machine_exchange_lock.h"

#include <windows.h>

namespace {

// Seen by every session: "Global\" reaches across the logged-on sessions.
constexpr wchar_t kExchangeMutexName[] = L"Global\\OrmVexEngineExchange";
// One exchange holds the lock at most about 4.2 s (40 polls 100 ms apart, the settle
// delay and the read); two of them waiting ahead of this one still fit.
constexpr DWORD kExchangeLockWaitMs = 10000;

}  // namespace

CMachineExchangeLock::CMachineExchangeLock()
    : mutex_(::CreateMutexW(nullptr, FALSE, kExchangeMutexName)) {
    if (!mutex_) return;
    const DWORD waited = ::WaitForSingleObject(mutex_.get(), kExchangeLockWaitMs);
    // An owner that died inside its exchange leaves the mutex abandoned; the answer
    // file it left is stale and is removed like any other.
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CMachineExchangeLock::~CMachineExchangeLock() {
    if (held_) ::ReleaseMutex(mutex_.get());
}
