#pragma once
// A fixed set of worker threads running one work routine over a range of indices. The range is
// cut into chunks that idle workers take under a lock until none is left; a main-thread timer
// reports progress and the end of a run arrives on the main thread through the pool's own
// message manager.
#include "common/message_post.h"
#include "common/progress.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::common {

// One chunk on a worker thread: the worker's number (from 0), the chunk's first index and size,
// the worker's progress counter (add the indices finished) and the run's abort flag (read it to
// stop early, set it to end the run).
using TOnProcessItem = std::function<void(int threadNum, int index, int size,
                                          std::atomic<int>& count, std::atomic<bool>& aborted)>;
using TOnTerminate = std::function<void(bool success)>;
using TShowPoolMessage = std::function<void(const QString& text)>;

class TMultiThread : public QObject {
    Q_OBJECT
public:
    // End-of-run notices of the message manager.
    static constexpr int RunEnded = 1024;
    static constexpr int RunAborted = 1025;
    static constexpr int RunFailed = 1027;
    static constexpr int TimerInterval = 500;

    // numberOfThreads 0: one worker per logical processor. showMessage shows a failed run's
    // message; without one it goes to the error log.
    explicit TMultiThread(int numberOfThreads = 0, TShowPoolMessage showMessage = {});
    ~TMultiThread() override; // aborts a run in progress and waits for its end

    // Starts a run over 0 .. count-1 and returns at once. chunkSize 0 gives one chunk per worker.
    void Run(int count, TOnTerminate onTerminate, int chunkSize);
    // Runs and waits for the end; onTerminate gets True, also after an abort, and False with a
    // message when a work routine raised.
    void RunAndWait(int count, TOnTerminate onTerminate, int chunkSize);
    void Process(TOnProcessItem processItem, TOnTerminate onTerminate, int count, int chunkSize);
    // Aborts the run in progress and waits for its end.
    void Stop();

    TOnProcessItem ProcessItem;
    TOnProgress OnProgress;

    int NumberOfThreads() const { return numberOfThreads_; }
    int RunningThreads() const;
    bool Aborted() const { return aborted_; }
    bool TimerActive() const { return timer_->isActive(); }
    // The progress report the timer gives now (nothing while no run is in progress).
    void TimerTick();

private:
    struct Worker {
        std::thread thread;
        std::mutex eventLock;
        std::condition_variable eventSignal;
        bool event = false;
        bool terminated = false;
        std::atomic<int> count{0};
    };

    bool NextChunk(int& index, int& size);
    void Execute(Worker& worker, int number);
    void HandleMessage(int value);
    void WaitForDone();
    void ReportFailure();

    TOnTerminate onTerminate_;
    bool runAndWaitMode_ = false;
    mutable std::mutex lock_;
    std::mutex doneLock_;
    std::condition_variable doneSignal_;
    bool done_ = true;
    int currentChunk_ = 0;
    int runningThreads_ = 0;
    int total_ = 0;
    std::unique_ptr<TMessageManager> messageManager_;
    int subscriptionId_ = 0;
    std::vector<std::unique_ptr<Worker>> threads_;
    std::unique_ptr<QTimer> timer_;
    std::vector<int> indices_;
    std::vector<int> sizes_;
    int numberOfThreads_ = 0;
    std::atomic<bool> aborted_{false};
    std::atomic<bool> failed_{false};
    QString failure_;
    TShowPoolMessage showMessage_;
};

// The module-wide idle pool with one worker per logical processor, made by the start-up
// sequence. Counted like the other module objects.
void InitWorkerPool(TShowPoolMessage showMessage = {});
void DoneWorkerPool();
TMultiThread* WorkerPool(); // null while none exists

} // namespace lumora::common
