// Windows under a real window manager (Xvfb at 1600 x 1000 with openbox): once the window
// manager has framed them, their frames, title bar included, lie on the screen. Offscreen tests
// cannot show this: there a window has no frame.
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "common/gui/window_placement.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace lumora;

namespace {

QRect FreeArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool Framed(const QWidget& window) {
    return QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 10000);
}

// Whether the window's frame comes to lie on the screen's free area.
bool ComesOnScreen(const QWidget& window) {
    return QTest::qWaitFor([&] { return FreeArea().contains(window.frameGeometry()); }, 5000);
}

std::string Describe(const QWidget& window) {
    const QRect f = window.frameGeometry();
    const QRect a = FreeArea();
    return QStringLiteral("frame %1,%2 %3x%4 on %5,%6 %7x%8")
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(a.x())
        .arg(a.y())
        .arg(a.width())
        .arg(a.height())
        .toStdString();
}

TEST(WindowFrames, AWindowAsLargeAsTheScreenIsFittedOnceFramed) {
    QWidget window;
    window.resize(FreeArea().size());
    common::MoveOnScreenOnceFramed(&window);
    window.show();
    ASSERT_TRUE(Framed(window)) << "no window manager frames the windows";
    EXPECT_TRUE(ComesOnScreen(window)) << Describe(window);
}

// With no room beside a screen-wide window, the other window goes to the bottom right: its frame
// must end at the screen's bottom, not one title bar below it.
TEST(WindowFrames, AWindowPlacedBesideAScreenWideOneEndsOnTheScreen) {
    QWidget anchor;
    anchor.resize(FreeArea().size());
    common::MoveOnScreenOnceFramed(&anchor);
    anchor.show();
    ASSERT_TRUE(Framed(anchor));
    ASSERT_TRUE(ComesOnScreen(anchor)) << Describe(anchor);

    QWidget window;
    window.resize(600, 400);
    common::PlaceBesideOnEveryShow(&window, &anchor, nullptr);
    window.show();
    ASSERT_TRUE(Framed(window));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return FreeArea().contains(window.frameGeometry()) &&
                   window.frameGeometry().bottom() == FreeArea().bottom();
        },
        5000))
        << Describe(window);
    EXPECT_EQ(window.size(), QSize(600, 400));
}

// The program's own windows at first start: the main window, and the ISAC window beside it.
TEST(WindowFrames, TheMainWindowAndTheIsacWindowFitTheScreenAtFirstStart) {
    support::TempHome home;
    support::RecordingUiScope ui;
    app::ModuleLifetime modules;
    auto window = std::make_unique<app::MainWindow>();
    window->show();
    ASSERT_TRUE(Framed(*window));
    EXPECT_TRUE(ComesOnScreen(*window)) << Describe(*window);

    auto* isac = window->findChild<QPushButton*>(QStringLiteral("IsacBtn"));
    ASSERT_NE(isac, nullptr);
    isac->click();
    QWidget* probes = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != window.get() && top->isVisible() && top->parentWidget() == window.get())
                    probes = top;
            return probes != nullptr;
        },
        5000));
    ASSERT_TRUE(Framed(*probes));
    EXPECT_TRUE(ComesOnScreen(*probes)) << Describe(*probes);
    window.reset();
}

} // namespace
