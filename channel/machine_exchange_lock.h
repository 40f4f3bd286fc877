// The one engine exchange at a time on the whole machine. Every client of the
// engine (the panels of several logged-on sessions, a panel and the installer)
// shares the one answer file, whose name carries no request identifier: a second
// client would delete the first one's answer or read it as its own.
#pragma once
#include "foundation/unique_handle.h"

class CMachineExchangeLock {
public:
    // Waits, bounded, for the machine's exchange mutex; Held() tells whether it came.
    CMachineExchangeLock();
    // Releases the mutex when it was taken.
    ~CMachineExchangeLock();
    CMachineExchangeLock(const CMachineExchangeLock&) = delete;
    CMachineExchangeLock& operator=(const CMachineExchangeLock&) = delete;

    bool Held() const { return held_; }

private:
    UniqueHandleKernel mutex_;
    bool held_ = false;
};
