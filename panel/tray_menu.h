// The tray icon's menu: built anew at every right-button press; its texts show the
// engine's state.
#pragma once
#include <windows.h>

// Opens the menu at the cursor for `owner` with the texts of `systemState`; the
// chosen command id, 0 when the menu was closed without a choice.
UINT ChooseFromTrayMenu(HWND owner, int systemState);
