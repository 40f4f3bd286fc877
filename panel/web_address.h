// Addresses that come from the engine are opened in the browser only: the shell's
// "open" would run a program or a script just as well, in a panel that may run
// elevated.
#pragma once
#include <string>

// True for a text that begins with "http://" or "https://" (letters in any case).
bool IsWebAddress(const std::string& address);
// Opens a web address with the shell; anything else is left alone. True when opened.
bool OpenWebAddress(const std::string& address);
