/*
 * Gives the panel tests their helpers. It moves the test thread onto a desktop named "shell" that
 * has a taskbar and starts copies of the built panel program there, keeping each one's handle and
 * id under one index. It finds the panel's dialogs by polling until a child text or the title
 * matches exactly. Input is posted to controls as keyboard messages. The tray icon's state is read
 * from a copy of the screen, and menu contents and DPI come from a probe DLL loaded into the
 * panel, which writes its result files under C:\. PanelScene's constructor enters the desktop and
 * places the program, so it must come before Start; its destructor ends processes still running.
 */
#include "panel_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/product.h"
#include "resources/panel/resource.h"
#include "support/registry_values.h"
#include "support/test_support.h"

namespace panel_testing {

namespace {

const char kPanelProgramFile[] = "OrmVexPanel.exe";
// Posted to the main window by OpenPanelTrayMenu with WM_RBUTTONDOWN as lParam, in the shape of a
// notification-area callback message.
const UINT kTrayCallback = WM_USER + 100;
const WPARAM kTrayIconId = 134;
constexpr auto kMenuLimit = 10s;
constexpr auto kPaintLimit = 10s;
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string BuiltProgram(const std::string& name) {
    std::string folder = testing_support::TestProgramFolder();
    if (folder.compare(0, 5, "unix\\") == 0) folder = "\\\\?\\" + folder;
    return folder + name;
}

// WM_GETTEXT itself: GetWindowText does not ask a window of another process, so an
// edit control's content would come back empty.
std::wstring TextOf(HWND window) {
    // The buffer is zero-filled, so a window that does not answer within the 5000 ms timeout
    // yields an empty string. A text longer than 1023 characters comes back cut at that length.
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000, &copied);
    return text;
}

const wchar_t kDesktop[] = L"shell";
constexpr auto kDesktopLimit = 20s;

// Enumerates the desktop's top-level windows and keeps the first whose class equals `className`.
// Returning FALSE from the callback stops the enumeration at that window. The result is null when
// no window matches.
HWND FindOnDesktop(HDESK desktop, const std::wstring& className) {
    struct Search {
        std::wstring className;
        HWND found;
    } search{className, nullptr};
    ::EnumDesktopWindows(
        desktop,
        [](HWND window, LPARAM data) WINAPI -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (testing_support::ClassOf(window) != s->className) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// A desktop with a taskbar and a notification area, as on a server; this thread
// moves onto it so that it sees the panel's windows and the screen the user sees.
bool EnterShellDesktop() {
    // When the "shell" desktop does not exist yet, starts explorer onto a new desktop of that name
    // at 1280x800. It then polls up to 20 s until the desktop can be opened. The process and
    // thread handles are closed on leaving this block.
    HDESK desktop = ::OpenDesktopW(kDesktop, 0, FALSE, GENERIC_ALL);
    if (!desktop) {
        std::string line = "explorer.exe /desktop=shell,1280x800";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return false;
        UniqueHandleKernel p(process.hProcess), t(process.hThread);
        testing_support::WaitFor([&] { return (desktop = ::OpenDesktopW(kDesktop, 0, FALSE, GENERIC_ALL)) != nullptr; },
                                 kDesktopLimit);
        if (!desktop) return false;
    }
    // The desktop may exist before its taskbar does; TrayIconState and the tray menu need
    // Shell_TrayWnd, so it is waited for here.
    if (!testing_support::WaitFor([&] { return FindOnDesktop(desktop, L"Shell_TrayWnd") != nullptr; }, kDesktopLimit))
        return false;
    // SetThreadDesktop fails when this thread already owns windows or hooks on its current
    // desktop, so this has to run before the test creates any.
    return ::SetThreadDesktop(desktop) != FALSE;
}

// WaitPanelMainWindow compares a dialog's own text with this whole string, version included, so it
// must match the panel's title exactly.
std::wstring MainWindowTitle() { return L"Orm·防入侵集群系统 - V1.1.0"; }

std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    // GW_CHILD followed by GW_HWNDNEXT walks only the direct children in Z order; grandchildren
    // are not read.
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        texts.push_back(TextOf(child));
    return texts;
}

std::wstring ChildText(HWND window, int id) { return TextOf(::GetDlgItem(window, id)); }

RECT WindowRect(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r;
}

HWND FindDialogWithText(DWORD processId, const std::wstring& text) {
    // "#32770" is the dialog window class. Each dialog's direct children are compared by whole,
    // exact text, and the first dialog in ProcessWindows' order that has a match is returned.
    for (HWND dialog : ProcessWindows(processId, L"#32770", true)) {
        for (const std::wstring& child : ChildTexts(dialog))
            if (child == text) return dialog;
    }
    return nullptr;
}

void TypeText(HWND control, const std::wstring& text) {
    // The field's whole text is selected first, so typing replaces it.
    ::SendMessageW(control, EM_SETSEL, 0, -1);
    // Nothing is typed for an empty text, so the Delete key removes the selection instead.
    if (text.empty()) PressKey(control, VK_DELETE);
    for (wchar_t c : text) {
        // A key without shift goes down and up; the dialog's message loop translates
        // it into the character, as for a real key. Anything else arrives as the
        // character alone, since the target's keyboard state has no shift down.
        SHORT key = ::VkKeyScanW(c);
        // VkKeyScanW gives -1 when no key produces the character, and a non-zero high byte when
        // Shift, Ctrl or Alt is needed. For example, 'a' takes the key path, while 'A' or '%' on a
        // US layout is posted as WM_CHAR with a repeat count of 1.
        if (key == -1 || HIBYTE(key) != 0) {
            ::PostMessageW(control, WM_CHAR, c, 1);
            continue;
        }
        WPARAM virtualKey = LOBYTE(key);
        UINT scan = ::MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
        // lParam holds the repeat count 1 in bits 0 to 15 and the scan code from bit 16 on.
        LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
        // Bits 30 and 31 both set mark the key as previously down and now being released.
        LPARAM up = down | (static_cast<LPARAM>(3) << 30);  // was down, is going up
        ::PostMessageW(control, WM_KEYDOWN, virtualKey, down);
        ::PostMessageW(control, WM_KEYUP, virtualKey, up);
    }
}

// The notification area copied off the screen in one piece: a poll must see the icon
// as it is at that moment, and one pixel query per point would take a good part of a
// second.
int TrayIconState() {
    // Counts pixels of the taskbar's rectangle that equal each of three exact colours, which are
    // not anti-aliased shades. It returns the index with the highest count, so counts {5, 40, 12}
    // give 1. On equal counts the lower index wins, because only a strictly greater count replaces
    // it. With no matching pixel, or no taskbar, the result is -1.
    HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray) return -1;
    RECT r = WindowRect(tray);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return -1;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    UniqueScreenDC screen(::GetDC(nullptr));
    void* bits = nullptr;
    UniqueBitmap picture(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueDC memory(::CreateCompatibleDC(screen.get()));
    HGDIOBJ old = ::SelectObject(memory.get(), picture.get());
    // Copies the taskbar window's rectangle, in screen coordinates, from the screen into the DIB
    // selected into the memory DC.
    const bool copied = ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), r.left, r.top, SRCCOPY) != FALSE;
    ::GdiFlush();
    ::SelectObject(memory.get(), old);
    int counts[3] = {0, 0, 0};
    if (copied && bits) {
        const auto* pixel = static_cast<const DWORD*>(bits);
        for (int i = 0; i < width * height; ++i) {
            // The top byte of a 32-bit DIB pixel is not part of the colour, so it is masked off
            // before comparing.
            const DWORD c = pixel[i] & 0xFFFFFF;  // 0x00RRGGBB
            if (c == 0x52C41A) ++counts[0];
            if (c == 0x8C8C8C) ++counts[1];
            if (c == 0xF5222D) ++counts[2];
        }
    }
    int best = -1, most = 0;
    for (int i = 0; i < 3; ++i)
        if (counts[i] > most) most = counts[best = i];
    return best;
}

