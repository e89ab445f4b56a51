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
                ASSERT_EQ(partCounts(workers, parts), std::vector<int>(parts, 1))
                    << threads << " threads, " << parts << " parts";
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

// Runs asked for from the parts of a run, and from another thread while one is under way,
// each run every part once; the free workers help with them, and more runs at once than the
// workers keep track of run on their callers' threads.
TEST(Workers, RunsDuringARunRunEveryPartOnce)
{
    Workers workers(3);
    for (std::size_t outer : {3, 20}) {
        std::vector<std::atomic<int>> inner(outer * 7);
        workers.run(outer,
                    [&](std::size_t k) { workers.run(7, [&](std::size_t j) { inner[k * 7 + j].fetch_add(1); }); });
        for (std::size_t k = 0; k < inner.size(); ++k)
            ASSERT_EQ(inner[k].load(), 1) << outer << " outer parts, part " << k;
    }
    // A nested run gets help: its parts wait for all to have started, which needs all threads.
    std::atomic<int> started{0};
    workers.run(2, [&](std::size_t k) {
        if (k != 0)
            return;
        workers.run(3, [&](std::size_t) {
            started.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (started.load() < 3 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        });
    });
    EXPECT_EQ(started.load(), 3);
    // The caller of a run, its own parts done and waiting for the last one, helps with a run
    // that part asks for: its parts wait for both to have started, which needs the caller.
    {
        Workers two(2);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> nested{false};
        for (int attempt = 0; attempt < 100 && !nested; ++attempt) {
            std::atomic<int> both{0}, alone{0};
            two.run(2, [&](std::size_t) {
                if (std::this_thread::get_id() == caller) { // until the worker has taken the other part
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
                    while (!nested.load() && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                    return;
                }
                nested = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the caller is waiting by now
                two.run(2, [&](std::size_t) {
                    both.fetch_add(1);
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                    while (both.load() < 2 && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                    alone += both.load() < 2;
                });
            });
            EXPECT_EQ(alone.load(), 0) << "a part waited in vain for the other";
        }
        EXPECT_TRUE(nested) << "the worker took a part in one of the attempts";
    }
    std::atomic<int> deep{0};
    workers.run(4, [&](std::size_t) {
        workers.run(4, [&](std::size_t) {
            workers.run(4, [&](std::size_t) { workers.run(4, [&](std::size_t) { deep.fetch_add(1); }); });
        });
    });
    EXPECT_EQ(deep.load(), 256) << "runs beyond the slots run on their callers' threads";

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
