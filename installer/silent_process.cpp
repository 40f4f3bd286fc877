#include "installer/silent_process.h"

#include <windows.h>

#include <memory>

#include "foundation/unique_handle.h"

namespace {

struct SilentRun {
    explicit SilentRun(const SilentRequest& request) : install(request) {}
    CSilentInstall install;
    RunFailure failure = RunFailure::StepFailed;  // until the worker stores its own
};

DWORD WINAPI SilentWorker(LPVOID argument) {
    SilentRun& run = *static_cast<SilentRun*>(argument);
    run.failure = run.install.Run();
    return 0;
}

// Ended from outside while the run is at work: the logs say so and the process ends
// where it stands, as the window's interrupt does.
[[noreturn]] void EndInterrupted(SilentRun& run) {
    run.install.LogInterrupted();
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(ExitCodeOf(RunFailure::Interrupted)));
    ::ExitProcess(static_cast<UINT>(ExitCodeOf(RunFailure::Interrupted)));
}

LRESULT CALLBACK SilentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* run = reinterpret_cast<SilentRun*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_CLOSE:
            if (run) EndInterrupted(*run);
            return 0;
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            if (wParam && run) EndInterrupted(*run);
            return 0;
        default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

UniqueWindow CreateSilentWindow(SilentRun& run) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &SilentWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kSilentWindowClass;
    ::RegisterClassExW(&windowClass);
    // Never shown: a top-level window only so that close requests and the session's end reach it.
    return UniqueWindow(::CreateWindowExW(0, kSilentWindowClass, L"OrmVexInstall", WS_OVERLAPPED, 0, 0, 0, 0,
                                          nullptr, nullptr, windowClass.hInstance, &run));
}

// Handles the window's messages until the worker has ended.
void PumpUntilEnded(HANDLE worker) {
    while (::MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

}  // namespace

int RunSilentProcess(const SilentRequest& request) {
    auto run = std::make_unique<SilentRun>(request);
    const UniqueWindow window = CreateSilentWindow(*run);
    const UniqueHandleKernel worker(::CreateThread(nullptr, 0, &SilentWorker, run.get(), 0, nullptr));
    if (!worker) return ExitCodeOf(RunFailure::StepFailed);
    PumpUntilEnded(worker.get());
    return ExitCodeOf(run->failure);
}