// engine_ is constructed before this body, so Folder() is already valid here. CreateDirectoryA's
// result is ignored because the config folder may already exist.
PanelScene::PanelScene() {
    EXPECT_TRUE(EnterShellDesktop());
    ::CreateDirectoryA((Folder() + "config").c_str(), nullptr);
    EXPECT_TRUE(::CopyFileA(BuiltProgram(kPanelProgramFile).c_str(), (Folder() + kPanelProgramFile).c_str(), FALSE));
}

// Only processes that have not ended are terminated, with exit code 99. UniqueHandleKernel then
// closes every handle.
PanelScene::~PanelScene() {
    for (auto& process : processes_) {
        if (::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process.get(), 99);
    }
}

// An empty `folder` means the scene's own folder. An existing file there is overwritten.
bool PanelScene::PlacePanelProgram(const std::string& folder) {
    const std::string target = (folder.empty() ? Folder() : folder) + kPanelProgramFile;
    return ::CopyFileA(BuiltProgram(kPanelProgramFile).c_str(), target.c_str(), FALSE) != FALSE;
}

size_t PanelScene::Start(const std::string& arguments) { return StartFrom(Folder(), arguments); }

// The path is quoted, so a folder with blanks stays one word, and the arguments follow after one
// blank. The working directory is the program's folder. processes_ and ids_ grow together, so the
// returned index selects both the handle and the id.
size_t PanelScene::StartFrom(const std::string& folder, const std::string& arguments) {
    std::string line = "\"" + folder + kPanelProgramFile + "\"";
    if (!arguments.empty()) line += " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // lpDesktop takes a non-const char*, hence the writable array. Starting the panel on "shell"
    // puts its windows where EnterShellDesktop moved this thread.
    char desktop[] = "shell";
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                                 &process));
    UniqueHandleKernel thread(process.hThread);
    processes_.emplace_back(process.hProcess);
    ids_.push_back(process.dwProcessId);
    return processes_.size() - 1;
}

