/*
 * Exercises TSyslog, which appends lines to a per-day log file in a folder it creates, reports
 * each line to OnLog, and forwards progress and status to handlers. Lines and notices raised on
 * the main thread are handled at once. Those from a worker thread wait as notices until the main
 * thread processes events, so the file is written and the handlers run on the main thread. A
 * failure to open the log file goes to the message callback given to the constructor. The tests
 * check that a callback or handler running its own event loop does not stall the queued work.
 */
#include "common/system_log.h"

#include "gtest_qt.h"
#include "support/watchdog.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace lumora::common;

namespace {

// Reads the log as Latin-1 and splits it on CRLF; every line, the last one included, must end in
// CRLF, so the final terminator is checked and chopped before splitting. A file that cannot be
// opened gives an empty list.
QStringList ReadLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.endsWith("\r\n"));
    text.chop(2);
    return text.split("\r\n");
}

// What a message box does while it is open: runs an event loop of its own.
void RunModalLoop() {
    QEventLoop loop;
    // The timer quits the loop after 50 ms, so the nested loop handles whatever events are pending
    // meanwhile.
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

class SystemLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The trailing slash lets the tests append the day file name directly.
    QString LogDir() const { return dir.path() + "/log/"; }
    QTemporaryDir dir;
    QStringList shown;
};

TEST_F(SystemLogTest, LinesGoToTheDayFileCreatingTheLogFolder) {
    TSyslog log(LogDir(), [&](const QString& t) { shown << t; });
    QStringList seen;
    log.OnLog = [&](const QString& line) { seen << line; };
    // The second argument true writes the text as given; false puts a time stamp in front of it,
    // as the checks on the second line show.
    log.Log(QString::fromUtf8("plain caf\u00e9"), true);
    log.Log("stamped", false);
    // The day file is named yyyyMMdd.log inside the log folder, which did not exist before the
    // first Log call.
    const QString file = LogDir() + QDate::currentDate().toString("yyyyMMdd") + ".log";
    EXPECT_EQ(log.DayFileName(QDate::currentDate()), file);
    const QStringList lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2);
    // é is the same byte in Windows-1252 and Latin-1, so reading the file back as Latin-1 gives
    // the original text.
    EXPECT_EQ(lines[0], QString::fromUtf8("plain caf\u00e9")); // Windows-1252 bytes
    EXPECT_TRUE(lines[1].endsWith(" stamped"));
    EXPECT_NE(lines[1], "stamped");
    // The stamp carries the year in two digits.
    EXPECT_TRUE(lines[1].contains(QString::number(QDate::currentDate().year() % 100)));
    // Seconds, so lines within one minute keep their order.
    EXPECT_TRUE(lines[1].contains(QRegularExpression("\\d:\\d\\d:\\d\\d")))
        << lines[1].toStdString();
    // OnLog sees both lines, and the message callback is not used when the file opens.
    EXPECT_EQ(seen.size(), 2);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SystemLogTest, WorkerLinesAreWrittenInOrderByTheMainThread) {
    TSyslog log(LogDir(), [&](const QString& t) { shown << t; });
    std::thread t([&] {
        for (int i = 0; i < 20; ++i)
            log.Log(QString("line %1").arg(i), true);
    });
    t.join();
    const QString file = log.DayFileName(QDate::currentDate());
    EXPECT_FALSE(QFile::exists(file)); // nothing written until the main thread handles it
    QCoreApplication::processEvents();
    const QStringList lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(lines[i], QString("line %1").arg(i));
}

TEST_F(SystemLogTest, UnwritableLogFolderShowsTheMessageAndGoesOn) {
    // The parent of the log folder is missing: only the last level is created.
    TSyslog log(dir.path() + "/missing/log/", [&](const QString& t) { shown << t; });
    log.Log("lost", true);
    // The failed line produces exactly one message, carrying the fixed prefix.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Cannot open LOG FILE! "));
}

TEST_F(SystemLogTest, ProgressAndStatusReachTheMainThread) {
    TSyslog log(LogDir());
    std::vector<int> progress;
    QStringList status;
    log.Progress(5); // no handler: nothing
    log.OnProgress = [&](int p) { progress.push_back(p); };
    log.OnStatus = [&](const QString& s) { status << s; };
    // On the main thread Progress calls the handler at once, before any event processing.
    log.Progress(10);
    log.Status("main");
    std::thread t([&] {
        log.Progress(20);
        log.Progress(30);
        log.Status("worker");
    });
    t.join();
    // The worker's values are still pending here.
    EXPECT_EQ(progress, std::vector<int>{10});
    QCoreApplication::processEvents();
    // Values posted in quick succession arrive with the latest value, once per notice.
    EXPECT_EQ(progress, (std::vector<int>{10, 30, 30}));
    EXPECT_EQ(status, (QStringList{"main", "worker"}));
}

TEST_F(SystemLogTest, MessageBoxOverAFailedWorkerLineDoesNotDeadlock) {
    // The message box runs the event loop, which handles the next line's notice meanwhile.
    TSyslog log(dir.path() + "/missing/log/", [&](const QString& t) {
        shown << t;
        // The callback blocks in a nested loop, as a modal box would, while the second line's
        // notice is still queued.
        RunModalLoop();
    });
    std::thread t([&] {
        log.Log("first", true);
        log.Log("second", true);
    });
    t.join();
    {
        // The Watchdog is given 20 seconds and a description of the step it covers while the
        // queued notices are handled.
        Watchdog watchdog(std::chrono::seconds(20), "writing worker lines to an unwritable log");
        RunModalLoop();
    }
    // Each line fails on its own, so the callback runs twice.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("Cannot open LOG FILE! "));
    EXPECT_TRUE(shown[1].startsWith("Cannot open LOG FILE! "));
}

TEST_F(SystemLogTest, StatusHandlerRunningTheEventLoopDoesNotDeadlock) {
    TSyslog log(LogDir());
    QStringList status;
    log.OnStatus = [&](const QString& s) {
        status << s;
        RunModalLoop();
    };
    std::thread t([&] {
        log.Status("one");
        log.Status("two");
    });
    t.join();
    {
        Watchdog watchdog(std::chrono::seconds(20), "status notices with a nested event loop");
        RunModalLoop();
    }
    // Two notices were posted; each reads the latest status when delivered, so both show "two" and
    // "one" is never seen.
    EXPECT_EQ(status, (QStringList{"two", "two"}));
}

} // namespace
