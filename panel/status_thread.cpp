// The status thread: the signal files every 500 ms, the engine's state every 2.5 s.
// It never opens a window and never waits for the engine: the information dialog a
// second panel asks for runs on the window's thread, so this loop keeps going (and
// sees the installer's quit signal) while the dialog is open.
#include "foundation/files.h"
#include "channel/engine_endpoint.h"
#include "panel/ormvex_panel_dlg.h"
#include "panel/panel_values.h"
#include "resources/panel/resource.h"

namespace {
const DWORD kPassMs = 500;
const int kPassesPerCheck = 4;  // a check in every fifth pass, the first about 2 s after start
}  // namespace

DWORD WINAPI COrmVexPanelDlg::StatusThread(LPVOID parameter) {
    auto* window = static_cast<COrmVexPanelDlg*>(parameter);
    const std::string showFile = ProgramFolder() + "config\\showpanel.txt";
    const std::string quitFile = ProgramFolder() + "config\\quitpanel.txt";
    // Signals left from before the start are ignored.
    if (FileExistsReal(showFile)) DeleteFileForce(showFile);
    if (FileExistsReal(quitFile)) DeleteFileForce(quitFile);
    int counter = 0;
    while (!window->Quitting) {
        if (counter >= kPassesPerCheck) {
            window->CheckSystemState();
            counter = 0;
        } else {
            ++counter;
        }
        if (FileExistsReal(showFile)) {
            DeleteFileForce(showFile);
            ::PostMessageW(window->statusTarget_, kShowSignalMessage, 0, 0);
        }
        if (FileExistsReal(quitFile)) window->QuitOnSignal();
        // The closing window sets the event, so the thread ends without finishing its pause.
        if (::WaitForSingleObject(window->statusStop_.get(), kPassMs) == WAIT_OBJECT_0) break;
    }
    return 0;
}

// Ends the process from this thread: the window's thread may sit in an action for
// seconds, and the installer waits for the panel to go. Nothing is destroyed before
// the process ends, so no thread can be left using it.
void COrmVexPanelDlg::QuitOnSignal() {
    DeleteFileForce(ProgramFolder() + "config\\quitpanel.txt");
    Quitting = 1;
    trayIcon.Remove();
    ::ExitProcess(0);
}

void COrmVexPanelDlg::CheckSystemState() {
    // A waiting request owns the channel; its answer decides soon enough.
    if (channel.RequestBusy()) return;
    if (IsEngineReachable()) {
        std::string unusual = StatusReader.ReadString("unusual", "ORMVEX");
        SystemState = unusual.empty() ? kStateOn : unusual == "1" ? kStateOff : kStateAbnormal;
    } else {
        SystemState = kStateAbnormal;
    }
    // The icon, at every check; the tray icon skips it while it is not shown.
    static const UINT icons[] = {IDI_TRAY_ON, IDI_TRAY_OFF, IDI_TRAY_ABNORMAL};
    trayIcon.SetIconById(icons[SystemState]);
}
