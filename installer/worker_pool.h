// A handful of threads sharing one list of independent jobs.
#pragma once
#include <cstddef>
#include <functional>

// One worker per core, a handful at most: beyond that the disk, not the processor,
// sets the pace, and each worker may hold a whole member in memory.
constexpr std::size_t kMaxWorkers = 4;

// The number of workers for this many jobs: one per core, at most kMaxWorkers, at
// most one per job, at least one.
std::size_t WorkerCount(std::size_t jobs);

// Runs work(0) on the calling thread and work(1) .. work(workers - 1) on threads of
// their own, and returns once every one of them has ended. A thread that cannot be
// started leaves its share to the others. Returns the number of workers that ran.
std::size_t RunOnWorkers(std::size_t workers, const std::function<void(std::size_t worker)>& work);
