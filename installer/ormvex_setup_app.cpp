#include "installer/ormvex_setup_app.h"

#include <windows.h>
#include <commctrl.h>

#include "installer/ormvex_setup_dlg.h"
#include "installer/setup_values.h"
#include "installer/silent_process.h"
#include "installer/system_library.h"

namespace {
constexpr DWORD kCommonControlClasses = 0xFF;  // ICC_WIN95_CLASSES
constexpr UINT kInterruptedExitCode = ExitCodeOf(RunFailure::Interrupted);

COrmVexSetupApp theApp;
}  // namespace

BOOL COrmVexSetupApp::InitInstance() {
    // A silent installation shows no window at all.
    const SilentRequest silent = ParseSilentCommandLine(::GetCommandLineW());
    if (silent.asked) {
        exitCode_ = RunSilentProcess(silent);
        return FALSE;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, kCommonControlClasses};
    ::InitCommonControlsEx(&controls);
    CreateSetupFonts(::GetSystemMetrics(SM_CXSCREEN));
    // The setup window; the process ends with it.
    {
        COrmVexSetupDlg dialog;
        dialog.DoModal();
        // Interrupted by the user: the worker is ended with the process where it
        // stands, before the dialog and the program's globals are destroyed under it.
        // No detach code of any library runs, so a lock the worker held cannot stop
        // the end either.
        if (dialog.WorkerRunning()) ::TerminateProcess(::GetCurrentProcess(), kInterruptedExitCode);
        exitCode_ = dialog.ExitCode();
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: from the system folder only, never from the
    // folder the installer was started from.
    LoadLibrariesFromSystemFolderOnly();
    return RunApplication(instance);
}
