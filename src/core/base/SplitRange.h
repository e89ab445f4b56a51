#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <cstddef>
#include <functional>

namespace qb {

// Runs first() on the calling thread and second() meanwhile on a thread of Qt's global pool,
// or after first() when the pool has no thread free. The pool keeps its threads: starting and
// ending one per call costs more than many a half of the work (and a thread's end hands its
// stack back to the system, which refills it on the next use).
template <typename First>
void runSideBySide(First&& first, const std::function<void()>& second)
{
    QSemaphore done;
    if (!QThreadPool::globalInstance()->tryStart([&second, &done] {
            second();
            done.release();
        })) {
        first();
        second();
        return;
    }
    struct Wait { // for the pooled half however the first ends
        QSemaphore& done;
        ~Wait() { done.acquire(); }
    } wait{done};
    first();
}

// Runs work(begin, end) over [0, count): on the calling thread alone, or with twoThreads the
// second half beside it (runSideBySide). Every index is handled by exactly one call, so work
// that writes only what its indices own gives the same results either way.
template <typename Work>
void splitRange(std::size_t count, bool twoThreads, Work&& work)
{
    if (!twoThreads || count < 2) {
        work(std::size_t{0}, count);
        return;
    }
    const std::size_t half = count / 2;
    runSideBySide([&work, half] { work(std::size_t{0}, half); }, [&work, half, count] { work(half, count); });
}

} // namespace qb
