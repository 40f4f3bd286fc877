// The status thread: the signal files every 500 ms, the engine's state every 2.5 s.
// It never opens a window and never waits for the engine: what it finds it hands to
// its duties, which post to the window's thread or end the process.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "foundation/unique_handle.h"

class CStatusThread {
public:
    struct Duties {
        std::function<void()> checkState;     // every fifth pass, the first about 2 s after start
        std::function<void()> showRequested;  // a second panel asked for the information dialog
        std::function<void()> quitRequested;  // the installer asked the panel to go; may end the process
    };

    CStatusThread() = default;
    ~CStatusThread() { Stop(); }
    CStatusThread(const CStatusThread&) = delete;
    CStatusThread& operator=(const CStatusThread&) = delete;

    // Watches `folder`'s signal files until `quitting` is set or Stop is called.
    bool Start(const std::string& folder, const std::atomic<int>& quitting, Duties duties);
    // Wakes the thread and waits until it has ended; a thread still busy after the
    // limit is stuck in the shell, and the process then ends without destroying what
    // the thread uses.
    void Stop();

private:
    static DWORD WINAPI Run(LPVOID self);
    void Watch();

    std::string showFile_;
    std::string quitFile_;
    const std::atomic<int>* quitting_ = nullptr;
    Duties duties_;
    UniqueHandleKernel stop_;  // set when the panel closes; wakes the thread at once
    UniqueHandleKernel thread_;
};