bool PanelScene::WaitExit(size_t index, std::chrono::milliseconds limit, DWORD* exitCode) {
    // Returns false on timeout or wait failure. The exit code is read only once the process has
    // ended.
    if (::WaitForSingleObject(processes_[index].get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return false;
    if (exitCode) ::GetExitCodeProcess(processes_[index].get(), exitCode);
    return true;
}

bool PanelScene::IsRunning(size_t index) const {
    // A zero-time wait that times out means the process handle is not yet signalled, that is, the
    // process is still running.
    return ::WaitForSingleObject(processes_[index].get(), 0) == WAIT_TIMEOUT;
}

HWND WaitPanelMainWindow(DWORD processId, std::chrono::milliseconds limit) {
    HWND found = nullptr;
    testing_support::WaitFor(
        [&] {
            // Of all the matching dialogs, the one last in ProcessWindows' order is kept.
            for (HWND window : ProcessWindows(processId, L"#32770", false))
                if (TextOf(window) == MainWindowTitle()) found = window;
            return found != nullptr;
        },
        limit);
    return found;
}

HWND PanelScene::WaitMainWindow(std::chrono::milliseconds limit, size_t index) {
    return WaitPanelMainWindow(ids_[index], limit);
}

bool PanelScene::WaitResident(std::chrono::milliseconds limit, size_t index) {
    return WaitPanelResident(ids_[index], limit);
}

bool WaitPanelResident(DWORD processId, std::chrono::milliseconds limit) {
    auto start = std::chrono::steady_clock::now();
    HWND window = WaitPanelMainWindow(processId, limit);
    if (!window) return false;
    // The time spent finding the window is taken off the limit. With 20 s and the window found
    // after 3 s, 17 s remain for the hiding step.
    auto left = limit - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Minimised, then hidden: the start-up timer is running. Hiding a window can keep
    // its thread waiting for the display a while longer; once the window answers a
    // message again, the timer's work is done.
    if (!testing_support::WaitFor([&] { return ::IsIconic(window) && !::IsWindowVisible(window); }, left))
        return false;
    DWORD_PTR result = 0;
    // WM_NULL returns only once the window's thread handles messages again. This step is given the
    // full limit, not what remains of it.
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, static_cast<UINT>(limit.count()), &result) != 0;
}

HWND PanelScene::OpenTrayMenu(size_t index) { return OpenPanelTrayMenu(ids_[index]); }

HWND OpenPanelTrayMenu(DWORD processId) {
    HWND window = WaitPanelMainWindow(processId, 20s);
    if (!window) return nullptr;
    ::PostMessageW(window, kTrayCallback, kTrayIconId, WM_RBUTTONDOWN);
    HWND menu = nullptr;
    testing_support::WaitFor(
        [&] {
            auto menus = ProcessWindows(processId, L"#32768", true);
            if (!menus.empty()) menu = menus.front();
            return menu != nullptr;
        },
        kMenuLimit);
    return menu;
}

void PanelScene::ChooseMenuEntry(HWND menu, int position) { ChooseTrayMenuEntry(menu, position); }

void ChooseTrayMenuEntry(HWND menu, int position) {
    // Nothing is highlighted when the menu opens, so position + 1 Down presses are needed:
    // position 2 takes three presses and lands on the third entry. The menu's own keyboard
    // handling skips separators, which is why separators are not counted.
    for (int i = 0; i <= position; ++i) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

bool AutorunValuePresent() { return testing_support::ReadRegistryValue(kRunKey, kAutorunValueName).has_value(); }

bool RegisterAddressRecorder(const std::string& folder) {
    std::string recorder = folder + "url_recorder.exe";
    if (!::CopyFileA(BuiltProgram("url_recorder.exe").c_str(), recorder.c_str(), FALSE)) return false;
    UniqueHKey command;
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          command.put(), nullptr) != ERROR_SUCCESS)
        return false;
    // The quoted recorder path is followed by the quoted %1, which receives the address. The size
    // passed includes the terminating null that REG_SZ data carries.
    std::string value = "\"" + recorder + "\" \"%1\"";
    if (::RegSetValueExA(command.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
        return false;
    // A DDE conversation would go to the browser that is no longer there.
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, "http\\shell\\open\\ddeexec\\Application");
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, "http\\shell\\open\\ddeexec\\Topic");
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, "http\\shell\\open\\ddeexec");
    return true;
}

