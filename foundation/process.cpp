/*
 * Starts child processes hidden or in a console of their own and waits for them up to a limit,
 * terminating any that outlast it. StartChild underlies every launch and hands back only the
 * process handle; EndedInTime does the bounded wait and the termination. RunHiddenBounded,
 * RunAndWait, RunBatchText and RunThroughInterpreter build on these two, and the batch route
 * writes a file, starts it through StartBatchFile from its own folder, then deletes it.
 * OpenWithShell, CopyToClipboard and IsWow64 stand apart from this launch path.
 */
#include "foundation/process.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/files.h"
#include "foundation/unique_handle.h"
#include "foundation/wow64_fs_guard.h"

namespace {

// Slept after every RunHiddenBounded child, whatever its outcome.
constexpr DWORD kAfterChildMs = 500;         // lets the child's files and services settle
constexpr DWORD kBatchWrittenSettleMs = 100;
constexpr DWORD kAfterBatchMs = 200;
// A terminated child lets go of its files within moments; this only keeps a child
// that cannot even be ended from holding us.
constexpr DWORD kAfterTerminateMs = 5000;
constexpr UINT kTimedOutExitCode = 1460;  // ERROR_TIMEOUT, as the child's exit code

// Starts a command line in `workingFolder` (empty: ours), hidden unless `shown`; the
// process handle, or none.
UniqueHandleKernel StartChild(const std::string& commandLine, DWORD flags, const std::string& workingFolder,
                              bool shown) {
    // CreateProcessA takes a writable, zero-terminated command-line buffer, so the text is copied
    // into one.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!shown) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(nullptr, line.data(), &security, &security, FALSE, flags, nullptr,
                          workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info))
        return UniqueHandleKernel();
    // Wrapped only so that the thread handle is closed on return.
    UniqueHandleKernel thread(info.hThread);
    return UniqueHandleKernel(info.hProcess);
}

// Waits up to `limitMs` for the child; one still running then is terminated.
bool EndedInTime(HANDLE process, DWORD limitMs) {
    // Only WAIT_OBJECT_0 counts as ended; a timeout or a failed wait leads to termination.
    if (::WaitForSingleObject(process, limitMs) == WAIT_OBJECT_0) return true;
    ::TerminateProcess(process, kTimedOutExitCode);
    ::WaitForSingleObject(process, kAfterTerminateMs);
    return false;
}

}  // namespace

ChildOutcome RunHiddenBounded(const std::string& program, const std::string& parameters, DWORD limitMs) {
    if (!PathIs(program, false)) return ChildOutcome::NotStarted;
    // Program and parameters are joined with a single blank, so an empty parameter text leaves a
    // trailing blank.
    UniqueHandleKernel process = StartChild(program + " " + parameters, CREATE_DEFAULT_ERROR_MODE, std::string(), false);
    if (!process) return ChildOutcome::NotStarted;
    const bool ended = EndedInTime(process.get(), limitMs);
    DWORD exitCode = 0;
    // Only whether the exit code could be read decides the outcome; the code itself is not used.
    const BOOL read = ::GetExitCodeProcess(process.get(), &exitCode);
    process.reset();
    ::Sleep(kAfterChildMs);
    // A timeout wins over a failed read, so a terminated child is always TimedOut.
    if (!ended) return ChildOutcome::TimedOut;
    return read ? ChildOutcome::Ended : ChildOutcome::NotStarted;
}

int RunAndWait(const std::string& program, const std::string& parameters, DWORD limitMs) {
    return RunHiddenBounded(program, parameters, limitMs) == ChildOutcome::Ended ? 1 : 0;
}

int RunBatchText(const std::string& batchPath, const std::string& batchText) {
    // A batch that could not be written whole is never run (the write removes it).
    const bool written = WriteTextFile(batchPath, false, false, batchText) != 0;
    ::Sleep(kBatchWrittenSettleMs);
    if (!written || !PathIs(batchPath, false)) return 0;
    UniqueHandleKernel process = StartBatchFile(batchPath, BatchWindow::Hidden);
    // EndedInTime runs only when a process was started; no process gives 0.
    const int ran = process && EndedInTime(process.get(), kChildWaitLimitMs) ? 1 : 0;
    ::Sleep(kAfterBatchMs);
    // The batch is deleted whatever the outcome, a terminated run included.
    DeleteFileForce(batchPath);
    return ran;
}

long long OpenWithShell(const std::string& pathOrAddress) {
    if (pathOrAddress.empty()) return 0;
    HINSTANCE result = ::ShellExecuteA(nullptr, "open", pathOrAddress.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteA's result as a number; by the API's rule, values above 32 mean success.
    return static_cast<long long>(reinterpret_cast<INT_PTR>(result));
}

int CopyToClipboard(const std::string& text) {
    if (!::OpenClipboard(nullptr)) return 0;
    // Closes the clipboard on every return after a successful open.
    ScopeExit close([] { ::CloseClipboard(); });
    // One byte more for the terminating zero, so an empty text still takes one byte.
    UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, text.size() + 1));
    if (!memory) return 0;
    void* bytes = ::GlobalLock(memory.get());
    if (!bytes) return 0;
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    ::GlobalUnlock(memory.get());
    ::EmptyClipboard();
    // On failure memory still owns the block and frees it on return.
    if (!::SetClipboardData(CF_TEXT, memory.get())) return 0;
    // Given up only after SetClipboardData succeeded.
    memory.release();  // the clipboard owns it now
    return 1;
}

int IsWow64() { return IsWow64Process() ? 1 : 0; }

std::string InterpreterCommandLine(const std::string& command) {
    const char* comspec = std::getenv("COMSPEC");
    // A missing or empty COMSPEC falls back to "cmd.exe", found through the search path.
    const std::string interpreter = (comspec && *comspec) ? comspec : "cmd.exe";
    // For the command "\"a b.bat\"" the line is "\"<interpreter>\" /s /c \"\"a b.bat\"\"".
    return "\"" + interpreter + "\" /s /c \"" + command + "\"";
}

UniqueHandleKernel StartBatchFile(const std::string& batchPath, BatchWindow window) {
    const FolderAndName batch = SplitFolderAndName(batchPath);
    // For a batch file named "run.bat" the interpreter is handed only ".\run.bat", quoted, and
    // starts in the batch's folder.
    const std::string line = InterpreterCommandLine("\".\\" + batch.name + "\"");
    // OwnConsole is shown in a new console; Hidden gets CREATE_NO_WINDOW and SW_HIDE.
    if (window == BatchWindow::OwnConsole) return StartChild(line, CREATE_NEW_CONSOLE, batch.folder, true);
    return StartChild(line, CREATE_DEFAULT_ERROR_MODE | CREATE_NO_WINDOW, batch.folder, false);
}

int RunThroughInterpreter(const std::string& command) {
    UniqueHandleKernel process =
        StartChild(InterpreterCommandLine(command), CREATE_DEFAULT_ERROR_MODE | CREATE_NO_WINDOW, std::string(), false);
    if (!process) return 0;
    // A command still running at kChildWaitLimitMs is terminated and gives 0.
    return EndedInTime(process.get(), kChildWaitLimitMs) ? 1 : 0;
}
