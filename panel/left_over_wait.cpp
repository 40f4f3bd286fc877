#include "panel/left_over_wait.h"

#include <thread>

#include "foundation/text.h"

namespace {

constexpr auto kPoll = std::chrono::milliseconds(200);

}  // namespace

std::wstring LeftOverAfter(const std::function<std::wstring()>& leftOver, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool pump = true;
    for (;;) {
        std::wstring left = leftOver();
        if (left.empty() || std::chrono::steady_clock::now() >= deadline) return left;
        if (pump && !PumpMessages()) pump = false;
        std::this_thread::sleep_for(kPoll);
    }
}

std::wstring JoinedLeftOver(const std::wstring& items) {
    const std::wstring separator = L"；";
    if (items.size() >= separator.size() && items.compare(items.size() - separator.size(), separator.size(), separator) == 0)
        return items.substr(0, items.size() - separator.size());
    return items;
}
