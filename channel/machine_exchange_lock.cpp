#include "channel/machine_exchange_lock.h"

namespace {

constexpr wchar_t kExchangeMutexName[] = L"Global\\OrmVexEngineExchange";
// One exchange holds the lock at most about 4.2 s (40 polls 100 ms apart, the settle
// delay and the read); two of them waiting ahead of this one still fit.
constexpr DWORD kExchangeLockWaitMs = 10000;

}  // namespace

CMachineExchangeLock::CMachineExchangeLock() : CHeldMutex(kExchangeMutexName, kExchangeLockWaitMs) {}
