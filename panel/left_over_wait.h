// Waiting, with a deadline, for what a flow left undone to go away.
#pragma once
#include <chrono>
#include <functional>
#include <string>

// Asks `leftOver` every 200 ms until it answers empty or `limit` has passed, and
// returns its last answer. The calling thread's windows keep painting meanwhile.
std::wstring LeftOverAfter(const std::function<std::wstring()>& leftOver, std::chrono::milliseconds limit);

// The items of a left-over list, each ended by "；", as one text without the last "；".
std::wstring JoinedLeftOver(const std::wstring& items);
