// Drives the real OrmVexInstall.exe from outside, the way a user does: starts a copy
// of it, finds its windows, reads their texts, types the path, clicks the tick boxes
// and buttons and answers its message boxes.
#pragma once
#include <windows.h>

#include <chrono>
#include <string>

#include "foundation/unique_handle.h"
#include "support/service_state.h"
#include "support/test_support.h"

namespace setup_testing {

using namespace std::chrono_literals;

// Control ids of the installer's windows, taken from its resource header in
// setup_driver.cpp alone: the panel's resource header, read beside this one by the
// tests of the whole product, gives other numbers to the same macro names.
extern const int kPathField, kChooseButton, kStatusLine, kTitleLine, kVersionLine;
extern const int kDesktopBox, kAgreeBox;    // the hidden tick boxes that hold the choice
extern const int kDesktopTick, kAgreeTick;  // the pictures the user clicks
extern const int kKindPicture, kMessageText, kCloseButton;
extern const int kAddressField, kOpenArea, kCopyArea;
extern const int kAgreementLink, kProductLink;

std::wstring SetupTitle();  // "Orm·防入侵集群系统 - V1.1.0"
std::wstring Text(HWND window);
std::wstring ChildText(HWND window, int id);
// The installation record in the Windows folder.
std::string RecordPath();
void WriteRecord(const std::string& appPath);
std::string ReadRecord(const std::string& key);
// An installed folder: config\cache.ini with "curr_version" in section ORMVEX, an
// engine file and the log folder.
void PrepareInstallation(const std::string& folder, const std::string& version);
// The whole update log of an installation folder.
std::string UpdateLog(const std::string& folder);
using testing_support::ServiceState;
// The engine of the folder, asked on its channel for its local address.
std::string EngineLocalUrl(const std::string& folder);
// Saves the screen area of the window as C:\screenshots\<name>.bmp.
bool SaveScreenshot(HWND window, const std::string& name);
// Presses a button the way the dialog sees a click: its command notification. A button
// that a user could not reach within 5 s (testing_support::WhyStillNotReachable) fails
// the test instead.
void PressButton(HWND dialog, int id);
// What a double click on a notifying control (a tick picture, a link label, a click
// area) tells its dialog: the click, then the double click, each as WM_COMMAND with the
// control's own handle. Sent, so both were handled when this returns.
void SendDoubleClickNotifications(HWND dialog, int id);
using testing_support::ClickControl;

struct MessageBoxSeen {
    HWND window = nullptr;
    std::wstring title;
    std::wstring text;
    bool cancelShown = false;
    // The kind picture as the screen shows it (testing_support::KindColour); -1 when it
    // never painted in one of the kind colours.
    int kindColour = -1;
};

// Presses `button` of a message box the run showed and waits until the box is gone;
// false when it is still there after the limit.
bool AnswerMessageBox(const MessageBoxSeen& box, int button, std::chrono::milliseconds limit = 5s);

// The command line of the first running process with this program file name (as
// Toolhelp lists it, compared without letter case), read from its process block;
// empty when none runs.
std::wstring RunningCommandLine(const std::wstring& programName);

// address_service.exe at the build's address-service address, answering
// "<ip>" + answer + "</ip>" until the object goes.
class AddressService {
public:
    explicit AddressService(const std::string& answer);
    ~AddressService();
    AddressService(const AddressService&) = delete;
    AddressService& operator=(const AddressService&) = delete;
    // True once a GET of the build's address gives exactly its answer.
    bool WaitAnswering(std::chrono::milliseconds limit = 40s) const;

private:
    std::string answer_;
    UniqueHandleKernel process_;
};

class SetupRun {
public:
    // Copies the installer to C:\setup\ and starts it with `arguments`.
    explicit SetupRun(const std::string& arguments = "");
    // The same with the installer's payload (its "ZIP" 130 resource) replaced by the
    // archive at payloadArchive before it starts.
    SetupRun(const std::string& arguments, const std::string& payloadArchive);
    ~SetupRun();
    SetupRun(const SetupRun&) = delete;
    SetupRun& operator=(const SetupRun&) = delete;

    DWORD Id() const { return id_; }
    // The setup window once it is there; null after the limit.
    HWND WaitSetupWindow(std::chrono::milliseconds limit = 20s);
    // Whether the installer still runs and which top-level windows it has: what a
    // test that waited in vain reports.
    std::string Situation() const;
    // The next message box of the process; window null after the limit.
    MessageBoxSeen WaitMessageBox(std::chrono::milliseconds limit = 20s);
    // The success dialog (the window holding the address field).
    HWND WaitSuccessDialog(std::chrono::milliseconds limit = 120s);
    bool WaitExit(std::chrono::milliseconds limit);
    bool IsRunning() const;
    // The process's exit code once it has ended; STILL_ACTIVE while it runs.
    DWORD ExitCode() const;
    // Ends the installer from outside, as a crash or a power cut would.
    void Kill();

private:
    void Start(const std::string& program, const std::string& arguments);

    UniqueHandleKernel process_;
    DWORD id_ = 0;
};

// Types the folder into the setup window, ticks the agreement (seen ticked through the
// hidden box it drives), presses install and confirms the installation question.
void StartNewInstallation(SetupRun& run, HWND dialog, const std::wstring& folder);

}  // namespace setup_testing
