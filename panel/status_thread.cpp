#include "panel/status_thread.h"

#include <utility>

#include "foundation/files.h"

namespace {
constexpr DWORD kPassMs = 500;
constexpr int kPassesPerCheck = 4;  // a check in every fifth pass, the first about 2 s after start
// The thread's longest step is a probe of the engine's endpoint and one read of a
// small file; one still busy after this long is stuck.
constexpr DWORD kStopLimitMs = 10000;
}  // namespace

bool CStatusThread::Start(const std::string& folder, const std::atomic<int>& quitting, Duties duties) {
    showFile_ = folder + "config\\showpanel.txt";
    quitFile_ = folder + "config\\quitpanel.txt";
    quitting_ = &quitting;
    duties_ = std::move(duties);
    stop_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_.reset(::CreateThread(nullptr, 0, &CStatusThread::Run, this, 0, nullptr));
    return static_cast<bool>(thread_);
}

void CStatusThread::Stop() {
    if (!thread_) return;
    if (stop_) ::SetEvent(stop_.get());
    if (::WaitForSingleObject(thread_.get(), kStopLimitMs) != WAIT_OBJECT_0) ::ExitProcess(0);
    thread_.reset();
}

DWORD WINAPI CStatusThread::Run(LPVOID self) {
    static_cast<CStatusThread*>(self)->Watch();
    return 0;
}

void CStatusThread::Watch() {
    // Signals left from before the start are ignored.
    if (FileExistsReal(showFile_)) DeleteFileForce(showFile_);
    if (FileExistsReal(quitFile_)) DeleteFileForce(quitFile_);
    int counter = 0;
    while (!*quitting_) {
        if (counter >= kPassesPerCheck) {
            duties_.checkState();
            counter = 0;
        } else {
            ++counter;
        }
        if (FileExistsReal(showFile_)) {
            DeleteFileForce(showFile_);
            duties_.showRequested();
        }
        if (FileExistsReal(quitFile_)) {
            DeleteFileForce(quitFile_);
            duties_.quitRequested();
        }
        // The closing window sets the event, so the thread ends without finishing its pause.
        if (::WaitForSingleObject(stop_.get(), kPassMs) == WAIT_OBJECT_0) break;
    }
}
