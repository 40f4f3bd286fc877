/*
 * Drives the installer end to end through its windows and collects what it showed and left behind.
 * UseShellDesktop sets the desktop that Wine gives to processes that name none, and enters it, so
 * the installer, the panel it launches and this driver share one desktop. InstallThroughTheWindows
 * then fills in the path, ticks the agreement, confirms, waits for the success dialog and records
 * what a user would have seen. The remaining helpers count processes by name, build an installer
 * with a swapped payload, run an unattended upgrade and read INI values for later checks.
 */
#include "lifecycle_driver.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/setup_driver.h"
#include "panel/panel_driver.h"
#include "support/payload_resource.h"
#include "support/test_support.h"

namespace lifecycle_testing {

namespace {

using setup_testing::kAgreeBox;
using testing_support::WaitFor;

const char kExplorerKey[] = "Software\\Wine\\Explorer";
const char kDesktopsKey[] = "Software\\Wine\\Explorer\\Desktops";
const char kShellDesktop[] = "shell";
const char kShellDesktopSize[] = "1280x800";
constexpr auto kSetupWindowLimit = 20s;
constexpr auto kTickLimit = 5s;
constexpr auto kQuestionLimit = 10s;
// Payload, engine set-up, services and the address lookup, on a busy machine.
constexpr auto kInstallLimit = 180s;
constexpr auto kInstallerEndLimit = 20s;

// Creates the key if it is missing. The size passed includes the terminating null, as REG_SZ data
// requires.
bool SetUserText(const char* keyPath, const char* name, const char* value) {
    UniqueHKey key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    return ::RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(strlen(value) + 1)) == ERROR_SUCCESS;
}

}  // namespace

// Both values are written before the desktop is entered, and a failure at either step returns
// false without entering it.
bool UseShellDesktop() {
    // Wine gives a process that names no desktop the one named here, so the
    // installer and the panel it starts share this desktop with the driver.
    if (!SetUserText(kExplorerKey, "Desktop", kShellDesktop)) return false;
    if (!SetUserText(kDesktopsKey, kShellDesktop, kShellDesktopSize)) return false;
    return panel_testing::EnterShellDesktop();
}

// Each window is awaited under its own limit. A failed ASSERT returns from this function at once,
// so seen holds only the steps that were reached.
void InstallThroughTheWindows(const std::wstring& folder, const std::string& shots, InstallSeen* seen) {
    using namespace setup_testing;
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kSetupWindowLimit);
    ASSERT_NE(dialog, nullptr) << "the setup window did not come";
    ::SendMessageW(::GetDlgItem(dialog, kPathField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    ClickControl(dialog, kAgreeTick);
    // The check state is polled up to kTickLimit rather than read once, since the click may not
    // have taken effect when ClickControl returns.
    ASSERT_TRUE(WaitFor(
        [&] { return ::SendMessageW(::GetDlgItem(dialog, kAgreeBox), BM_GETCHECK, 0, 0) == BST_CHECKED; }, kTickLimit));
    SaveScreenshot(dialog, shots + "setup_dialog");
    PressButton(dialog, IDOK);
    const MessageBoxSeen question = run.WaitMessageBox(kQuestionLimit);
    ASSERT_NE(question.window, nullptr) << "no confirmation after the install button";
    seen->question = question.text;
    PressButton(question.window, IDOK);
    HWND success = run.WaitSuccessDialog(kInstallLimit);
    // On failure the setup window's status line, converted to GBK, is printed to show where the
    // install stopped.
    ASSERT_NE(success, nullptr) << "no success dialog; status line: " << ToGbk(ChildText(dialog, kStatusLine));
    seen->shownAddress = ToGbk(ChildText(success, kAddressField));
    SaveScreenshot(success, shots + "success_dialog");
    PressButton(success, kCloseButton);
    // Whether the installer exited is recorded rather than asserted, which leaves that check to
    // the caller.
    seen->installerEnded = run.WaitExit(kInstallerEndLimit);
}

// Case-insensitive name match over a process snapshot; an empty vector means no such process was
// running when the snapshot was taken.
std::vector<DWORD> ProcessIds(const char* programName) {
    std::vector<DWORD> ids;
    UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot.get(), &entry); more; more = ::Process32Next(snapshot.get(), &entry))
        if (::lstrcmpiA(entry.szExeFile, programName) == 0) ids.push_back(entry.th32ProcessID);
    return ids;
}

// Returns an id only while exactly one panel process exists. With none, or two or more, it keeps
// waiting, and it returns 0 if the limit passes without exactly one.
DWORD WaitSinglePanel(std::chrono::milliseconds limit) {
    DWORD found = 0;
    WaitFor(
        [&] {
            const std::vector<DWORD> panels = ProcessIds("OrmVexPanel.exe");
            found = panels.size() == 1 ? panels.front() : 0;
            return found != 0;
        },
        limit);
    return found;
}

bool MakeInstallerWithPayload(const std::string& payloadZip, const std::string& target) {
    // The folder part of target is created first. An error because the folder already exists is
    // ignored, and the copy overwrites any earlier installer.
    const size_t slash = target.rfind('\\');
    ::CreateDirectoryA(target.substr(0, slash).c_str(), nullptr);
    if (!::CopyFileA((testing_support::TestProgramFolder() + "OrmVexInstall.exe").c_str(), target.c_str(), FALSE))
        return false;
    return testing_support::SwapPayload(target, payloadZip);
}

// True only if the process started and ended within limit. Its exit code is not checked, and a
// process still running at the limit is left running.
bool RunUnattendedUpgrade(const std::string& installer, std::chrono::milliseconds limit) {
    UniqueHandleKernel process = testing_support::StartProgram("\"" + installer + "\" update");
    return process && ::WaitForSingleObject(process.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
}

void Click(HWND dialog, int id) { testing_support::ClickControl(dialog, id); }

// A missing key or file gives an empty string, so an absent key cannot be told apart from an empty
// value. Values longer than 511 characters are cut short.
std::string IniText(const std::string& file, const char* section, const char* key) {
    char value[512] = {};
    ::GetPrivateProfileStringA(section, key, "", value, sizeof value, file.c_str());
    return value;
}

}  // namespace lifecycle_testing
