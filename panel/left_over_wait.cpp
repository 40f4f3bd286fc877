/*
 * Polls a check until it reports nothing left or the deadline passes, keeping the thread's
 * messages moving between polls.
 */
#include "panel/left_over_wait.h"

#include <thread>

#include "foundation/message_pump.h"
#include "foundation/text.h"

namespace {

constexpr auto kPoll = std::chrono::milliseconds(200);

}  // namespace

LeftOver LeftOverAfter(const std::function<LeftOver()>& leftOver, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool pump = true;
    for (;;) {
        LeftOver left = leftOver();
        // The check runs at least once even with a zero limit, and the deadline is tested only
        // after a check.
        if (left.empty() || std::chrono::steady_clock::now() >= deadline) return left;
        // Once PumpMessages returns false, pumping stops for the rest of the wait; polling goes
        // on.
        if (pump && !PumpMessages()) pump = false;
        std::this_thread::sleep_for(kPoll);
    }
}

std::wstring JoinedLeftOver(const LeftOver& items) {
    std::wstring joined;
    // Example: {"a", "b"} gives "a；b"; an empty list gives an empty text.
    for (const std::wstring& item : items) joined += (joined.empty() ? L"" : L"；") + item;
    return joined;
}
