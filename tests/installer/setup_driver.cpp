#include "setup_driver.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <vector>

#include "channel/engine_channel.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "installer/address_lookup.h"
#include "resources/installer/resource.h"
#include "support/payload_resource.h"
#include "support/process_windows.h"
#include "support/test_support.h"

namespace setup_testing {

const int kPathField = IDC_EDIT_PATH, kChooseButton = IDC_BUTTON_CHOOSE, kStatusLine = IDC_STATUS,
          kTitleLine = IDC_TITLE, kVersionLine = IDC_VERSION;
const int kDesktopBox = IDC_CHECK_DESKTOP, kAgreeBox = IDC_CHECK_AGREE;
const int kDesktopTick = IDC_TICK_DESKTOP, kAgreeTick = IDC_TICK_AGREE;
const int kKindPicture = IDC_KIND_PICTURE, kMessageText = IDC_MESSAGE_TEXT, kCloseButton = IDC_CLOSE;
const int kAddressField = IDC_ADDRESS, kOpenArea = IDC_OPEN_PANEL, kCopyArea = IDC_COPY_ADDRESS;
const int kAgreementLink = IDC_LINK_AGREEMENT, kProductLink = IDC_LINK_PRODUCT;

namespace {

constexpr char kInstaller[] = "OrmVexInstall.exe";
// Both the copy destination and the installer's working folder in SetupRun::Start, so a relative
// path typed into the setup window resolves below it.
constexpr char kSetupFolder[] = "C:\\setup\\";
constexpr char kAddressService[] = "address_service.exe";

// A built program copied into the prefix: the build folder may be reachable only
// through a long "unix" path, which a command line does not carry well.
std::string CopiedProgram(const char* name) {
    std::string source = testing_support::TestProgramFolder();
    if (source.compare(0, 5, "unix\\") == 0) source = "\\\\?\\" + source;
    ::CreateDirectoryA(kSetupFolder, nullptr);
    const std::string program = std::string(kSetupFolder) + name;
    // FALSE lets an existing copy be overwritten, so every run starts from the build's current
    // file; a failed copy is recorded, but the path is still returned.
    EXPECT_TRUE(::CopyFileA((source + name).c_str(), program.c_str(), FALSE)) << name;
    return program;
}

// A partial read counts as failure, so a half-filled PEB or parameter block is never used by
// RunningCommandLine.
template <typename T>
bool ReadRemote(HANDLE process, const void* address, T& value) {
    SIZE_T read = 0;
    return ::ReadProcessMemory(process, address, &value, sizeof value, &read) && read == sizeof value;
}

// "#32770" is the standard dialog class; the setup window, message boxes and the success dialog
// are all looked for among these windows.
std::vector<HWND> ProcessDialogs(DWORD processId) {
    return testing_support::ProcessWindows(processId, L"#32770", true);
}

}  // namespace

// WaitSetupWindow compares captions with this exact text, so a change to the installer's title or
// version must be made here too.
std::wstring SetupTitle() { return L"Orm·防入侵集群系统 - V1.1.0"; }

// GetWindowText gives only the caption of another process's window; an edit
// control's text comes with WM_GETTEXT.
std::wstring Text(HWND window) {
    // SMTO_ABORTIFHUNG returns at once for a hung window, and the limit bounds a slow one. On
    // failure the zeroed buffer gives an empty string. WM_GETTEXT copies at most 2047 characters
    // plus the terminator, so longer text comes back cut.
    constexpr UINT kAnswerLimitMs = 5000;
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, kAnswerLimitMs,
                          &copied);
    return text;
}

std::wstring ChildText(HWND window, int id) { return Text(::GetDlgItem(window, id)); }

std::string RecordPath() {
    // The record is an INI-format file in the Windows folder; WriteRecord and ReadRecord both use
    // its "ormvex" section.
    char folder[MAX_PATH] = {};
    ::GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\ormvex.db";
}

void WriteRecord(const std::string& appPath) {
    ASSERT_TRUE(::WritePrivateProfileStringA("ormvex", "apppath", appPath.c_str(), RecordPath().c_str()));
}

