#pragma once

// How many CPUs this process may run on: its affinity mask (taskset, cpusets) and its CPU
// quota (cgroup cpu.max, or cpu.cfs_quota_us under the first cgroup version: containers,
// systemd slices), whichever allows fewer. Threads beyond that only wait for a core.

#include <QByteArray>

#include <optional>

namespace qb {

// CPUs a quota allows, rounded up: "200000 100000" (cgroup v2 cpu.max) gives 2, "150000 100000"
// 2, "max 100000" none. Also the first version's two files read as "<quota> <period>", where a
// quota of -1 means none. Nothing for text that is not a quota.
std::optional<int> cpusOfQuota(const QByteArray& quotaAndPeriod);

// The CPUs in this thread's affinity mask; nothing where the system cannot say.
std::optional<int> affinityCpus();

// The smallest CPU quota of this process's cgroups and their parents; nothing without one.
std::optional<int> quotaCpus();

// The CPUs this process may use now: the affinity's and the quota's smaller, at least 1
// (the machine's count where neither is known).
int allowedCpus();

// A thread count forced for this process: QB_THREADS in the environment (1 to 256), else
// nothing.
std::optional<int> forcedThreads();

} // namespace qb
