/*
 * Shares the parts of a run between the calling thread and a set of worker threads. run()
 * publishes a run in a free slot, raises m_posted and takes parts itself, while the workers in
 * loop() notice the new count and enter through join() and take(). A slot's word carries the run's
 * number, an open flag and the number of helpers inside, and the caller leaves only when that
 * number is zero. An optional budget function sets how many threads are active; those beyond it
 * are parked.
 */
#include "Workers.h"

#include <algorithm>

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

// One turn of a spin wait: tells the core that this thread only waits.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

} // namespace

Workers::Workers(int threads, std::function<int()> budget)
    : m_budget(std::move(budget))
    , m_active(std::max(threads, 1))
{
    // The count is set before any thread looks at it.
    for (int k = 1; k < threads; ++k)
        m_threads.emplace_back([this, k] { loop(k); });
    // Called once all threads are started, because the budget is clamped to startedThreads().
    updateBudget();
}

void Workers::updateBudget()
{
    if (!m_budget)
        return;
    const int active = std::clamp(m_budget(), 1, startedThreads());
    // Set before the early return, so an unchanged budget is also left alone for a whole
    // BudgetPeriod.
    m_budgetDue.store((Clock::now() + BudgetPeriod).time_since_epoch().count(), std::memory_order_relaxed);
    if (active == m_active.load(std::memory_order_relaxed))
        return;
    {
        // Without the lock, a parked thread could test the old value, miss the notification and
        // then wait on.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_active.store(active, std::memory_order_relaxed);
    }
    m_budgetChanged.notify_all();
}

void Workers::budgetDue()
{
    if (m_budget && Clock::now().time_since_epoch().count() >= m_budgetDue.load(std::memory_order_relaxed))
        updateBudget();
}

Workers::~Workers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
        // Spinning workers watch m_posted alone, so it has to change for them to notice the stop.
        m_posted.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();
    m_budgetChanged.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

namespace {
thread_local int nesting = 0; // runs this thread is taking parts of, one inside the other
constexpr int MaxNesting = 3;
} // namespace

bool Workers::take(Slot& slot)
{
    bool took = false;
    std::uint64_t posted = m_posted.load(std::memory_order_acquire);
    ++nesting;
    // Each fetch_add gives a part to exactly one thread. With 3 parts and two threads, 0, 1 and 2
    // are worked on, and the values 3 and 4 end the two loops.
    for (std::size_t k = slot.next.fetch_add(1, std::memory_order_relaxed); k < slot.parts;
         k = slot.next.fetch_add(1, std::memory_order_relaxed)) {
        slot.call(slot.context, k);
        took = true;
        // A part may itself have opened a run, or another thread may have; that one is helped
        // before the next part here.
        const std::uint64_t now = m_posted.load(std::memory_order_acquire);
        if (now != posted) {
            posted = now;
            helpOthers(slot);
        }
    }
    --nesting;
    return took;
}

bool Workers::helpOthers(const Slot& except)
{
    // Helping calls take() again from within take(), so the limit bounds how deep the stack gets.
    if (nesting >= MaxNesting)
        return false;
    bool helped = false;
    for (Slot& other : m_slots)
        if (&other != &except)
            helped = join(other) || helped;
    return helped;
}

bool Workers::join(Slot& slot)
{
    // The upper 32 bits are the run's number. If it changes during the retries, the slot has been
    // reused and this attempt ends.
    std::uint64_t word = slot.word.load(std::memory_order_acquire);
    const std::uint64_t number = word >> 32;
    while ((word & Open) && (word >> 32) == number) {
        if (slot.word.compare_exchange_weak(word, word + 1, std::memory_order_acquire, std::memory_order_acquire)) {
            // A run whose parts are all taken is left to end: looking again finds no work.
            const bool took = take(slot);
            // Release makes the results of the parts visible to the caller, which reads the count
            // with acquire before it returns.
            slot.word.fetch_sub(1, std::memory_order_release);
            return took;
        }
    }
    return false;
}

