#pragma once
// The system log: timestamped lines appended to one text file per day in the log folder.
// Lines may come from any thread; the creating (main) thread writes them, lines of other threads
// are handed over through its event queue in the order logged. The same object forwards
// progress and status reports to the main thread.
#include "common/progress.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace lumora::common {

using TOnLog = std::function<void(const QString& msg)>;
// Shows a message to the user (a message box in the program).
using TShowMessage = std::function<void(const QString& text)>;

class TSyslog : public QObject {
    Q_OBJECT
public:
    // Notices handed to the main thread.
    static constexpr int WriteLinesNotice = 1024;
    static constexpr int ProgressNotice = 1124;
    static constexpr int StatusNotice = 1125;

    // logDir: the folder of the day files, ending with "/". showMessage reports a file that
    // cannot be written; without one the report goes to the error log.
    explicit TSyslog(QString logDir, TShowMessage showMessage = {});
    ~TSyslog() override;

    // The line is msg alone with bizdaty, else the local date and time, a blank and msg.
    void Log(const QString& msg, bool bizdaty = false);
    void Progress(int percent);
    void Status(const QString& msg);

    // The day file a line written at the given date goes to.
    QString DayFileName(const QDate& date) const;

    TOnLog OnStatus;
    TOnProgress OnProgress;
    TOnLog OnLog;

private:
    bool OnMainThread() const;
    void Post(int notice);
    void HandleNotice(int notice);
    void WriteLogLine(const QString& line);
    void WriteQueuedLines();
    void Report(const QString& text) const;

    QString logDir_;
    TShowMessage showMessage_;
    std::mutex lockLog_;
    std::mutex lockStatus_;
    QStringList logList_;
    bool writingLines_ = false; // main thread only
    std::atomic<int> fpercent_{0};
    QString mess_;
};

// The module-wide log, made on the main thread by the start-up sequence with the log folder of
// the program folders. Counted like the other module objects.
void InitSystemLog(TShowMessage showMessage = {});
void DoneSystemLog();
TSyslog* SystemLog(); // null while none exists

} // namespace lumora::common
