// A named mutex held for the lifetime of the object: the machine-wide locks of the
// engine exchange and of an installation run. "Global\" names reach every logged-on
// session.
#pragma once
#include <windows.h>

#include "foundation/unique_handle.h"

class CHeldMutex {
public:
    // Waits up to `waitMs` for the mutex (0: takes it only when it is free). A mutex
    // left abandoned by an owner that died counts as taken: what that owner left half
    // done is for the new owner to deal with.
    CHeldMutex(const wchar_t* name, DWORD waitMs);
    // Releases the mutex when it was taken.
    virtual ~CHeldMutex();
    CHeldMutex(const CHeldMutex&) = delete;
    CHeldMutex& operator=(const CHeldMutex&) = delete;

    bool Held() const { return held_; }

private:
    UniqueHandleKernel mutex_;
    bool held_ = false;
};
