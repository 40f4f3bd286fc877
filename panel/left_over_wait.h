// Waiting, with a deadline, for what a flow left undone to go away.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// What a flow left undone, one text an item; empty when everything is done.
using LeftOver = std::vector<std::wstring>;

// Asks `leftOver` every 200 ms until it answers empty or `limit` has passed, and
// returns its last answer. The calling thread's windows keep painting meanwhile.
LeftOver LeftOverAfter(const std::function<LeftOver()>& leftOver, std::chrono::milliseconds limit);

// The items as one text, separated by "；".
std::wstring JoinedLeftOver(const LeftOver& items);
