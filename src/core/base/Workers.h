#pragma once

#include "LineVector.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace qb {

// A few threads kept ready for the parts of one slider step, which come in bursts of short
// parts (the grid's runs, the angles, the curves, the windows and their bands): a thread woken
// from sleep takes tens of microseconds to start, as long as many a part, so after a part the
// threads wait a little while spinning before they sleep, and a caller spins for the last part
// to end rather than sleeping. One owner (the main window, a benchmark) passes them to the code
// that splits its work; without them that code runs on its caller's thread alone.
class Workers {
public:
    // `threads` counts the caller's: threads - 1 are started (none for 1 or less). With a
    // budget, runs use only as many of them as budget() says (the CPUs the process may use,
    // allowedCpus), asked again every BudgetPeriod; the others sleep meanwhile.
    explicit Workers(int threads, std::function<int()> budget = nullptr);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // The threads a run shares its parts among now, the caller's included.
    int threads() const { return m_active.load(std::memory_order_relaxed); }
    // The threads started, the caller's included.
    int startedThreads() const { return static_cast<int>(m_threads.size()) + 1; }
    // Asks the budget again now (a run asks when BudgetPeriod has passed).
    void updateBudget();

    // Runs work(k) once for every k in [0, parts): on the calling thread and on the workers
    // beside it, each taking the next part not yet taken. Returns when every part has ended.
    // Runs may be asked for at once from several threads, a part's own among them: the
    // workers that are free help with each, and a caller finishes its run alone if none is.
    // A part must not wait for another part.
    template <typename Work>
    void run(std::size_t parts, Work&& work)
    {
        using W = std::remove_reference_t<Work>;
        run(
            parts, [](void* w, std::size_t k) { (*static_cast<W*>(w))(k); }, static_cast<void*>(&work));
    }

    // How long a worker spins for the next run after a part before it sleeps: long enough to
    // bridge the gaps between the runs of one step, short enough to leave the cores (and a CPU
    // quota) to others between steps.
    static constexpr auto SpinTime = std::chrono::microseconds(200);
    static constexpr auto BudgetPeriod = std::chrono::milliseconds(500);
    // Runs under way at once that the workers help with; a run beyond them has no help.
    static constexpr int Slots = 8;

private:
    using Call = void (*)(void*, std::size_t);

    // One run under way. Its word holds the run's number in the high half; the low half holds
    // Open and the count of workers inside it. A worker joins only an open run, atomically
    // with its count, so a run that has closed and counts none inside is its caller's alone.
    struct alignas(CacheBlock) Slot {
        std::atomic<std::uint64_t> word{0};
        std::atomic<std::size_t> next{0};
        std::atomic<bool> taken{false}; // by a caller, from filling it until its run has ended
        std::size_t parts = 0;
        Call call = nullptr;
        void* context = nullptr;
    };
    static constexpr std::uint64_t Open = std::uint64_t(1) << 31;
    static constexpr std::uint64_t Inside = Open - 1;

    void run(std::size_t parts, Call call, void* context);
    // Runs parts of the slot's run until none is left; whether it ran any. Between parts, runs
    // opened meanwhile (a part's own) are helped first: their callers wait on them.
    bool take(Slot& slot);
    // Joins the open run in the slot and takes parts of it; whether it ran any.
    bool join(Slot& slot);
    // Joins every open run but the one in `except` (not beyond a few runs inside each other);
    // whether it ran any part.
    bool helpOthers(const Slot& except);
    // Joins every open run until none has parts left.
    void help();
    void loop(int index);
    void budgetDue();

    Slot m_slots[Slots];
    alignas(CacheBlock) std::atomic<std::uint64_t> m_posted{0}; // runs opened so far
    std::atomic<bool> m_stop{false};

    std::function<int()> m_budget;
    std::atomic<int> m_active{1};
    std::atomic<std::int64_t> m_budgetDue{0}; // steady clock ticks when the budget is asked again

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_budgetChanged; // for threads beyond the budget
    int m_sleeping = 0; // under m_mutex
    std::vector<std::thread> m_threads;
};

// Runs work(k) for every k in [0, parts) on the workers, or on the calling thread alone
// without them.
template <typename Work>
void runParts(Workers* workers, std::size_t parts, Work&& work)
{
    if (workers && parts > 1) {
        workers->run(parts, work);
        return;
    }
    for (std::size_t k = 0; k < parts; ++k)
        work(k);
}

// The threads that work on with the workers: theirs, or 1 without.
inline int threadsOf(const Workers* workers) { return workers ? workers->threads() : 1; }

} // namespace qb
