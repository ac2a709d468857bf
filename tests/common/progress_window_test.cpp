/*
 * Checks TProgressWndThread, a progress window that can be driven from the GUI thread or from
 * worker threads. It covers its size at different DPI, the title, text, bar and optional Cancel
 * button, throttled bar updates, cancelling and restarting. It also covers calls from a worker
 * while the GUI thread serves events, and while the GUI thread blocks waiting for that worker.
 * Bar, Text and CancelButton find the window's children by object name, so the tests depend on the
 * names "bar", "text" and "cancel". The bar's range is 1000, and each position is shown as a share
 * of the maximum.
 */
#include "common/gui/progress_window.h"

#include "gtest_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

#include "support/watchdog.h"

using namespace lumora::common;

namespace {

// findChild returns null when there is no such child, as happens with CancelButton on a window
// made without a button.
QProgressBar* Bar(const TProgressWndThread& p) {
    return p.Window()->findChild<QProgressBar*>("bar");
}
QLabel* Text(const TProgressWndThread& p) {
    return p.Window()->findChild<QLabel*>("text");
}
QPushButton* CancelButton(const TProgressWndThread& p) {
    return p.Window()->findChild<QPushButton*>("cancel");
}

TEST(ProgressWindow, ClientSizeFollowsTheScreenResolution) {
    // At 144 dpi the sizes are 570x156 with the button and 570x96 without it; 570x156 is the
    // 96-dpi size 380x104 scaled by 1.5.
    EXPECT_EQ(ProgressClientSize(144, true), QSize(570, 156));
    EXPECT_EQ(ProgressClientSize(144, false), QSize(570, 96));
    EXPECT_EQ(ProgressClientSize(96, true), QSize(380, 104));
    // The length is scaled from 96 dpi: 17*120/96 = 21.25, which rounds to 21.
    EXPECT_EQ(ScaleToDpi(17, 120), 21); // 21.25
    EXPECT_EQ(ScaleToDpi(18, 120), 23); // 22.5 rounds away from zero
}

TEST(ProgressWindow, ShowsTitleBarAndCancelButton) {
    TProgressWndThread p("Reading file", 0, true);
    ASSERT_NE(p.Window(), nullptr);
    EXPECT_EQ(p.Window()->windowTitle(), "Reading file");
    EXPECT_EQ(Text(p)->text(), "Reading file");
    EXPECT_TRUE(p.Window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Bar(p)->maximum(), 1000);
    ASSERT_NE(CancelButton(p), nullptr);
    EXPECT_EQ(CancelButton(p)->text(), "Cancel");
    // Max 0 counts as 1: half a unit is half the bar.
    p.SetPosition(0.5);
    EXPECT_EQ(Bar(p)->value(), 500);
    // The window made without a button takes the shorter button-less height.
    TProgressWndThread q("No button", -3, false);
    EXPECT_EQ(CancelButton(q), nullptr);
    EXPECT_EQ(q.Window()->height(), ProgressClientSize(q.Window()->logicalDpiX(), false).height());
}

TEST(ProgressWindow, BarIsThrottledBelowTheMaximum) {
    TProgressWndThread p("t", 100, false);
    // A second call within 30 ms leaves the bar; a busy machine may take longer between the
    // two calls, so a few tries are allowed.
    bool throttled = false;
    for (int attempt = 0; attempt < 5 && !throttled; ++attempt) {
        // Waiting past the 30 ms throttle lets the first SetPosition draw at once: 10 of 100 is
        // 100 of 1000.
        QTest::qWait(40);
        QElapsedTimer clock;
        clock.start();
        p.SetPosition(10, "ten");
        EXPECT_EQ(Bar(p)->value(), 100);
        p.SetPosition(20);
        // This counts as throttled only if the second call came within 30 ms and the bar kept 100.
        throttled = Bar(p)->value() == 100 && clock.elapsed() < 30;
        // Under 25 ms the throttle must still hold, whatever the retry outcome.
        if (clock.elapsed() < 25)
            EXPECT_EQ(Bar(p)->value(), 100);
    }
    EXPECT_TRUE(throttled);
    // The text from the first call shows, and Position keeps the latest value, 20, even though the
    // bar held back.
    EXPECT_EQ(Text(p)->text(), "ten");
    EXPECT_EQ(p.Position(), 20);
    p.StepBy(80); // reaches the maximum: at once
    EXPECT_EQ(Bar(p)->value(), 1000);
    QTest::qWait(40);
    p.SetPosition(12.5);
    EXPECT_EQ(Bar(p)->value(), 125);
    QTest::qWait(40);
    p.StepIt();
    // StepIt adds one unit: 12.5 + 1 = 13.5 of 100 is 135.
    EXPECT_EQ(Bar(p)->value(), 135);
    p.SetMax(27); // at once; 13.5 / 27
    EXPECT_EQ(Bar(p)->value(), 500);
    p.SetTitle("caption");
    EXPECT_EQ(p.Window()->windowTitle(), "caption");
    // SetTitle changes only the caption and leaves the text line alone.
    EXPECT_EQ(Text(p)->text(), "ten");
}

TEST(ProgressWindow, CancelCloseAndRestart) {
    TProgressWndThread p("t", 10, true);
    QCloseEvent close;
    // Closing the window is refused and counted as a cancel, and the window stays open.
    QApplication::sendEvent(p.Window(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(p.Cancelled());
    EXPECT_TRUE(p.Window()->isVisible());
    // Restart clears the cancel flag.
    p.Restart("again", 0);
    EXPECT_FALSE(p.Cancelled());
    QTest::mouseClick(CancelButton(p), Qt::LeftButton);
    EXPECT_TRUE(p.Cancelled());
    // After a click the button is disabled and relabelled until the next Restart.
    EXPECT_FALSE(CancelButton(p)->isEnabled());
    EXPECT_EQ(CancelButton(p)->text(), "Cancelling...");
    p.SetPosition(5);
    p.Restart("third", 20);
    EXPECT_FALSE(p.Cancelled());
    EXPECT_TRUE(CancelButton(p)->isEnabled());
    EXPECT_EQ(CancelButton(p)->text(), "Cancel");
    EXPECT_EQ(Text(p)->text(), "third");
    EXPECT_EQ(p.Window()->windowTitle(), "third");
    // Restart puts the bar back to 0 and sets both text and title to the new caption.
    EXPECT_EQ(Bar(p)->value(), 0);
    QTest::qWait(40);
    p.SetPosition(10);
    EXPECT_EQ(Bar(p)->value(), 500); // max 20 now
}

TEST(ProgressWindow, UsedFromAWorkerThread) {
    std::unique_ptr<TProgressWndThread> p;
    std::atomic<bool> done{false};
    std::atomic<int> seenValue{-1};
    std::thread worker([&] {
        // The window is made and updated from a worker while this thread pumps events, so calls
        // handed to the GUI thread get served.
        p = std::make_unique<TProgressWndThread>("worker", 4, true);
        p->SetPosition(4, "all");
        done = true;
    });
    // The GUI thread serves the worker's calls.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    QCoreApplication::processEvents(); // the calls handed over last
    ASSERT_NE(p->Window(), nullptr);
    seenValue = Bar(*p)->value();
    EXPECT_EQ(seenValue.load(), 1000);
    EXPECT_EQ(Text(*p)->text(), "all");
    QPointer<QWidget> window = p->Window();
    // Destroying the object from another thread still removes the window once this thread
    // processes events.
    std::thread closer([&] { p.reset(); });
    while (window)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    closer.join();
}

TEST(ProgressWindow, WorkerUsesItWhileTheGuiThreadWaitsForTheWorker) {
    std::unique_ptr<TProgressWndThread> p;
    {
        // A 20-second watchdog guards the case, because a worker waiting on the blocked GUI thread
        // would hang here.
        Watchdog watchdog(std::chrono::seconds(20), "a progress window used from a worker");
        std::thread worker([&] {
            p = std::make_unique<TProgressWndThread>("training", 50, true);
            for (int i = 0; i < 50; ++i)
                p->StepIt(QString("step %1").arg(i));
            p->SetTitle("almost");
        });
        worker.join(); // the GUI thread serves no events meanwhile
    }
    // The handed-over updates apply now: the final step, the last text and the title.
    QCoreApplication::processEvents();
    ASSERT_NE(p->Window(), nullptr);
    EXPECT_EQ(Bar(*p)->value(), 1000);
    EXPECT_EQ(Text(*p)->text(), "step 49");
    EXPECT_EQ(p->Window()->windowTitle(), "almost");
    // Restart from the worker, then a new text: the latest of each wins.
    {
        Watchdog watchdog(std::chrono::seconds(20), "restarting from a worker");
        std::thread worker([&] {
            p->Restart("second", 4);
            p->SetText("now");
        });
        worker.join();
    }
    QCoreApplication::processEvents();
    // The bar and title reset by Restart and the text from the later SetText all show.
    EXPECT_EQ(Bar(*p)->value(), 0);
    EXPECT_EQ(Text(*p)->text(), "now");
    EXPECT_EQ(p->Window()->windowTitle(), "second");
    QPointer<QWidget> window = p->Window();
    {
        Watchdog watchdog(std::chrono::seconds(20), "ending a progress window from a worker");
        std::thread worker([&] { p.reset(); });
        worker.join();
    }
    QCoreApplication::processEvents();
    // The window ended from a worker is gone once this thread has processed events.
    EXPECT_TRUE(window.isNull());
}

TEST(ProgressWindow, GuiThreadMadeWindowSteppedByAWaitedWorker) {
    // The window belongs to the GUI thread, and a worker steps it while this thread blocks in
    // join.
    TProgressWndThread p("made here", 10, false);
    {
        Watchdog watchdog(std::chrono::seconds(20), "stepping a GUI-thread window from a worker");
        std::thread worker([&] {
            for (int i = 0; i < 10; ++i)
                p.StepIt();
        });
        worker.join();
    }
    QCoreApplication::processEvents();
    // All ten steps land, and 10 of 10 is the full 1000.
    EXPECT_EQ(Bar(p)->value(), 1000);
}

// Records the events that reach a widget.
class EventCounter : public QObject {
public:
    // Records each event's type and returns false, so the event still reaches the widget as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        types.push_back(e->type());
        return false;
    }
    int Count(QEvent::Type t) const { return int(std::count(types.begin(), types.end(), t)); }
    std::vector<QEvent::Type> types;
};

TEST(ProgressWindow, GuiThreadUpdatesRepaintTheWindowAloneAndDispatchNoInput) {
    QWidget other;
    other.resize(100, 100);
    other.show();
    TProgressWndThread p("busy", 10, true);
    // Lets the window show and paint before the counting starts.
    QCoreApplication::processEvents();
    EventCounter otherEvents;
    other.installEventFilter(&otherEvents);
    EventCounter barEvents;
    Bar(p)->installEventFilter(&barEvents);
    // A click and a key press waiting for the other window, as in the middle of long work.
    QCoreApplication::postEvent(&other, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                        QPointF(5, 5), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&other,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier));
    // An update made on the GUI thread repaints the bar at once without dispatching the input
    // waiting for the other window.
    p.SetPosition(10, "done");
    EXPECT_EQ(Bar(p)->value(), 1000);
    EXPECT_GE(barEvents.Count(QEvent::Paint), 1); // painted at once
    EXPECT_EQ(otherEvents.Count(QEvent::MouseButtonPress), 0);
    EXPECT_EQ(otherEvents.Count(QEvent::KeyPress), 0);
    QCoreApplication::processEvents(); // the caller is back in the event loop
    EXPECT_EQ(otherEvents.Count(QEvent::MouseButtonPress), 1);
    EXPECT_EQ(otherEvents.Count(QEvent::KeyPress), 1);
    other.removeEventFilter(&otherEvents);
}

} // namespace