namespace {
const char kOpenedFile[] = "C:\\opened_address.txt";
}  // namespace

// Removing the file makes the next WaitOpenedAddress wait for a new write instead of reading an
// older address.
void ForgetOpenedAddress() { ::DeleteFileA(kOpenedFile); }

std::string WaitOpenedAddress(std::chrono::milliseconds limit) {
    // Returns an empty string when the file did not appear within the limit.
    if (!testing_support::WaitFor([&] { return testing_support::FileExists(kOpenedFile); }, limit)) return "";
    return testing_support::ReadFileText(kOpenedFile);
}

int MessageKindColour(HWND dialog) { return testing_support::KindColourOf(::GetDlgItem(dialog, IDC_KIND_ICON)); }

namespace {

// Loads the menu probe into the process and returns what it wrote into `resultFile`;
// empty when the probe could not run.
std::string RunMenuProbe(DWORD processId, const std::string& folder, const char* resultFile) {
    // The previous result file is deleted first, so the wait below only succeeds on what this run
    // writes. The DLL is copied next to the panel before it is loaded into the process.
    const std::string probe = folder + "menu_probe.dll";
    ::DeleteFileA(resultFile);
    if (!::CopyFileA(BuiltProgram("menu_probe.dll").c_str(), probe.c_str(), FALSE)) return std::string();
    if (!testing_support::LoadIntoProcess(processId, probe)) return std::string();
    if (!testing_support::WaitFor([&] { return testing_support::FileExists(resultFile); }, 10s)) return std::string();
    return testing_support::ReadFileText(resultFile);
}

constexpr char kMenuFile[] = "C:\\menu_texts.txt";  // one "id<TAB>text" line per entry, UTF-8
constexpr char kDpiFile[] = "C:\\panel_dpi.txt";

std::vector<std::string> MenuLines(DWORD processId, const std::string& folder) {
    std::vector<std::string> lines;
    const std::string all = RunMenuProbe(processId, folder, kMenuFile);
    // Splits on '\n' alone, so any '\r' stays in the line. A trailing newline adds no empty last
    // line, because the loop ends once start reaches the size. "1\tOpen\n0\t-\n" gives the lines
    // "1\tOpen" and "0\t-", and an empty result gives no lines.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::wstring> OpenMenuTexts(DWORD processId, const std::string& folder) {
    std::vector<std::wstring> texts;
    for (const std::string& line : MenuLines(processId, folder)) {
        const size_t tab = line.find('\t');
        // The text is everything after the first tab, or the whole line when there is none. It is
        // converted from UTF-8 in two calls, first asking for the length, so an empty text yields
        // an empty string.
        const std::string text = tab == std::string::npos ? line : line.substr(tab + 1);
        int size = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(size), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), size);
        texts.push_back(wide);
    }
    return texts;
}

std::vector<UINT> OpenMenuIds(DWORD processId, const std::string& folder) {
    std::vector<UINT> ids;
    for (const std::string& line : MenuLines(processId, folder))
        ids.push_back(static_cast<UINT>(std::strtoul(line.c_str(), nullptr, 10)));
    return ids;
}

