// A call that the run waits for only so long: a lookup over the network whose server
// may accept a connection and never answer.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

// The call's result, or empty when it has not returned within limitMs. A call past its
// limit goes on on its own thread and its result is dropped; it must own what it uses.
std::string WithinLimit(std::function<std::string()> call, DWORD limitMs);
