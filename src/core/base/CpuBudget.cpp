/*
 * Works out how many CPUs the process may use, from the scheduler's affinity mask and the kernel's
 * cgroup files. allowedCpus combines the two, taking the smaller known figure and falling back on
 * the machine's count. Throughout, an empty optional means "no limit known", and smaller() lets
 * such a value give way to a known one. forcedThreads stands apart and reads an environment
 * variable.
 */
#include "CpuBudget.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace qb {

namespace {

// A small file of the kernel's (sysfs, procfs) whole; empty when it cannot be read.
QByteArray kernelFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

// With one side empty the other is returned, so an unknown limit does not count as zero.
std::optional<int> smaller(std::optional<int> a, std::optional<int> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

// The cgroup's folder and every parent up to the root of the hierarchy at `root`.
std::optional<int> quotaAlong(const QString& root, QByteArray path, bool unified)
{
    std::optional<int> cpus;
    for (;;) {
        // For "/a/b" this reads the folders /a/b and /a; a path of "/" is read once. A parent's
        // quota binds its children too, hence the smallest along the way.
        const QString dir = root + QString::fromUtf8(path);
        const std::optional<int> here = unified
            ? cpusOfQuota(kernelFile(dir + QStringLiteral("/cpu.max")))
            : cpusOfQuota(kernelFile(dir + QStringLiteral("/cpu.cfs_quota_us")).trimmed() + ' '
                          + kernelFile(dir + QStringLiteral("/cpu.cfs_period_us")).trimmed());
        cpus = smaller(cpus, here);
        const int slash = path.lastIndexOf('/');
        if (slash <= 0)
            break;
        path.truncate(slash);
    }
    return cpus;
}

} // namespace

std::optional<int> cpusOfQuota(const QByteArray& quotaAndPeriod)
{
    const QList<QByteArray> words = quotaAndPeriod.simplified().split(' ');
    if (words.size() != 2)
        return std::nullopt;
    bool quotaOk = false, periodOk = false;
    const double quota = words[0].toDouble(&quotaOk);
    const double period = words[1].toDouble(&periodOk);
    if (!quotaOk || !periodOk || !(quota > 0.0) || !(period > 0.0) || !std::isfinite(quota / period))
        return std::nullopt; // "max", -1 or nonsense: no quota
    // 150000 / 100000 is 1.5 and gives 2. The small subtraction keeps a quotient a rounding error
    // above 2 from becoming 3, and the upper bound keeps the cast within int.
    return static_cast<int>(std::clamp(std::ceil(quota / period - 1e-9), 1.0, 1e6));
}

std::optional<int> affinityCpus()
{
#if defined(__linux__)
    // Masks for up to 4096 CPUs.
    constexpr int MaxCpus = 4096;
    cpu_set_t* set = CPU_ALLOC(MaxCpus);
    if (!set)
        return std::nullopt;
    const std::size_t size = CPU_ALLOC_SIZE(MaxCpus);
    CPU_ZERO_S(size, set);
    std::optional<int> count;
    // Pid 0 means the calling thread. On failure count stays empty, and the set is still freed
    // below.
    if (sched_getaffinity(0, size, set) == 0)
        count = CPU_COUNT_S(size, set);
    CPU_FREE(set);
    if (count && *count > 0)
        return count;
#endif
    return std::nullopt;
}

std::optional<int> quotaCpus()
{
    std::optional<int> cpus;
    for (const QByteArray& line : kernelFile(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        // "0::/user.slice/..." (unified) or "4:cpu,cpuacct:/docker/..." (first version).
        const int first = line.indexOf(':');
        const int second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QByteArray path = line.mid(second + 1);
        // The version 1 test compares whole names, so "cpuset" does not pass for "cpu".
        if (line.left(first) == "0" && controllers.isEmpty())
            cpus = smaller(cpus, quotaAlong(QStringLiteral("/sys/fs/cgroup"), path, true));
        else if (controllers.split(',').contains("cpu"))
            cpus = smaller(cpus,
                           quotaAlong(QStringLiteral("/sys/fs/cgroup/") + QString::fromUtf8(controllers), path, false));
    }
    return cpus;
}

int allowedCpus()
{
    std::optional<int> cpus = smaller(affinityCpus(), quotaCpus());
    if (!cpus)
        cpus = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1, *cpus);
}

std::optional<int> forcedThreads()
{
    const char* text = std::getenv("QB_THREADS");
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // "8x" stops at the x and is refused. A number too large for long comes back as its largest
    // value and fails the upper limit.
    if (*end != '\0' || n < 1 || n > 256)
        return std::nullopt;
    return static_cast<int>(n);
}

} // namespace qb