// A missing key or file gives the "" default, so tests use "" to mean "never written". Values
// longer than 511 characters come back cut.
std::string ReadRecord(const std::string& key) {
    char value[512] = {};
    ::GetPrivateProfileStringA("ormvex", key.c_str(), "", value, sizeof value, RecordPath().c_str());
    return value;
}

// `folder` must end in a backslash, since sub-paths are appended directly: "C:\ormvexold\" +
// "config". Failures of CreateDirectoryA, as on an existing folder, are not checked, so it can be
// used on a folder that is already there. The engine file is a stub whose exact content later
// tests compare, to tell whether an upgrade replaced it.
void PrepareInstallation(const std::string& folder, const std::string& version) {
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::CreateDirectoryA((folder + "config").c_str(), nullptr);
    ::CreateDirectoryA((folder + "log").c_str(), nullptr);
    ASSERT_TRUE(::WritePrivateProfileStringA("ORMVEX", "curr_version", version.c_str(),
                                             (folder + "config\\cache.ini").c_str()));
    ASSERT_TRUE(testing_support::WriteFileBytes(folder + "ormvex.exe", "MZ old engine"));
}

// Like PrepareInstallation, this expects a folder ending in a backslash.
std::string UpdateLog(const std::string& folder) { return testing_support::ReadFileText(folder + "log\\update.log"); }

std::string EngineLocalUrl(const std::string& folder) {
    std::string answer;
    // Only the part of the "geturl" reply between the localurl tags is kept.
    CEngineChannel(folder).SendEngineCommand("geturl", "", answer);
    return TextBetween(answer, "<localurl>", "</localurl>");
}

// The forced synchronous repaint and the WM_NULL round trip (at most 5 s) make sure the window's
// thread has handled its paint messages before the screen area is captured.
bool SaveScreenshot(HWND window, const std::string& name) {
    // The window and its children paint before the picture is taken.
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::SetForegroundWindow(window);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    return testing_support::SaveScreenshot(window, name);
}

// Posted rather than sent, so a handler that opens a modal message box does not block the test;
// callers then wait for the effect, for example with WaitMessageBox. A button a user could not
// reach fails the test, and nothing is posted.
void PressButton(HWND dialog, int id) {
    HWND button = ::GetDlgItem(dialog, id);
    const std::string why = testing_support::WhyStillNotReachable(button);
    if (!why.empty()) {
        ADD_FAILURE() << "a user could not press button " << id << ": " << why;
        return;
    }
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool AnswerMessageBox(const MessageBoxSeen& box, int button, std::chrono::milliseconds limit) {
    PressButton(box.window, button);
    // False when the box still exists after `limit`, so a test can tell an answer that was ignored
    // from one that worked.
    return testing_support::WaitFor([&] { return !::IsWindow(box.window); }, limit);
}

void SendDoubleClickNotifications(HWND dialog, int id) {
    // A handler may open a page through the shell first.
    constexpr UINT kHandledLimitMs = 30000;
    // The notification carries the control's own handle in lParam, as a real STN notification
    // does.
    const LPARAM control = reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id));
    DWORD_PTR ignored = 0;
    // The click always comes before the double click, the order a real double click produces. Each
    // send waits until its handler has returned or the limit has passed.
    for (WORD code : {static_cast<WORD>(STN_CLICKED), static_cast<WORD>(STN_DBLCLK)})
        ::SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(id, code), control, SMTO_NORMAL, kHandledLimitMs, &ignored);
}