int ProcessScreenDpi(DWORD processId, const std::string& folder) {
    // An empty or unreadable probe result makes atoi return 0.
    return std::atoi(RunMenuProbe(processId, folder, kDpiFile).c_str());
}

// Dialogs of the access settings, port, switch and repair flows.
HWND WaitDialogWithText(DWORD processId, const std::wstring& text, std::chrono::milliseconds limit) {
    HWND dialog = nullptr;
    // Polls until a dialog with the text appears; the result is null when none came within the
    // limit.
    testing_support::WaitFor([&] { return (dialog = FindDialogWithText(processId, text)) != nullptr; }, limit);
    return dialog;
}

bool WaitWindowGone(HWND window, std::chrono::milliseconds limit) {
    // A window that is hidden counts as gone as well as one that was destroyed.
    return testing_support::WaitFor([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }, limit);
}

bool AnswerDialog(HWND dialog, int button, std::chrono::milliseconds limit) {
    ClickControl(dialog, button);
    return WaitWindowGone(dialog, limit);
}

void PressKey(HWND window, UINT virtualKey) {
    // The key-up carries bits 30 and 31, meaning previously down and being released, like the up
    // message in TypeText.
    UINT scan = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    ::PostMessageW(window, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    ::PostMessageW(window, WM_KEYUP, virtualKey, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

bool SaveSettledScreenshot(HWND window, const std::string& name) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return SaveScreenshot(window, name);
}

void ReplaceText(HWND control, const std::wstring& text) {
    // Emptied first and waited for: the characters of typed keys are queued behind
    // anything posted meanwhile, so a caller that waits for the new text to appear
    // must not see the old one.
    ::SendMessageW(control, EM_SETSEL, 0, -1);
    PressKey(control, VK_DELETE);
    // The wait gives up after 5 s, and the text is typed whether or not the field became empty.
    testing_support::WaitFor([&] { return ::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0) == 0; }, 5s);
    TypeText(control, text);
}

bool ChooseTrayEntry(PanelScene& scene, MenuEntry entry) {
    HWND menu = scene.OpenTrayMenu();
    if (!menu) return false;
    // The MenuEntry value serves directly as the position, since the enum lists entries without
    // separators.
    scene.ChooseMenuEntry(menu, entry);
    return true;
}

void StartEngineAndResidentPanel(PanelScene& scene, const std::string& settings) {
    // An ASSERT failure here returns only from this helper, so a caller that must stop should
    // check HasFatalFailure.
    ASSERT_TRUE(scene.Engine().WriteSettings(settings));
    ASSERT_TRUE(scene.Engine().Start());
    scene.Start("autorun");
    ASSERT_TRUE(scene.WaitResident());
}

std::string RecordedRequests(PanelScene& scene) {
    return testing_support::ReadFileText(scene.ConfigFile("standin_requests.txt"));
}

void ForgetRecordedRequests(PanelScene& scene) { ::DeleteFileA(scene.ConfigFile("standin_requests.txt").c_str()); }

std::string StandinSetting(PanelScene& scene, const char* key) {
    char value[256] = {};
    ::GetPrivateProfileStringA("standin", key, "", value, sizeof value, scene.ConfigFile("standin.ini").c_str());
    return value;
}

void ExpectMessage(PanelScene& scene, const std::wstring& title, const std::wstring& text, int colour,
                   const char* screenshot) {
    const int kMessageText = IDC_MESSAGE_TEXT;
    HWND message = WaitDialogWithText(scene.ProcessId(), title);
    // Waits the default 15 s. A colour mismatch prints the colour actually found, and OK-only is
    // checked through the Cancel button being hidden.
    ASSERT_NE(message, nullptr) << "no message titled as expected";
    EXPECT_EQ(ChildText(message, kMessageText), text);
    // The icon is drawn a moment after the dialog appears.
    EXPECT_TRUE(testing_support::WaitFor([&] { return MessageKindColour(message) == colour; }, kPaintLimit))
        << MessageKindColour(message);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(message, IDCANCEL)));
    if (screenshot) SaveSettledScreenshot(message, screenshot);
    ASSERT_TRUE(AnswerDialog(message, IDOK));
}


bool CopyBuiltProgram(const std::string& name, const std::string& destination) {
    // An existing file at `destination` is overwritten.
    return ::CopyFileA(BuiltProgram(name).c_str(), destination.c_str(), FALSE) != FALSE;
}

}  // namespace panel_testing
