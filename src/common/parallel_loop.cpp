/*
 * Runs body for each index in [begin, end) on the calling thread and on pool helpers, all claiming
 * indices from one atomic counter. Each helper is counted under the mutex before it starts. The
 * caller runs iterations too, then waits on the condition variable until that count is zero, so
 * the stack-held state outlives every helper.
 */
#include "common/parallel_loop.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace lumora::common {

namespace {

struct LoopState {
    std::atomic<int> next;
    int end;
    const std::function<void(int)>* body;
    std::mutex mutex;
    std::condition_variable done;
    int helpersRunning = 0;
    std::exception_ptr failure;

    void Run() {
        for (;;) {
            // Each runner's final claim can push next past end; the i >= end test still stops it.
            const int i = next.fetch_add(1);
            if (i >= end)
                return;
            try {
                (*body)(i);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                // Moving the counter to end makes every other runner stop at its next claim, while
                // iterations already running still finish.
                next.store(end);
                return;
            }
        }
    }
};

} // namespace

void ParallelFor(int begin, int end, const std::function<void(int)>& body) {
    if (end <= begin)
        return;
    LoopState state;
    state.next.store(begin);
    state.end = end;
    state.body = &body;

    QThreadPool* pool = QThreadPool::globalInstance();
    // At most one helper per index beyond the caller's: for [0, 3) and an ideal count of 8 this
    // gives min(2, 7) = 2 helpers.
    const int wanted = std::min(end - begin - 1, std::max(QThread::idealThreadCount() - 1, 0));
    for (int h = 0; h < wanted; ++h) {
        {
            std::lock_guard lock(state.mutex);
            ++state.helpersRunning;
        }
        const bool started = pool->tryStart([&state] {
            state.Run();
            std::lock_guard lock(state.mutex);
            if (--state.helpersRunning == 0)
                state.done.notify_all();
        });
        if (!started) {
            std::lock_guard lock(state.mutex);
            --state.helpersRunning;
            break;
        }
    }
    state.Run();
    std::unique_lock lock(state.mutex);
    state.done.wait(lock, [&state] { return state.helpersRunning == 0; });
    if (state.failure)
        std::rethrow_exception(state.failure);
}

} // namespace lumora::common
