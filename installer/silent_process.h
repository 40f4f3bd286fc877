// The process side of a silent installation: the run on a worker thread, and a hidden
// top-level window on the main thread, through which the run learns that it is ended
// from outside (a close request such as taskkill's, or the session's end).
#pragma once
#include "installer/silent_install.h"

// The window class of that hidden window.
constexpr wchar_t kSilentWindowClass[] = L"OrmVexSilentInstall";

// Runs the silent installation and returns the process's exit code. An interruption
// logs itself and ends the process at once with the interrupted code.
int RunSilentProcess(const SilentRequest& request);
