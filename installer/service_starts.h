// How the installer brings both services up once the programs are in place.
#pragma once
#include "foundation/service_ctrl.h"

// The watchdog first, then the engine a moment later, as an upgrade and the second
// start of a new installation do.
void StartWatchdogThenEngine(CServiceCtrl& services);
