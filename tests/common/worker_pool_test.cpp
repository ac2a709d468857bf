/*
 * Tests the worker pool, TMultiThread, through its ProcessItem routine, which each worker calls
 * with a chunk's start index and size, a shared done-count and a shared abort flag. Process blocks
 * until the run ends, while Run returns at once and reports the end only once Qt events are
 * processed. RunAndWait, Stop, destruction and TimerTick are tested against runs still in
 * progress. The tests cover thrown exceptions, aborts, empty runs and reuse of a pool afterwards.
 * Recorder is shared by several tests and collects the chunks that the workers report.
 */
#include "common/worker_pool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace lumora::common;

namespace {

using Chunks = std::vector<std::pair<int, int>>;

// Processes events until pred holds (or a generous limit passes).
template <typename Pred> bool WaitFor(Pred pred) {
    // The time limit is 10000 ms, and each processEvents call waits at most 10 ms, so the loop
    // re-checks pred often.
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // pred is checked once more, so a condition that becomes true on the last pass still counts as
    // success.
    return pred();
}

// Workers call the routine at the same time, so both the chunk list and its readers go through the
// mutex.
struct Recorder {
    std::mutex lock;
    Chunks chunks;
    TOnProcessItem Routine() {
        return [this](int, int index, int size, std::atomic<int>& count, std::atomic<bool>&) {
            std::lock_guard l(lock);
            chunks.emplace_back(index, size);
            // Adding the chunk's size to the shared count lets the pool's progress reflect the
            // items that are done.
            count += size;
        };
    }
    // Threads finish chunks in any order, so the chunks are compared sorted by start index.
    Chunks Sorted() {
        std::lock_guard l(lock);
        Chunks c = chunks;
        std::sort(c.begin(), c.end());
        return c;
    }
};

TEST(WorkerPool, ChunksOfAGivenSize) {
    struct Case {
        int count, chunk, threads;
        Chunks expected;
    };
    const std::vector<Case> cases = {
        {10, 4, 3, {{0, 4}, {4, 4}, {8, 2}}},
        {8, 4, 3, {{0, 4}, {4, 4}}},
        {0, 4, 3, {}},
        {10, 0, 4, {{0, 3}, {3, 3}, {6, 2}, {8, 2}}},
        {2, 0, 4, {{0, 1}, {1, 1}, {2, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        TMultiThread pool(c.threads);
        Recorder r;
        bool success = false;
        pool.Process(
            r.Routine(), [&](bool s) { success = s; }, c.count, c.chunk);
        EXPECT_EQ(r.Sorted(), c.expected) << c.count << "/" << c.chunk;
        EXPECT_TRUE(success);
        EXPECT_EQ(pool.RunningThreads(), 0);
    }
}

TEST(WorkerPool, RunReportsTheEndOnTheMainThread) {
    TMultiThread pool(3);
    Recorder r;
    pool.ProcessItem = r.Routine();
    std::vector<bool> ends;
    pool.Run(
        100, [&](bool s) { ends.push_back(s); }, 7);
    ASSERT_TRUE(WaitFor([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<bool>{true});
    // 100 items in chunks of 7 give 14 full chunks and one chunk of 2, which is 15 in all.
    EXPECT_EQ(r.Sorted().size(), 15u);
}

TEST(WorkerPool, AbortByTheRoutineEndsTheRun) {
    for (bool wait : {false, true}) {
        TMultiThread pool(2);
        std::atomic<int> calls{0};
        pool.ProcessItem = [&](int, int index, int, std::atomic<int>&, std::atomic<bool>& aborted) {
            ++calls;
            if (index == 0)
                aborted = true;
            // Any other chunk ends only after the abort, however the threads are scheduled: no
            // worker can take a further chunk before the flag is set.
            while (!aborted)
                std::this_thread::yield();
        };
        std::vector<bool> ends;
        if (wait) {
            pool.RunAndWait(
                1000, [&](bool s) { ends.push_back(s); }, 1);
            EXPECT_EQ(ends, std::vector<bool>{true}); // RunAndWait reports True after an abort
        } else {
            pool.Run(
                1000, [&](bool s) { ends.push_back(s); }, 1);
            ASSERT_TRUE(WaitFor([&] { return !ends.empty(); }));
            EXPECT_EQ(ends, std::vector<bool>{false});
        }
        // With chunks of 1 and two workers, only the two chunks taken before the flag was set can
        // run.
        EXPECT_LE(calls.load(), 2); // only chunks already handed out
        EXPECT_TRUE(pool.Aborted());
    }
}

TEST(WorkerPool, RaisingRoutineEndsTheRunAndIsReported) {
    for (bool wait : {false, true}) {
        QStringList shown;
        TMultiThread pool(3, [&](const QString& t) { shown << t; });
        pool.ProcessItem = [](int, int index, int, std::atomic<int>&, std::atomic<bool>&) {
            if (index == 5)
                throw std::runtime_error("bad item");
        };
        std::vector<bool> ends;
        if (wait) {
            pool.RunAndWait(
                50, [&](bool s) { ends.push_back(s); }, 1); // must not hang
        } else {
            pool.Run(
                50, [&](bool s) { ends.push_back(s); }, 1);
            ASSERT_TRUE(WaitFor([&] { return !ends.empty(); }));
        }
        EXPECT_EQ(ends, std::vector<bool>{false});
        // The message reaches the handler given to the constructor; the exception's own text is
        // not shown.
        EXPECT_EQ(shown, QStringList{" Multithread Error"});
        EXPECT_EQ(pool.RunningThreads(), 0);
        // The pool still works afterwards.
        Recorder r;
        bool success = false;
        pool.Process(
            r.Routine(), [&](bool s) { success = s; }, 6, 2);
        EXPECT_TRUE(success);
        // 6 items in chunks of 2 give 3 chunks, which shows the pool still works after the failed
        // run.
        EXPECT_EQ(r.Sorted().size(), 3u);
    }
}

TEST(WorkerPool, StopAndDestroyDuringARunReturn) {
    std::atomic<bool> started{false};
    auto pool = std::make_unique<TMultiThread>(2);
    pool->ProcessItem = [&](int, int, int, std::atomic<int>&, std::atomic<bool>& aborted) {
        started = true;
        while (!aborted)
            std::this_thread::yield();
    };
    pool->Run(10, {}, 1);
    // The test waits until a worker is inside the routine, so Stop interrupts a run that is in
    // progress and not one that has yet to start.
    while (!started)
        std::this_thread::yield();
    pool->Stop();
    EXPECT_EQ(pool->RunningThreads(), 0);
    EXPECT_FALSE(pool->TimerActive());
    // The flag is reset so that the second wait sees the start of the new run, and destruction
    // then happens during that run.
    started = false;
    pool->Run(10, {}, 1);
    while (!started)
        std::this_thread::yield();
    pool.reset(); // aborts and waits
}

TEST(WorkerPool, IdlePoolIsDestroyedAtOnce) {
    QElapsedTimer t;
    t.start();
    { TMultiThread pool; }
    // The 2000 ms bound shows that a pool that never ran does not wait on any worker.
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(WorkerPool, TimerReportsPercentAndStopsAfterTheRun) {
    TMultiThread pool(2);
    std::vector<int> progress;
    pool.OnProgress = [&](int p) { progress.push_back(p); };
    std::atomic<bool> release{false};
    pool.ProcessItem = [&](int, int, int size, std::atomic<int>& count, std::atomic<bool>&) {
        count += size;
        while (!release)
            std::this_thread::yield();
    };
    // Each worker finishes half of its chunk count right away and then waits on release. This
    // gives 2 + 2 of 8 items, so ticks read 50 before any chunk ends.
    pool.Run(8, {}, 2); // two chunks taken, 4 of 8 indices done while they wait
    while (true) {
        QThread::msleep(5);
        pool.TimerTick();
        if (!progress.empty() && progress.back() == 50)
            break;
    }
    release = true;
    pool.Stop();
    pool.TimerTick();
    EXPECT_FALSE(pool.TimerActive());
    // A run over nothing (chunks of size 0, one per worker) divides by no zero.
    release = false;
    progress.clear();
    pool.Run(0, {}, 0);
    QThread::msleep(20);
    // The workers are still waiting on release, so the tick happens during the empty run, where
    // the total is 0.
    EXPECT_GT(pool.RunningThreads(), 0);
    pool.TimerTick();
    EXPECT_TRUE(progress.empty());
    release = true;
    pool.Stop();
}

TEST(WorkerPool, ModulePoolHasOneWorkerPerProcessor) {
    InitWorkerPool();
    ASSERT_NE(WorkerPool(), nullptr);
    // The pool never has fewer than one worker, even when idealThreadCount reports less.
    EXPECT_EQ(WorkerPool()->NumberOfThreads(), std::max(1, QThread::idealThreadCount()));
    DoneWorkerPool();
    EXPECT_EQ(WorkerPool(), nullptr);
}

} // namespace
