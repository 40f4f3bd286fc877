/*
 * Starts the watchdog service, pauses 100 ms, then starts the engine service, in that fixed order.
 */
#include "installer/service_starts.h"

#include <windows.h>

#include "foundation/product.h"

namespace {

constexpr DWORD kBetweenServiceStartsMs = 100;

}  // namespace

void StartWatchdogThenEngine(CServiceCtrl& services) {
    services.Start(kWatchdogServiceName);
    ::Sleep(kBetweenServiceStartsMs);
    services.Start(kEngineServiceName);
}
