#include "SplitRange.h"
#include "Workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace qb;

namespace {

// Runs `parts` parts on the workers and counts how often each ran.
std::vector<int> partCounts(Workers& workers, std::size_t parts)
{
    std::vector<std::atomic<int>> counts(parts);
    workers.run(parts, [&counts](std::size_t k) { counts[k].fetch_add(1); });
    return std::vector<int>(counts.begin(), counts.end());
}

} // namespace

// Every part runs exactly once, whatever the number of parts and threads, run after run,
// also when the workers have gone to sleep between runs.
TEST(Workers, EveryPartRunsOnce)
{
    for (int threads : {1, 2, 3, 8}) {
        Workers workers(threads);
        EXPECT_EQ(workers.threads(), threads);
        for (std::size_t parts : {0, 1, 2, 3, 7, 8, 9, 64}) {
            for (int run = 0; run < 50; ++run)
                ASSERT_EQ(partCounts(workers, parts), std::vector<int>(parts, 1)) << threads << " threads, " << parts << " parts";
        }
        std::this_thread::sleep_for(Workers::SpinTime * 3);
        EXPECT_EQ(partCounts(workers, 5), std::vector<int>(5, 1)) << "after the workers slept";
    }
}

// The parts of one run do run side by side: with as many parts as threads, each waiting for
// all to have started, the run ends only when every thread took one.
TEST(Workers, PartsRunSideBySide)
{
    Workers workers(4);
    std::atomic<int> started{0};
    workers.run(4, [&started](std::size_t) {
        started.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (started.load() < 4 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    EXPECT_EQ(started.load(), 4);
}

// A run asked for from a part of a run, or from another thread while one is under way, runs
// on its own caller's thread: nothing waits for threads that are busy.
TEST(Workers, ARunDuringARunStaysOnItsThread)
{
    Workers workers(3);
    std::atomic<int> inner{0};
    workers.run(3, [&](std::size_t) {
        const std::thread::id me = std::this_thread::get_id();
        workers.run(4, [&](std::size_t) {
            EXPECT_EQ(std::this_thread::get_id(), me);
            inner.fetch_add(1);
        });
    });
    EXPECT_EQ(inner.load(), 12);

    std::atomic<int> total{0};
    std::thread other([&] {
        for (int run = 0; run < 200; ++run)
            workers.run(5, [&total](std::size_t) { total.fetch_add(1); });
    });
    for (int run = 0; run < 200; ++run)
        workers.run(5, [&total](std::size_t) { total.fetch_add(1); });
    other.join();
    EXPECT_EQ(total.load(), 2000);
}

// The split runs cover the range once, in runs that depend only on its length and their number.
TEST(Workers, SplitRangeCoversTheRangeOnce)
{
    Workers workers(3);
    for (std::size_t count : {0, 1, 5, 2000}) {
        for (std::size_t parts : {1, 2, 3, 8}) {
            std::vector<std::atomic<int>> seen(count);
            std::vector<std::pair<std::size_t, std::size_t>> runs(parts);
            splitRange(count, parts, &workers, [&](std::size_t part, std::size_t begin, std::size_t end) {
                runs[part] = {begin, end};
                for (std::size_t i = begin; i < end; ++i)
                    seen[i].fetch_add(1);
            });
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(seen[i].load(), 1) << count << " in " << parts;
            std::vector<std::pair<std::size_t, std::size_t>> alone(parts);
            splitRange(count, parts, nullptr, [&](std::size_t part, std::size_t begin, std::size_t end) {
                alone[part] = {begin, end};
            });
            EXPECT_EQ(runs, alone);
        }
    }
}
