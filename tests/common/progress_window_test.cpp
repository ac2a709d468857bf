#include "common/gui/progress_window.h"

#include "gtest_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace lumora::common;

namespace {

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
    EXPECT_EQ(ProgressClientSize(144, true), QSize(570, 156));
    EXPECT_EQ(ProgressClientSize(144, false), QSize(570, 96));
    EXPECT_EQ(ProgressClientSize(96, true), QSize(380, 104));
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
        QTest::qWait(40);
        QElapsedTimer clock;
        clock.start();
        p.SetPosition(10, "ten");
        EXPECT_EQ(Bar(p)->value(), 100);
        p.SetPosition(20);
        throttled = Bar(p)->value() == 100 && clock.elapsed() < 30;
        if (clock.elapsed() < 25)
            EXPECT_EQ(Bar(p)->value(), 100);
    }
    EXPECT_TRUE(throttled);
    EXPECT_EQ(Text(p)->text(), "ten");
    EXPECT_EQ(p.Position(), 20);
    p.StepBy(80); // reaches the maximum: at once
    EXPECT_EQ(Bar(p)->value(), 1000);
    QTest::qWait(40);
    p.SetPosition(12.5);
    EXPECT_EQ(Bar(p)->value(), 125);
    QTest::qWait(40);
    p.StepIt();
    EXPECT_EQ(Bar(p)->value(), 135);
    p.SetMax(27); // at once; 13.5 / 27
    EXPECT_EQ(Bar(p)->value(), 500);
    p.SetTitle("caption");
    EXPECT_EQ(p.Window()->windowTitle(), "caption");
    EXPECT_EQ(Text(p)->text(), "ten");
}

TEST(ProgressWindow, CancelCloseAndRestart) {
    TProgressWndThread p("t", 10, true);
    QCloseEvent close;
    QApplication::sendEvent(p.Window(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(p.Cancelled());
    EXPECT_TRUE(p.Window()->isVisible());
    p.Restart("again", 0);
    EXPECT_FALSE(p.Cancelled());
    QTest::mouseClick(CancelButton(p), Qt::LeftButton);
    EXPECT_TRUE(p.Cancelled());
    EXPECT_FALSE(CancelButton(p)->isEnabled());
    EXPECT_EQ(CancelButton(p)->text(), "Cancelling...");
    p.SetPosition(5);
    p.Restart("third", 20);
    EXPECT_FALSE(p.Cancelled());
    EXPECT_TRUE(CancelButton(p)->isEnabled());
    EXPECT_EQ(CancelButton(p)->text(), "Cancel");
    EXPECT_EQ(Text(p)->text(), "third");
    EXPECT_EQ(p.Window()->windowTitle(), "third");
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
        p = std::make_unique<TProgressWndThread>("worker", 4, true);
        p->SetPosition(4, "all");
        done = true;
    });
    // The GUI thread serves the worker's calls.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    ASSERT_NE(p->Window(), nullptr);
    seenValue = Bar(*p)->value();
    EXPECT_EQ(seenValue.load(), 1000);
    EXPECT_EQ(Text(*p)->text(), "all");
    QPointer<QWidget> window = p->Window();
    std::thread closer([&] { p.reset(); });
    while (window)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    closer.join();
}

} // namespace
