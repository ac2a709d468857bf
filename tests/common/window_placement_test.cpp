// Where windows of their own appear: wholly on the screen, beside the main window where there is
// room, never over its top bar.
#include "common/gui/window_placement.h"
#include "gtest_qt.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// A 1600 x 1000 screen whose top 40 pixels are a panel.
const QRect kArea(0, 40, 1600, 960);

TEST(WindowPlacement, KeepInsideMovesAndShrinks) {
    struct Case {
        QRect frame, expected;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},   // already inside
        {{1400, 100, 400, 300}, {1200, 100, 400, 300}}, // past the right edge
        {{-50, 0, 400, 300}, {0, 40, 400, 300}},        // off the left and under the panel
        {{100, 900, 400, 300}, {100, 700, 400, 300}},   // past the bottom
        {{300, 200, 1800, 1200}, {0, 40, 1600, 960}},   // larger than the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepInside(c.frame, kArea), c.expected) << c.frame.x() << "," << c.frame.y();
}

TEST(WindowPlacement, BesideTheAnchorWhereThereIsRoom) {
    const QSize size(640, 480);
    const QRect noClear;
    // Room on the right.
    EXPECT_EQ(PlaceBeside(size, QRect(0, 40, 900, 700), noClear, kArea), QRect(900, 40, 640, 480));
    // No room on the right, room on the left.
    EXPECT_EQ(PlaceBeside(size, QRect(700, 100, 900, 700), noClear, kArea),
              QRect(60, 100, 640, 480));
    // Beside, but an anchor low on the screen does not push the window off it.
    EXPECT_EQ(PlaceBeside(size, QRect(0, 800, 900, 150), noClear, kArea),
              QRect(900, 520, 640, 480));
}

TEST(WindowPlacement, OverAFullScreenAnchorBelowWhatMustStayInView) {
    const QRect anchor(0, 40, 1600, 960); // the main window takes the whole screen
    const QRect topBar(0, 40, 1600, 66);  // its title and top bar: y 40 .. 105
    // At the bottom right.
    EXPECT_EQ(PlaceBeside(QSize(640, 480), anchor, topBar, kArea), QRect(960, 520, 640, 480));
    // Too tall to fit below the top bar: made shorter, starting just below it.
    EXPECT_EQ(PlaceBeside(QSize(1402, 950), anchor, topBar, kArea), QRect(198, 106, 1402, 894));
    // Wider than the screen: as wide as the screen.
    EXPECT_EQ(PlaceBeside(QSize(2000, 300), anchor, topBar, kArea), QRect(0, 700, 1600, 300));
}

// A real window: placed on its first show, put back where it belongs when it reappears over
// what must stay clear, and left where the user put it otherwise.
TEST(WindowPlacement, EveryShowKeepsTheWindowOnTheScreenAndOffTheBar) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget main;
    main.setGeometry(area);
    QWidget bar(&main);
    bar.setGeometry(0, 0, area.width(), 40);
    main.show();
    QWidget spill(&main, Qt::Window);
    spill.resize(area.width() / 2, area.height() / 2);
    PlaceBesideOnEveryShow(&spill, &main, &bar);
    const QRect barRect(bar.mapToGlobal(QPoint(0, 0)), bar.size());

    spill.show();
    EXPECT_TRUE(area.contains(spill.frameGeometry()));
    EXPECT_FALSE(spill.frameGeometry().intersects(barRect));
    spill.hide();
    spill.move(area.topLeft()); // over the bar
    spill.show();
    EXPECT_TRUE(area.contains(spill.frameGeometry()));
    EXPECT_FALSE(spill.frameGeometry().intersects(barRect));
    // Moved by the user to a free place: it stays there.
    const QPoint chosen = area.topLeft() + QPoint(10, 60);
    spill.hide();
    spill.move(chosen);
    spill.show();
    EXPECT_EQ(spill.frameGeometry().topLeft(), chosen);
}

TEST(WindowPlacement, MoveOnScreenBringsAWindowBack) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget w(nullptr, Qt::Window);
    w.resize(area.width() + 200, 100);
    w.move(area.right() - 50, area.top());
    MoveOnScreen(&w);
    EXPECT_TRUE(area.contains(w.frameGeometry()));
    EXPECT_EQ(w.frameGeometry().width(), area.width());
}

// Before its first show a window has no frame; a framed window's margins stand in for its own,
// so that a window placed then ends where it was meant to once its frame is added.
TEST(WindowPlacement, BeforeItsFirstShowAWindowIsTakenWithItsOwnersFrameMargins) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.adjusted(50, 50, -50, -50));
    owner.show();
    const QSize margins = owner.frameGeometry().size() - owner.geometry().size();
    if (margins.isEmpty())
        GTEST_SKIP() << "this platform does not frame windows";

    QWidget window(&owner, Qt::Window);
    window.setGeometry(area);
    ASSERT_EQ(window.frameGeometry(), window.geometry()) << "not framed before its first show";
    const QRect expected = ExpectedFrame(&window, &owner);
    EXPECT_EQ(expected.size(), area.size() + margins);
    EXPECT_TRUE(expected.contains(window.geometry()));
    EXPECT_EQ(ExpectedFrame(&window, nullptr), window.geometry()) << "no stand-in";

    MoveOnScreen(&window);
    EXPECT_EQ(window.size(), area.size() - margins) << "shrunk by the frame still to come";
    window.show();
    EXPECT_TRUE(area.contains(window.frameGeometry()));
}

} // namespace