// The first process whose file name matches without letter case sets `id`, and that ends the loop.
// Its PEB is then located, followed by its parameter block and the command-line buffer. Length is
// in bytes, so a Length of 40 gives 20 wide characters. No process, no access or any failed query
// or read gives an empty string, so callers cannot tell a missing process from an unreadable one.
std::wstring RunningCommandLine(const std::wstring& programName) {
    UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD id = 0;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more && !id; more = ::Process32NextW(snapshot.get(), &entry))
        if (_wcsicmp(entry.szExeFile, programName.c_str()) == 0) id = entry.th32ProcessID;
    if (!id) return std::wstring();
    UniqueHandleKernel process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
    PROCESS_BASIC_INFORMATION basic{};
    ULONG size = 0;
    if (!process || ::NtQueryInformationProcess(process.get(), ProcessBasicInformation, &basic, sizeof basic, &size) != 0)
        return std::wstring();
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    if (!ReadRemote(process.get(), basic.PebBaseAddress, peb) ||
        !ReadRemote(process.get(), peb.ProcessParameters, parameters))
        return std::wstring();
    std::wstring line(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    SIZE_T read = 0;
    if (!::ReadProcessMemory(process.get(), parameters.CommandLine.Buffer, line.data(), parameters.CommandLine.Length,
                             &read))
        return std::wstring();
    return line;
}

// The helper gets "--ip <answer>" on its command line; answer_ is kept so WaitAnswering can
// compare the exact body it serves.
AddressService::AddressService(const std::string& answer) : answer_(answer) {
    const std::string program = CopiedProgram(kAddressService);
    process_ = testing_support::StartProgram("\"" + program + "\" --ip " + answer);
    EXPECT_TRUE(process_) << program;
}

// The helper is ended with up to 5 s to go, so it is gone before the next test starts another one.
AddressService::~AddressService() {
    if (process_) {
        ::TerminateProcess(process_.get(), 0);
        ::WaitForSingleObject(process_.get(), 5000);
    }
}

// The address is unscrambled once. The check is then retried every 200 ms until a GET succeeds
// with the exact body. A failed GET or any other body counts as "not yet".
bool AddressService::WaitAnswering(std::chrono::milliseconds limit) const {
    const std::wstring address = CStringUtil().MultiToWide(Unscrambled(scrambled::kAddressServiceUrl));
    return testing_support::WaitFor(
        [&] {
            std::string body;
            return HttpGet(address, body) && body == "<ip>" + answer_ + "</ip>";
        },
        limit, 200ms);
}

SetupRun::SetupRun(const std::string& arguments) { Start(CopiedProgram(kInstaller), arguments); }

// The payload is swapped in the copy, never in the build's file. A failed swap is recorded, but
// the installer still starts.
SetupRun::SetupRun(const std::string& arguments, const std::string& payloadArchive) {
    const std::string program = CopiedProgram(kInstaller);
    EXPECT_TRUE(testing_support::SwapPayload(program, payloadArchive)) << payloadArchive;
    Start(program, arguments);
}

// CreateProcessA may write into its command-line buffer, so it is given the writable `line`; the
// program path goes unquoted ahead of the arguments. The thread handle is closed at the end of
// this scope, while the process handle moves into process_. When the start fails, the zeroed
// PROCESS_INFORMATION leaves process_ empty and id_ 0.
void SetupRun::Start(const std::string& program, const std::string& arguments) {
    std::string line = program;
    if (!arguments.empty()) line += " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, kSetupFolder, &startup,
                                 &process));
    UniqueHandleKernel thread(process.hThread);
    process_.reset(process.hProcess);
    id_ = process.dwProcessId;
}

// Only a run that is still going is ended, with exit code 99 as Kill uses, so a finished run keeps
// its own exit code for ExitCode.
SetupRun::~SetupRun() {
    if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.get(), 99);
        ::WaitForSingleObject(process_.get(), 5000);
    }
}

// Each poll rescans all dialogs, and the last match wins. Requiring the path-field child keeps
// message boxes that carry the same caption from matching. After the limit it records a failure
// with Situation() and returns null.
HWND SetupRun::WaitSetupWindow(std::chrono::milliseconds limit) {
    HWND found = nullptr;
    testing_support::WaitFor(
        [&] {
            for (HWND window : ProcessDialogs(id_))
                if (Text(window) == SetupTitle() && ::GetDlgItem(window, kPathField)) found = window;
            return found != nullptr;
        },
        limit);
    if (!found) ADD_FAILURE() << "no setup window within " << limit.count() << " ms: " << Situation();
    return found;
}

