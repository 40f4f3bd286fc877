#include "installer/worker_pool.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

std::size_t WorkerCount(std::size_t jobs) {
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({cores, kMaxWorkers, jobs}));
}

std::size_t RunOnWorkers(std::size_t workers, const std::function<void(std::size_t worker)>& work) {
    std::vector<std::thread> threads;
    // Every thread started is joined on every way out, an exception of work(0) included.
    struct JoinAll {
        std::vector<std::thread>& threads;
        ~JoinAll() {
            for (std::thread& thread : threads)
                if (thread.joinable()) thread.join();
        }
    } joinAll{threads};
    threads.reserve(workers);
    for (std::size_t worker = 1; worker < workers; ++worker) {
        try {
            threads.emplace_back(work, worker);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the rest
        }
    }
    work(0);
    return threads.size() + 1;
}
