#include "Workers.h"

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

Workers::Workers(int threads)
{
    for (int k = 1; k < threads; ++k)
        m_threads.emplace_back([this] { loop(); });
}

Workers::~Workers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
        // A new number, never open: whoever spins or sleeps sees it and finds the stop.
        m_job.store(((m_job.load() >> 32) + 1) << 32, std::memory_order_release);
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void Workers::take()
{
    for (std::size_t k = m_next.fetch_add(1, std::memory_order_relaxed); k < m_parts;
         k = m_next.fetch_add(1, std::memory_order_relaxed))
        m_call(m_context, k);
}

void Workers::run(std::size_t parts, Call call, void* context)
{
    bool idle = false;
    if (m_threads.empty() || parts < 2 || !m_busy.compare_exchange_strong(idle, true, std::memory_order_acquire)) {
        for (std::size_t k = 0; k < parts; ++k)
            call(context, k);
        return;
    }
    m_parts = parts;
    m_call = call;
    m_context = context;
    m_next.store(0, std::memory_order_relaxed);
    const std::uint64_t number = (m_job.load(std::memory_order_relaxed) >> 32) + 1;
    m_job.store((number << 32) | Open, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int k = 0; k < m_sleeping && std::size_t(k) + 1 < parts; ++k)
            m_wake.notify_one();
    }
    struct Close { // however the caller's parts end: no one joins any more, those inside finish
        Workers& w;
        ~Close()
        {
            w.m_job.fetch_and(~Open, std::memory_order_acq_rel);
            for (int spins = 1; (w.m_job.load(std::memory_order_acquire) & Inside) != 0; ++spins) {
                if (spins % 256 == 0)
                    std::this_thread::yield(); // a worker may have lost its core
                else
                    relax();
            }
            w.m_busy.store(false, std::memory_order_release);
        }
    } close{*this};
    take();
}

void Workers::loop()
{
    std::uint64_t seen = 0; // the number before the first run, whenever this thread starts
    for (;;) {
        std::uint64_t job = m_job.load(std::memory_order_acquire);
        if ((job >> 32) == seen) {
            const Clock::time_point until = Clock::now() + SpinTime;
            for (int spins = 1; ((job = m_job.load(std::memory_order_acquire)) >> 32) == seen; ++spins) {
                relax();
                if (spins % 64 == 0 && Clock::now() > until)
                    break;
            }
            if ((job >> 32) == seen) {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_sleeping;
                m_wake.wait(lock, [&] { return m_stop.load() || (m_job.load(std::memory_order_acquire) >> 32) != seen; });
                --m_sleeping;
                job = m_job.load(std::memory_order_acquire);
            }
        }
        if (m_stop.load())
            return;
        seen = job >> 32;
        // Join the job while it is open and still this one.
        while ((job & Open) && (job >> 32) == seen) {
            if (m_job.compare_exchange_weak(job, job + 1, std::memory_order_acquire, std::memory_order_acquire)) {
                take();
                m_job.fetch_sub(1, std::memory_order_release);
                break;
            }
        }
    }
}

} // namespace qb
