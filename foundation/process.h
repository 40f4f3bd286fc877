// Free process routines shared by every program: start a program hidden and wait,
// run a batch text through the command interpreter, open a path or address with the
// shell, put text on the clipboard, and tell a WOW64 process. CHardware (hardware.h)
// holds the process-by-name, tray and shortcut operations.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/unique_handle.h"

// No wait on a child is endless. The programs we run for an answer or a registration
// end within seconds; two minutes leave room for a slow, busy server and still give
// the user an outcome. The engine's first set-up builds its database and is given
// longer.
constexpr DWORD kChildWaitLimitMs = 2 * 60 * 1000;
constexpr DWORD kEngineSetupLimitMs = 5 * 60 * 1000;

// How a hidden child ended; a child still running at its limit has been terminated.
enum class ChildOutcome { NotStarted, Ended, TimedOut };

// Starts "program parameters" hidden and waits up to `limitMs` for it; a child that
// has not ended by then is terminated. 500 ms later the outcome.
ChildOutcome RunHiddenBounded(const std::string& program, const std::string& parameters, DWORD limitMs);
// RunHiddenBounded as 1 when the program ended in time, else 0 (not a file, not
// started, or terminated at the limit).
int RunAndWait(const std::string& program, const std::string& parameters, DWORD limitMs = kChildWaitLimitMs);
// Writes the text to the batch file, runs it through the interpreter from its own
// folder (so no folder name is ever parsed), waits, deletes it. 1 when the batch ran
// and ended in time.
int RunBatchText(const std::string& batchPath, const std::string& batchText);
// The shell's "open" verb in a normal window; nothing for an empty text.
long long OpenWithShell(const std::string& pathOrAddress);
// Places the narrow text on the clipboard as CF_TEXT; 1 on success.
int CopyToClipboard(const std::string& text);
// 1 when this 32-bit process runs under WOW64 on 64-bit Windows.
int IsWow64();
// The line that hands `command` to the interpreter: "%COMSPEC%" /s /c "<command>".
// With /s the interpreter takes off only that outer pair of quotes, so each quoted
// name inside keeps its quotes, and with them its & | ^ ( ) < > and blanks, as text.
// A % inside quotes is still expanded: names that may hold one do not belong in the
// command (StartBatchFile keeps the folder out of it).
std::string InterpreterCommandLine(const std::string& command);
// Runs InterpreterCommandLine(command) hidden and waits up to kChildWaitLimitMs; 1
// when it ended in time.
int RunThroughInterpreter(const std::string& command);
// A batch's interpreter: hidden without a window, or in a console of its own.
enum class BatchWindow { Hidden, OwnConsole };
// Starts the batch file through the interpreter in the batch's own folder, handing it
// only ".\<file name>": the folder, whatever it holds (a % included), never reaches
// the interpreter's command line. The process, or none.
UniqueHandleKernel StartBatchFile(const std::string& batchPath, BatchWindow window);
