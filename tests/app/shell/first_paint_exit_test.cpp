/*
 * Checks when the program is asked to quit after its first paint (a bare command-line option after
 * the program name, or the environment variable set to something other than "0") and what a
 * FirstPaintExit attached to a window does. It ends the event loop with code 0 once a shown window
 * is painted, and it leaves the loop of a never-shown window running. Each loop test arms a
 * single-shot timer that exits with its own nonzero code, so a missing or wrong exit shows as a
 * wrong code instead of a hang.
 */
#include "app/shell/first_paint_exit.h"
#include "support/env_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(FirstPaintExit, IsAskedForByTheOptionOrTheEnvironment) {
    EnvGuard env;
    // Unset first so a value inherited from the shell that runs the tests cannot decide the first
    // checks.
    env.Unset("LUMORA_QUIT_AFTER_FIRST_PAINT");
    EXPECT_FALSE(app::QuitAfterFirstPaintWanted({"lumora"}));
    EXPECT_TRUE(app::QuitAfterFirstPaintWanted({"lumora", "--quit-after-first-paint"}));
    // The program's own name is not an option.
    EXPECT_FALSE(app::QuitAfterFirstPaintWanted({"--quit-after-first-paint"}));
    // An option with a value attached is not the bare flag, so it is not recognised.
    EXPECT_FALSE(app::QuitAfterFirstPaintWanted({"lumora", "--quit-after-first-paint=1"}));
    env.Set("LUMORA_QUIT_AFTER_FIRST_PAINT", "1");
    EXPECT_TRUE(app::QuitAfterFirstPaintWanted({"lumora"}));
    // The variable being present is not enough: the value "0" counts as not asked for.
    env.Set("LUMORA_QUIT_AFTER_FIRST_PAINT", "0");
    EXPECT_FALSE(app::QuitAfterFirstPaintWanted({"lumora"}));
}

TEST(FirstPaintExit, EndsTheEventLoopOnceTheWindowIsPainted) {
    PaintCounter window;
    // The returned pointer is not kept; the test only watches its effect on the loop's exit code.
    new app::FirstPaintExit(&window);
    window.resize(200, 100);
    window.show();
    // A loop that ends any other way ends with 1; the timer goes with the test.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    limit.start(10000);
    // Code 0 can only come from the paint-triggered exit, since the guard timer exits with 1.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_GE(window.paints, 1);
}

TEST(FirstPaintExit, LeavesAnUnshownWindowsLoopRunning) {
    PaintCounter window;
    // The window is never shown, so it gets no paint event and the exit object has nothing to
    // react to.
    new app::FirstPaintExit(&window);
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    end.start(50);
    // Code 7 proves the loop ran until the 50 ms timer and was not ended earlier by the exit
    // object.
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(window.paints, 0);
}

} // namespace
