/*
 * A pool of worker threads that runs one job at a time over a range of item indices. Run cuts the
 * range into chunks and wakes every worker. Each worker then takes chunks through NextChunk under
 * lock_ and calls ProcessItem on them, until no chunk is left or the run is aborted. The last
 * worker to leave sets done_, which WaitForDone waits on. With Run it also posts a notice that
 * HandleMessage turns into the onTerminate_ call; RunAndWait makes that call itself. A timer turns
 * the workers' counts into OnProgress percentages. A reference-counted global pool is shared
 * through InitWorkerPool and DoneWorkerPool.
 */
#include "common/worker_pool.h"

#include "common/error_log.h"

#include <QThread>
#include <exception>

namespace lumora::common {

TMultiThread::TMultiThread(int numberOfThreads, TShowPoolMessage showMessage)
    : showMessage_(std::move(showMessage)) {
    // Zero or a negative count means one thread per ideal thread count, and at least one.
    numberOfThreads_ =
        numberOfThreads > 0 ? numberOfThreads : std::max(1, QThread::idealThreadCount());
    messageManager_ = std::make_unique<TMessageManager>();
    subscriptionId_ = messageManager_->Subscribe<int>(
        [this](QObject*, const TMessage<int>& m) { HandleMessage(m.Value); });
    runningThreads_ = numberOfThreads_;
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(TimerInterval);
    QObject::connect(timer_.get(), &QTimer::timeout, this, [this] { TimerTick(); });
    threads_.reserve(numberOfThreads_);
    for (int i = 0; i < numberOfThreads_; ++i) {
        // Each Worker lives on the heap, so the reference its thread captures stays valid while
        // threads_ grows.
        threads_.push_back(std::make_unique<Worker>());
        Worker& w = *threads_.back();
        w.thread = std::thread([this, &w, i] { Execute(w, i); });
    }
}

// Runs in this order: stop any run, then set terminated and wake each worker so that Execute
// returns, then join the threads.
TMultiThread::~TMultiThread() {
    timer_.reset();
    aborted_ = true;
    WaitForDone();
    for (auto& w : threads_) {
        {
            std::lock_guard l(w->eventLock);
            w->terminated = true;
            w->event = true;
        }
        w->eventSignal.notify_one();
    }
    for (auto& w : threads_)
        if (w->thread.joinable())
            w->thread.join();
}

int TMultiThread::RunningThreads() const {
    std::lock_guard l(lock_);
    return runningThreads_;
}

void TMultiThread::Run(int count, TOnTerminate onTerminate, int chunkSize) {
    if (!ProcessItem)
        return;
    onTerminate_ = std::move(onTerminate);
    Stop();
    count = std::max(count, 0);
    chunkSize = std::max(chunkSize, 0);
    total_ = count;
    indices_.clear();
    sizes_.clear();
    // Fixed chunks: count 10 with chunkSize 4 gives r 2 and n 3, so the chunks start at 0, 4 and 8
    // with sizes 4, 4 and 2.
    if (chunkSize != 0) {
        const int r = count % chunkSize;
        const int n = count / chunkSize + (r > 0 ? 1 : 0);
        for (int i = 0; i < n; ++i) {
            indices_.push_back(i * chunkSize);
            sizes_.push_back(r > 0 && i == n - 1 ? r : chunkSize);
        }
    } else {
        // One chunk per thread, with the first r chunks one item larger. Count 10 on 4 threads
        // gives starts 0, 3, 6 and 8 with sizes 3, 3, 2 and 2. A count of 0 still gives each
        // thread a chunk of size 0.
        const int q = count / numberOfThreads_;
        const int r = count % numberOfThreads_;
        int start = 0;
        for (int i = 0; i < numberOfThreads_; ++i) {
            const int size = i < r ? q + 1 : q;
            indices_.push_back(start);
            sizes_.push_back(size);
            start += size;
        }
    }
    {
        std::lock_guard l(lock_);
        currentChunk_ = 0;
        aborted_ = false;
        failed_ = false;
        failure_.clear();
        // Each worker lowers this once when it runs out of chunks, so 0 means every worker has
        // left its loop.
        runningThreads_ = numberOfThreads_;
    }
    {
        std::lock_guard l(doneLock_);
        done_ = false;
    }
    for (auto& w : threads_) {
        w->count = 0;
        {
            std::lock_guard l(w->eventLock);
            w->event = true;
        }
        w->eventSignal.notify_one();
    }
    timer_->start();
}

void TMultiThread::RunAndWait(int count, TOnTerminate onTerminate, int chunkSize) {
    // This flag stops NextChunk from posting a notice, so onTerminate_ is called here, on the
    // caller's thread. The catch below clears the flag again if Run or the wait throws.
    runAndWaitMode_ = true;
    try {
        Run(count, std::move(onTerminate), chunkSize);
        WaitForDone();
    } catch (...) {
        runAndWaitMode_ = false;
        throw;
    }
    runAndWaitMode_ = false;
    if (failed_) {
        ReportFailure();
        if (onTerminate_)
            onTerminate_(false);
    } else if (onTerminate_) {
        onTerminate_(true);
    }
}

void TMultiThread::Process(TOnProcessItem processItem, TOnTerminate onTerminate, int count,
                           int chunkSize) {
    ProcessItem = std::move(processItem);
    RunAndWait(count, std::move(onTerminate), chunkSize);
}

void TMultiThread::Stop() {
    if (timer_)
        timer_->stop();
    aborted_ = true;
    WaitForDone();
}

void TMultiThread::WaitForDone() {
    std::unique_lock l(doneLock_);
    doneSignal_.wait(l, [this] { return done_; });
}

bool TMultiThread::NextChunk(int& index, int& size) {
    std::lock_guard l(lock_);
    // The failure notice outranks the abort notice, which outranks the normal end. The check
    // runningThreads_ > 0 keeps the count from dropping twice for one run.
    if (currentChunk_ >= static_cast<int>(indices_.size()) || aborted_) {
        if (runningThreads_ > 0) {
            --runningThreads_;
            if (runningThreads_ == 0) {
                if (!runAndWaitMode_) {
                    const int notice = failed_ ? RunFailed : aborted_ ? RunAborted : RunEnded;
                    PostMessage<int>(this, messageManager_.get(), notice);
                }
                {
                    std::lock_guard d(doneLock_);
                    done_ = true;
                }
                doneSignal_.notify_all();
            }
        }
        return false;
    }
    index = indices_[currentChunk_];
    size = sizes_[currentChunk_];
    ++currentChunk_;
    return true;
}

void TMultiThread::Execute(Worker& w, int number) {
    for (;;) {
        {
            std::unique_lock l(w.eventLock);
            // The event is cleared, so one wake gives exactly one pass over the chunks. terminated
            // is checked only after waking.
            w.eventSignal.wait(l, [&w] { return w.event; });
            w.event = false;
            if (w.terminated)
                return;
        }
        int index = 0;
        int size = 0;
        while (NextChunk(index, size)) {
            try {
                ProcessItem(number, index, size, w.count, aborted_);
            } catch (...) {
                // A failing routine ends the whole run; the next NextChunk still does the end
                // bookkeeping, so nobody waits for ever.
                QString what = QStringLiteral("unknown error");
                // The exception is thrown again only to read what() from a std::exception; any
                // other type keeps "unknown error". Only the first failure's text is kept.
                try {
                    throw;
                } catch (const std::exception& e) {
                    what = QString::fromUtf8(e.what());
                } catch (...) {
                }
                std::lock_guard l(lock_);
                if (!failed_)
                    failure_ = what;
                failed_ = true;
                aborted_ = true;
            }
        }
    }
}

void TMultiThread::TimerTick() {
    if (RunningThreads() <= 0) {
        timer_->stop();
        return;
    }
    // The sum is held in long long so that sum * 100 cannot overflow: 250 of 1000 items gives 25.
    // Any exception from OnProgress is swallowed so that the timer keeps running.
    if (!OnProgress || total_ <= 0)
        return;
    long long sum = 0;
    for (auto& w : threads_)
        sum += w->count.load();
    try {
        OnProgress(static_cast<int>(sum * 100 / total_));
    } catch (...) {
    }
}

void TMultiThread::ReportFailure() {
    QString failure;
    {
        std::lock_guard l(lock_);
        failure = failure_;
    }
    if (!failure.isEmpty())
        ErrorMessage(QStringLiteral("Work routine failed: ") + failure);
    if (showMessage_)
        showMessage_(QStringLiteral(" Multithread Error"));
    else
        ErrorMessage(QStringLiteral(" Multithread Error"));
}

// Only RunEnded reports success to onTerminate_.
void TMultiThread::HandleMessage(int value) {
    switch (value) {
    case RunEnded:
        if (onTerminate_)
            onTerminate_(true);
        break;
    case RunAborted:
        if (onTerminate_)
            onTerminate_(false);
        break;
    case RunFailed:
        ReportFailure();
        if (onTerminate_)
            onTerminate_(false);
        break;
    default:
        break;
    }
}

namespace {
std::unique_ptr<TMultiThread> gPool;
int gPoolUsers = 0;
} // namespace

void InitWorkerPool(TShowPoolMessage showMessage) {
    // Only the first user creates the pool, with the ideal thread count and that user's
    // showMessage; the showMessage of later callers is ignored.
    if (gPoolUsers++ == 0)
        gPool = std::make_unique<TMultiThread>(0, std::move(showMessage));
}

void DoneWorkerPool() {
    // Calls beyond the number of users do nothing, and the last matching call destroys the pool.
    if (gPoolUsers > 0 && --gPoolUsers == 0)
        gPool.reset();
}

TMultiThread* WorkerPool() {
    return gPool.get();
}

} // namespace lumora::common
