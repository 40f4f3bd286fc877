// The installation itself, run on the installer's worker thread: prepare the folder,
// place the payload, let the engine set itself up, register the services, shortcuts,
// autostart value, firewall rule, start everything and show the success dialog.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "foundation/hardware.h"
#include "foundation/process.h"
#include "installer/run_failure.h"

struct InstallInputs {
    std::wstring pathField;     // the installation folder as typed
    bool upgrade = false;
    bool desktopLink = true;
    bool unattended = false;
    // Started by the command word "install": unattended, but a new installation is
    // finished as one through the window (the engine asked for its address, the
    // firewall rule), with the addresses logged instead of shown.
    bool silent = false;
    std::string logFolder;      // the run's update log is logFolder + "log\update.log"
    HMODULE payloadModule = nullptr;  // null: the installer itself
    DWORD engineSetupLimitMs = kEngineSetupLimitMs;  // the engine's "install" run
};

// The parts that belong to the dialog; they run on the worker thread.
struct InstallUi {
    std::function<void(const std::string& text)> showError;
    std::function<void()> hideSetupWindow;
    // Tells a running engine that an upgrade follows; run once the run holds the
    // machine's installer lock.
    std::function<void()> announceUpgrade;
    // Modal; returns when the user closes it.
    std::function<void(const std::string& localAddress, const std::string& publicAddress)> runSuccessDialog;
};

// The management addresses the run found, for the success dialog.
struct InstallAddresses {
    std::string local;
    std::string publicAddress;
};

// failureReason, when given, receives why a failed run failed (the line that went to
// the update log, or the text that was shown), and failureKind its kind.
bool DoInstall(const InstallInputs& inputs, const InstallUi& ui, InstallAddresses& addresses,
               std::string* failureReason = nullptr, RunFailure* failureKind = nullptr);

// Tells a running engine of the folder (ending with a backslash) that an upgrade
// follows; its answer does not matter.
void AnnounceUpgrade(const std::string& installFolder);

// The result line of a run: "升级完成！" for an upgrade.
std::string InstallResultLine(bool upgrade);
// Why a run did nothing: another installer run holds the machine's lock.
std::string SecondRunRefusal();

// The installer's wording of a failed autostart value.
inline constexpr AutorunWording kInstallerAutorunWording{L"RegOpenKey失败：", L"RegSetValueEx失败："};

// The shell's call that starts the programs of the installation: the engine and the
// watchdog with "/i", hidden, and the panel with "autorun", shown without activation.
// Wine shows no window for a console program whatever it is asked, so a test replaces
// the call to see the show command (and the rest) that would reach Windows.
using InstallShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
extern InstallShellExecuteFunction installShellExecute;
