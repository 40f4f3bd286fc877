#include "installer/bounded_call.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {
// Shared by the waiter and the call's thread, which may outlive the wait.
struct Outcome {
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    std::string result;
};
}  // namespace

std::string WithinLimit(std::function<std::string()> call, DWORD limitMs) {
    auto outcome = std::make_shared<Outcome>();
    std::thread([outcome, call = std::move(call)] {
        std::string result = call();
        const std::lock_guard<std::mutex> hold(outcome->lock);
        outcome->result = std::move(result);
        outcome->done = true;
        outcome->returned.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(outcome->lock);
    if (!outcome->returned.wait_for(hold, std::chrono::milliseconds(limitMs), [&] { return outcome->done; }))
        return std::string();
    return outcome->result;
}
