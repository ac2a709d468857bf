// Windows under a real window manager (Xvfb at 1600 x 1000 with openbox): once the window
// manager has framed them, their frames, title bar included, lie on the screen. Offscreen tests
// cannot show this: there a window has no frame.
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "chart/gui/snap_form.h"
#include "chart/kw_chart.h"
#include "common/gui/window_placement.h"
#include "support/chart_windows_scope.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"
#include "support/when_modal.h"

#include <QGuiApplication>
#include <QProcess>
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

// A screen whose panels leave a free area shorter than the chart editor, with a chart's window in
// its bottom right corner. The window manager itself pulls a dialog that fits wholly onto the
// screen, but leaves one taller than the free area hanging past the bottom; the snapshot window,
// kept on the screen by its bare rectangle before its first show, reaches one title bar past it.
// Only each window's own fitting once framed brings it on.
class ChartOnAShortScreen : public ::testing::Test {
protected:
    void SetUp() override {
        panel_.resize(200, 100);
        panel_.show();
        ASSERT_TRUE(Framed(panel_)) << "no window manager frames the windows";
        // Strips at the top and the bottom, as panels reserve them, leave 300 pixels free.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int strip = (screen.height() - 300) / 2;
        const QString struts = QStringLiteral("0,0,%1,%1,0,0,0,0,%2,%3,%2,%3")
                                   .arg(strip)
                                   .arg(screen.left())
                                   .arg(screen.right());
        const int set =
            QProcess::execute(QStringLiteral("xprop"), {"-id", QString::number(panel_.winId()),
                                                        "-f", "_NET_WM_STRUT_PARTIAL", "32c",
                                                        "-set", "_NET_WM_STRUT_PARTIAL", struts});
        ASSERT_EQ(set, 0) << "xprop could not reserve the panels' strips";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return FreeArea().height() == screen.height() - 2 * strip; }, 5000))
            << "free height " << FreeArea().height();

        form_.resize(400, 200);
        chart_ = new chart::TKwChart(&form_);
        chart_->setGeometry(0, 0, 400, 200);
        form_.show();
        ASSERT_TRUE(Framed(form_));
        const QRect area = FreeArea();
        const QSize frame = form_.frameGeometry().size();
        const QPoint corner(area.right() - frame.width() + 1, area.bottom() - frame.height() + 1);
        form_.move(corner);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form_.frameGeometry().topLeft() == corner; }, 5000))
            << Describe(form_);
    }

    void TearDown() override {
        panel_.close();
        // The next test gets the whole screen back.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return FreeArea() == screen; }, 5000));
    }

    QWidget panel_;
    support::ChartWindowsScope windows_;
    QWidget form_;
    chart::TKwChart* chart_ = nullptr;
};

TEST_F(ChartOnAShortScreen, TheChartEditorIsFittedOnceFramed) {
    bool opened = false;
    support::WhenModal([&](QWidget* editor) {
        opened = true;
        EXPECT_TRUE(Framed(*editor));
        EXPECT_TRUE(ComesOnScreen(*editor)) << Describe(*editor);
        editor->close();
    });
    chart_->ExecuteEditor();
    EXPECT_TRUE(opened);
}

TEST_F(ChartOnAShortScreen, TheSnapshotWindowIsFittedOnceFramed) {
    QTest::mouseClick(chart_, Qt::LeftButton, {}, chart_->TopLeftRect().center().toPoint());
    chart::TSnapForm* snapshot = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<chart::TSnapForm*>(top); form && form->isVisible())
            snapshot = form;
    ASSERT_NE(snapshot, nullptr);
    const std::unique_ptr<QWidget> closed(snapshot);
    ASSERT_TRUE(Framed(*snapshot));
    EXPECT_TRUE(ComesOnScreen(*snapshot)) << Describe(*snapshot);
}

} // namespace
