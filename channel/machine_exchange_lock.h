// The one engine exchange at a time on the whole machine. Every client of the
// engine (the panels of several logged-on sessions, a panel and the installer)
// shares the one answer file, whose name carries no request identifier: a second
// client would delete the first one's answer or read it as its own. An owner that
// died inside its exchange left a stale answer, which is removed like any other.
#pragma once
#include "foundation/held_mutex.h"

class CMachineExchangeLock : public CHeldMutex {
public:
    // Waits, bounded, for the machine's exchange mutex; Held() tells whether it came.
    CMachineExchangeLock();
};
