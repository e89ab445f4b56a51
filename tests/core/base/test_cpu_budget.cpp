// The CPUs the process may use (affinity and quota) and the workers following them.

#include "CpuBudget.h"
#include "SplitRange.h"
#include "Workers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include <sched.h>

using namespace qb;

TEST(CpuBudget, QuotasGiveWholeCpus)
{
    const struct {
        const char* text;
        std::optional<int> cpus;
    } cases[] = {
        {"200000 100000\n", 2},
        {"150000 100000", 2},
        {"50000 100000", 1},
        {"100000 100000", 1},
        {"max 100000\n", {}},
        {"-1 100000", {}},
        {"", {}},
        {"abc", {}},
        {"100000", {}},
        {"100000 0", {}},
        {"1e12 1", 1000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cpusOfQuota(c.text), c.cpus) << c.text;
}

// The affinity of the calling thread is what the count follows (taskset sets it for a whole
// process; here one thread narrows its own and widens it again).
TEST(CpuBudget, FollowsTheAffinityMask)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    ASSERT_EQ(affinityCpus(), CPU_COUNT(&before));
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(affinityCpus(), 1);
    EXPECT_EQ(allowedCpus(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(allowedCpus(), std::min(CPU_COUNT(&before), quotaCpus().value_or(CPU_COUNT(&before))));
}

// Workers use the threads their budget allows, asked again as it changes; the threads beyond
// it take no part.
TEST(CpuBudget, WorkersFollowTheirBudget)
{
    std::atomic<int> budget{2};
    Workers workers(6, [&budget] { return budget.load(); });
    EXPECT_EQ(workers.startedThreads(), 6);
    const auto threadsUsed = [&workers] {
        std::mutex m;
        std::set<std::thread::id> ids;
        std::atomic<int> done{0};
        // Parts that wait a little, so that every allowed thread gets some.
        workers.run(64, [&](std::size_t) {
            {
                std::lock_guard<std::mutex> lock(m);
                ids.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            done.fetch_add(1);
        });
        EXPECT_EQ(done.load(), 64);
        return ids.size();
    };
    EXPECT_EQ(workers.threads(), 2);
    EXPECT_LE(threadsUsed(), 2u);
    budget = 4;
    workers.updateBudget();
    EXPECT_EQ(workers.threads(), 4);
    EXPECT_LE(threadsUsed(), 4u);
    budget = 100; // never more than were started
    workers.updateBudget();
    EXPECT_EQ(workers.threads(), 6);
    budget = 0;
    workers.updateBudget();
    EXPECT_EQ(workers.threads(), 1);
    EXPECT_EQ(threadsUsed(), 1u);
}

// Run under taskset, the program's workers count the CPUs taskset allows; QB_THREADS forces a
// count.
TEST(CpuBudget, LiveWorkersFollowTaskset)
{
    if (qEnvironmentVariableIsSet("QB_REPORT_THREADS")) { // the child run
        QFile out(qEnvironmentVariable("QB_REPORT_THREADS"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::number(liveWorkers()->threads()));
        return;
    }
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    if (taskset.isEmpty() || allowedCpus() < 2 || liveThreads() < 2)
        GTEST_SKIP() << "needs taskset and two CPUs";
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    QString two;
    for (int cpu = 0, found = 0; found < 2; ++cpu)
        if (CPU_ISSET(cpu, &mine))
            two += (found++ ? QStringLiteral(",") : QString()) + QString::number(cpu);
    QTemporaryDir dir;
    const struct {
        QString cpus;
        const char* forced;
        int expected;
    } cases[] = {{two, nullptr, 2}, {two.section(QLatin1Char(','), 0, 0), nullptr, 1}, {two, "3", 3}};
    for (const auto& c : cases) {
        const QString report = dir.filePath(QStringLiteral("threads"));
        QFile::remove(report);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QB_REPORT_THREADS"), report);
        if (c.forced)
            env.insert(QStringLiteral("QB_THREADS"), QString::fromLatin1(c.forced));
        else
            env.remove(QStringLiteral("QB_THREADS"));
        child.setProcessEnvironment(env);
        child.start(taskset,
                    {QStringLiteral("-c"), c.cpus, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                     QStringLiteral("--gtest_filter=CpuBudget.LiveWorkersFollowTaskset")});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        QFile in(report);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << c.cpus.toStdString();
        EXPECT_EQ(in.readAll().toInt(), c.expected) << c.cpus.toStdString() << (c.forced ? " forced" : "");
    }
}