void Workers::run(std::size_t parts, Call call, void* context)
{
    budgetDue();
    Slot* slot = nullptr;
    // A single part, a single thread or no free slot leaves the whole run to the caller, so nested
    // runs never wait for a slot.
    if (threads() > 1 && parts > 1) {
        for (Slot& s : m_slots) {
            bool free = false;
            if (s.taken.compare_exchange_strong(free, true, std::memory_order_acquire)) {
                slot = &s;
                break;
            }
        }
    }
    if (!slot) {
        for (std::size_t k = 0; k < parts; ++k)
            call(context, k);
        return;
    }
    slot->parts = parts;
    slot->call = call;
    slot->context = context;
    slot->next.store(0, std::memory_order_relaxed);
    const std::uint64_t number = (slot->word.load(std::memory_order_relaxed) >> 32) + 1;
    // Opens the run with nobody inside; a slot last used for run 6 now carries 7. The release
    // order publishes the fields set above to whoever joins.
    slot->word.store((number << 32) | Open, std::memory_order_release);
    m_posted.fetch_add(1, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The caller works too, so one sleeper fewer than parts is enough: 4 parts wake at most 3.
        for (int k = 0; k < m_sleeping && std::size_t(k) + 1 < parts; ++k)
            m_wake.notify_one();
    }
    struct Close { // however the caller's parts end: no one joins any more, those inside finish
        Workers& workers;
        Slot& slot;
        ~Close()
        {
            // New helpers are shut out first, then those inside are waited for, since they still
            // use the context, which belongs to the caller. As a destructor this also runs when a
            // part throws in the calling thread.
            slot.word.fetch_and(~Open, std::memory_order_acq_rel);
            for (int spins = 1; (slot.word.load(std::memory_order_acquire) & Inside) != 0; ++spins) {
                // Runs that the parts still under way asked for are helped meanwhile.
                if (workers.helpOthers(slot))
                    continue;
                if (spins % 256 == 0)
                    std::this_thread::yield(); // a worker may have lost its core
                else
                    relax();
            }
            slot.taken.store(false, std::memory_order_release);
        }
    } close{*this, *slot};
    take(*slot);
}

void Workers::help()
{
    // Passes over the slots repeat until one finds no work at all.
    for (bool found = true; found;) {
        found = false;
        for (Slot& slot : m_slots)
            found = join(slot) || found;
    }
}

void Workers::loop(int index)
{
    std::uint64_t seen = 0; // runs opened before this thread last looked
    for (;;) {
        // The caller counts as thread 0: with 3 active, workers 1 and 2 run and those from 3 on
        // are parked.
        if (index >= m_active.load(std::memory_order_relaxed)) {
            // Beyond the budget: it would only wait for a core that another thread needs.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_budgetChanged.wait(lock,
                                 [&] { return m_stop.load() || index < m_active.load(std::memory_order_relaxed); });
            if (m_stop.load())
                return;
            seen = m_posted.load(std::memory_order_acquire);
            continue;
        }
        std::uint64_t posted = m_posted.load(std::memory_order_acquire);
        if (posted == seen) {
            // Spinning for a while first lets runs in close succession start without a wake-up.
            // The clock is read only every 64th turn.
            const Clock::time_point until = Clock::now() + SpinTime;
            for (int spins = 1; (posted = m_posted.load(std::memory_order_acquire)) == seen; ++spins) {
                relax();
                if (spins % 64 == 0 && Clock::now() > until)
                    break;
            }
            if (posted == seen) {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_sleeping;
                // run() raises m_posted before it takes the mutex, so either this test sees the
                // new run or run() sees this thread counted in m_sleeping; no wake-up is lost.
                m_wake.wait(lock, [&] { return m_stop.load() || m_posted.load(std::memory_order_acquire) != seen; });
                --m_sleeping;
                posted = m_posted.load(std::memory_order_acquire);
            }
        }
        if (m_stop.load())
            return;
        // Runs opened after this load make another round.
        seen = posted;
        // The budget may have shrunk during the wait.
        if (index < m_active.load(std::memory_order_relaxed))
            help();
    }
}

} // namespace qb
