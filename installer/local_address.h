// Which management address the installer may hand to the shell.
#pragma once
#include <string>

// True for an "http://" address whose host is "localhost" or "127.0.0.1" (letter case
// ignored), with an optional port and path: the only kind of address that the engine
// reports for its own site. Anything else read from the engine's answer file, which
// any local program could have written, is not opened.
bool IsLocalHttpAddress(const std::string& address);