// Whether the installer still runs, and every top-level window it has, shown or not.
std::string SetupRun::Situation() const {
    // An empty handle or a failed exit-code query reads as "did not start". Class names and
    // captions are converted to GBK for the narrow failure text.
    DWORD code = 0;
    std::string text = process_ && ::GetExitCodeProcess(process_.get(), &code)
                           ? (code == STILL_ACTIVE ? "the installer runs" : "the installer ended with " + std::to_string(code))
                           : "the installer did not start";
    std::string windows;
    for (HWND window : testing_support::ProcessWindows(id_, L"", false))
        windows += "; window " + ToGbk(testing_support::ClassOf(window)) + " \"" + ToGbk(Text(window)) + "\"" +
                   (::IsWindowVisible(window) ? " shown" : " hidden");
    return text + (windows.empty() ? "; no window" : windows);
}

// A message box is any dialog of the process with the message-text child; the last one found wins.
// Its title, text and Cancel visibility are read once. The kind colour is polled for up to 2 s and
// stays -1 if no known colour shows.
MessageBoxSeen SetupRun::WaitMessageBox(std::chrono::milliseconds limit) {
    MessageBoxSeen seen;
    testing_support::WaitFor(
        [&] {
            for (HWND window : ProcessDialogs(id_))
                if (::GetDlgItem(window, kMessageText)) seen.window = window;
            return seen.window != nullptr;
        },
        limit);
    if (seen.window) {
        seen.title = ChildText(seen.window, kTitleLine);
        seen.text = ChildText(seen.window, kMessageText);
        seen.cancelShown = ::IsWindowVisible(::GetDlgItem(seen.window, IDCANCEL)) != FALSE;
        // A box that has only just appeared may not have painted its picture yet.
        HWND picture = ::GetDlgItem(seen.window, kKindPicture);
        testing_support::WaitFor([&] { return (seen.kindColour = testing_support::KindColourOf(picture)) != -1; },
                                 2s);
    }
    return seen;
}

// The success dialog is told apart by its address field. A null result after the limit adds no
// failure here; callers assert on it.
HWND SetupRun::WaitSuccessDialog(std::chrono::milliseconds limit) {
    HWND found = nullptr;
    testing_support::WaitFor(
        [&] {
            for (HWND window : ProcessDialogs(id_))
                if (::GetDlgItem(window, kAddressField)) found = window;
            return found != nullptr;
        },
        limit);
    return found;
}

// The limit's milliseconds are cast to DWORD. The result is true only when the process ended
// within it.
bool SetupRun::WaitExit(std::chrono::milliseconds limit) {
    return ::WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
}

// Exit code 99 marks a run ended from outside, the same as the destructor; up to 5 s are given for
// the process to go.
void SetupRun::Kill() {
    ::TerminateProcess(process_.get(), 99);
    ::WaitForSingleObject(process_.get(), 5000);
}

// Starts as STILL_ACTIVE, so a failed query reads the same as a run still going.
DWORD SetupRun::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
}

// A zero-time wait that times out means the process has not ended yet.
bool SetupRun::IsRunning() const { return ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

// The path is replaced with WM_SETTEXT. The agreement is ticked and polled for up to 5 s through
// its hidden box. Install is pressed, and the question has 10 s to appear. The question must show
// Cancel, which the refusals tested in setup_gui_test.cpp do not, and is then confirmed with OK.
// ASSERT failures return from this function only, so callers must check HasFatalFailure
// themselves.
void StartNewInstallation(SetupRun& run, HWND dialog, const std::wstring& folder) {
    ::SendMessageW(::GetDlgItem(dialog, kPathField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    ClickControl(dialog, kAgreeTick);
    ASSERT_TRUE(testing_support::WaitFor(
        [&] { return ::SendMessageW(::GetDlgItem(dialog, kAgreeBox), BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5s));
    PressButton(dialog, IDOK);
    MessageBoxSeen question = run.WaitMessageBox(10s);
    ASSERT_NE(question.window, nullptr);
    ASSERT_TRUE(question.cancelShown) << ToGbk(question.text);
    ASSERT_TRUE(AnswerMessageBox(question, IDOK));
}

}  // namespace setup_testing
