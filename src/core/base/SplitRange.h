#pragma once

#include "CpuBudget.h"
#include "Workers.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>

namespace qb {

// Most threads the live path works on: beyond this the parts of one step get too small to pay
// for handing them out (measured on a 15-core machine: 8 threads 1.38 ms a step, 12 1.20 ms,
// 15 1.17 ms).
constexpr int MaxLiveThreads = 12;

// The threads the live path may use on this machine: its cores, at most MaxLiveThreads.
inline int liveThreads()
{
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxLiveThreads);
}

// The workers of a program's live path: as many threads as QB_THREADS says, else as `setting`
// says (above 0), else as many as the CPUs the process may use (allowedCpus, followed as it
// changes), at most MaxLiveThreads.
inline std::unique_ptr<Workers> liveWorkers(int setting = 0)
{
    if (const std::optional<int> forced = forcedThreads())
        return std::make_unique<Workers>(*forced);
    if (setting > 0)
        return std::make_unique<Workers>(std::min(setting, 256));
    return std::make_unique<Workers>(liveThreads(), [] { return allowedCpus(); });
}

// Runs work(part, begin, end) over [0, count) cut into `parts` runs of nearly equal length
// (fewer when count is smaller), on the workers (runParts). Every index is handled by exactly
// one call, and the runs depend on count and parts alone, so work that writes only what its
// indices own gives the same results on any number of threads.
template <typename Work>
void splitRange(std::size_t count, std::size_t parts, Workers* workers, Work&& work)
{
    parts = std::max<std::size_t>(1, std::min(parts, count));
    runParts(workers, parts,
             [&work, count, parts](std::size_t k) { work(k, count * k / parts, count * (k + 1) / parts); });
}

// splitRange in as many runs as the workers have threads.
template <typename Work>
void splitRange(std::size_t count, Workers* workers, Work&& work)
{
    splitRange(count, static_cast<std::size_t>(threadsOf(workers)), workers,
               [&work](std::size_t, std::size_t begin, std::size_t end) { work(begin, end); });
}

} // namespace qb
