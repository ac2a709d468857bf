/*
 * Checks ParallelFor(begin, end, body): each index in [begin, end) runs exactly once, and an empty
 * or reversed range runs nothing. An exception from the body reaches the caller only after every
 * call already started has finished. Loops started from inside pool tasks still complete when
 * every pool thread is busy.
 */
#include "common/error.h"
#include "common/parallel_loop.h"

#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace lumora::common;

namespace {

TEST(ParallelLoopTest, EveryIndexRunsOnce) {
    // {5, 3} is a reversed range and must run no index.
    for (const auto& [begin, end] : {std::pair{0, 0}, {5, 3}, {0, 1}, {3, 1000}}) {
        std::vector<std::atomic<int>> hits(1000);
        ParallelFor(begin, end, [&](int i) { hits[size_t(i)]++; });
        for (int i = 0; i < 1000; ++i)
            EXPECT_EQ(hits[size_t(i)].load(), (i >= begin && i < end) ? 1 : 0) << i;
    }
}

TEST(ParallelLoopTest, AnExceptionReachesTheCallerAfterTheLoopStopped) {
    std::atomic<int> running{0};
    try {
        ParallelFor(0, 10000, [&](int i) {
            running++;
            if (i == 17)
                throw lumora::Error("boom");
            running--;
        });
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "boom");
    }
    // Only the call for index 17 skipped its decrement; every other started call undid its
    // increment before ParallelFor returned.
    EXPECT_EQ(running.load(), 1); // nothing still runs once the call has returned
}

TEST(ParallelLoopTest, LoopsInsideBusyPoolTasksFinish) {
    // Every pool thread runs a task that itself runs a loop: nobody waits for a free thread.
    const int tasks = QThreadPool::globalInstance()->maxThreadCount() * 2;
    std::atomic<long> sum{0};
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int t = 0; t < tasks; ++t)
        pool->start([&sum] { ParallelFor(0, 200, [&sum](int i) { sum += i; }); });
    EXPECT_TRUE(pool->waitForDone(60000));
    // Each task adds 0 + 1 + ... + 199 = 199*200/2 = 19900.
    EXPECT_EQ(sum.load(), long(tasks) * 199 * 200 / 2);
}

} // namespace
