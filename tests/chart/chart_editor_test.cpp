/*
 * Tests the modal chart editor against a live TKwChart. Most cases go through EditorFixture::Run,
 * which arms a WhenModal callback, opens the editor with Execute and, once the callback has acted
 * on the open window, closes it with OK or Cancel. Checks run in two places: inside the callback,
 * while the editor holds the chart, and after Execute returns, when it holds none. A fixed text
 * measurer and the C locale keep text and number formats stable. RecordingUiScope queues the
 * answers to file dialogs and records each UI call, so export can be driven without a user.
 */
#include "chart/chart_series.h"
#include "chart/gui/chart_data_model.h"
#include "chart/gui/chart_editor.h"
#include "chart/gui/color_box.h"
#include "chart/kw_chart.h"
#include "chart_test_support.h"
#include "support/chart_windows_scope.h"
#include "support/locale_guard.h"
#include "support/python_csv.h"
#include "support/recording_ui_scope.h"
#include "support/when_modal.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;

namespace {

struct EditorFixture : ::testing::Test {
    // Builds a 400 by 300 chart with two line series, each with its own colour, and draws it once
    // before every test.
    void SetUp() override {
        chart.resize(400, 300);
        a = chart.AddSeries<TKwLineSeries>();
        a->Caption = QStringLiteral("A");
        // These three points give the data grid its three rows, and the X values 1.5 and 2.5 are
        // the ones the rounding checks rely on.
        a->AddXY(std::vector<float>{1.5f, 2.5f, 3}, std::vector<float>{10, 20, 30});
        a->SetColor(0xFF112233u);
        b = chart.AddSeries<TKwLineSeries>();
        // The second series has no caption: the grid headers call it Ser1 and the series box lists
        // it as Series 1.
        b->AddXY(std::vector<float>{4}, std::vector<float>{-1});
        b->SetColor(0xFF445566u);
        chart.Draw();
    }
    // Runs the editor on the chart; action works on the open window, then it closes with OK
    // (accept) or Cancel.
    void Run(const std::function<void()>& action, bool accept = true) {
        // The callback is armed before Execute, which returns only once the window is closed, so
        // the closing click has to come from inside the callback.
        lumora::support::WhenModal([&, action, accept](QWidget*) {
            action();
            (accept ? editor.OkBtn : editor.CancelBtn)->click();
        });
        editor.Execute(chart);
    }

    // Members are built in order and destroyed in reverse, so the measurer outlives the scope that
    // installs it and the editor is destroyed before the chart it may point at.
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    lumora::support::LocaleGuard locale{QLocale::c()};
    TKwChart chart;
    TKwChartEdit editor;
    TKwLineSeries* a = nullptr;
    TKwLineSeries* b = nullptr;
};

} // namespace

TEST_F(EditorFixture, OpensWithTheChartsSettingsAndHoldsNoChartAfterwards) {
    chart.SetDotSize(5);
    chart.SetBackColor(0xFF202020u);
    chart.SetShowGrid(false);
    chart.Range.SetXSuperMax(true);
    Run([&] {
        EXPECT_EQ(editor.Chart(), &chart);
        EXPECT_EQ(editor.windowTitle(), "Chart Editor");
        EXPECT_EQ(editor.SeriesBox->count(), 2);
        EXPECT_EQ(editor.SeriesBox->itemText(1), "Series 1");
        // Index -1 means no series is selected on opening, so the series colour box shows white
        // rather than the colour of either series.
        EXPECT_EQ(editor.SeriesBox->currentIndex(), -1);
        EXPECT_EQ(editor.SeriesColorBox->Color(), 0xFFFFFFFFu) << "no series was chosen";
        EXPECT_EQ(editor.DotSize->value(), 5);
        EXPECT_EQ(editor.BackgroundColor(), 0xFF202020u);
        EXPECT_FALSE(editor.ShowGrid->isChecked());
        EXPECT_TRUE(editor.XSuperMaxBox->isChecked());
        EXPECT_FALSE(editor.YSuperMaxBox->isChecked());
        EXPECT_EQ(editor.Resolution->text(), "0");
        EXPECT_FALSE(editor.DensityPlotCombo->isEnabled()) << "no series is a density plot";
        EXPECT_FALSE(editor.XScaleCombo->isEnabled()) << "no transform on the axis";
        // The scale combo holds its eight choices even while it is disabled.
        ASSERT_EQ(editor.XScaleCombo->count(), 8);
        EXPECT_EQ(editor.XScaleCombo->itemText(6), "Hyperlog");
        EXPECT_EQ(editor.YScaleCombo->currentIndex(), -1);
    });
    // Once closed, the editor drops its chart pointer, so later edits in the grid cannot reach the
    // chart.
    EXPECT_EQ(editor.Chart(), nullptr);
    EXPECT_TRUE(chart.Style.ShowGrid == false && chart.Range.XSuperMax)
        << "opening changed nothing";
}

// Slider positions map to gamma as 10^(position/100). Gamma 10 would need position 100, so the
// slider stops at 90 and the chart's gamma becomes 10^0.9, about 7.94.
TEST_F(EditorFixture, GammaOutsideTheTrackBarIsClampedWhenTheEditorOpens) {
    chart.ColorTable.SetGamma(10);
    Run([&] {
        EXPECT_EQ(editor.GammaSlider->value(), 90);
        EXPECT_FLOAT_EQ(chart.ColorTable.Gamma(), float(std::pow(10.0, 0.9)));
    });
}

// Dot size is applied as soon as it changes, so Cancel cannot undo it, and 6 is stored as 7. Show
// legend waits for OK.
TEST_F(EditorFixture, CancelKeepsTheNewDotSizeOkAppliesShowLegend) {
    chart.SetShowLegend(true);
    Run(
        [&] {
            editor.DotSize->setValue(6);
            editor.ShowLegend->setChecked(false);
        },
        false);
    EXPECT_EQ(chart.Style.DotSize, 7) << "taken at once, made odd";
    EXPECT_TRUE(chart.Style.ShowLegend) << "Cancel leaves the legend";
    Run([&] { editor.ShowLegend->setChecked(false); });
    EXPECT_FALSE(chart.Style.ShowLegend);
}

// Each control writes to the chart while OK is still pending.
TEST_F(EditorFixture, ControlsActOnTheChartAtOnce) {
    Run([&] {
        editor.BackgroundColorBox->SetColor(0xFF000080u);
        EXPECT_EQ(chart.Style.BackColor, 0xFF000080u);
        editor.ShowGrid->setChecked(!chart.Style.ShowGrid);
        EXPECT_EQ(chart.Style.ShowGrid, editor.ShowGrid->isChecked());
        editor.YSuperMaxBox->setChecked(true);
        EXPECT_TRUE(chart.Range.YSuperMax);
        chart.SetXAutoScale(false);
        chart.Range.MaxX = 100;
        // Autoscale switches both axes back on and recomputes the range, so a MaxX of 100 gives
        // way to the data maximum.
        editor.AutoscaleBtn->click();
        EXPECT_TRUE(chart.Range.XAutoScale && chart.Range.YAutoScale);
        EXPECT_FLOAT_EQ(chart.Range.MaxX, chart.MaxXVal());
        editor.MinColor->SetColor(0xFF00FF00u);
        // Position 50 gives gamma 10^0.5, about 3.16.
        editor.GammaSlider->setValue(50);
        EXPECT_EQ(chart.ColorTable.MinColor(), 0xFF00FF00u);
        EXPECT_FLOAT_EQ(chart.ColorTable.Gamma(), float(std::pow(10.0, 0.5)));
    });
}

TEST_F(EditorFixture, SeriesColourFollowsTheChosenSeries) {
    Run([&] {
        // Choosing series 1 loads its colour into the box; colouring the box then recolours only
        // that series, and the default button sets it to 0xFFC0C0C0.
        editor.SeriesBox->setCurrentIndex(1);
        EXPECT_EQ(editor.SeriesColorBox->Color(), 0xFF445566u);
        editor.SeriesColorBox->SetColor(0xFF00FF00u);
        EXPECT_EQ(b->Color(), 0xFF00FF00u);
        EXPECT_EQ(a->Color(), 0xFF112233u);
        editor.DefaultColorButton->click();
        EXPECT_EQ(b->Color(), 0xFFC0C0C0u);
    });
}

TEST_F(EditorFixture, DefaultColourWithNoSeriesChosenOnlyRecoloursTheBox) {
    Run([&] {
        // With no series chosen, the default button has no series to write to, so only the box
        // changes.
        editor.DefaultColorButton->click();
        EXPECT_EQ(editor.SeriesColorBox->Color(), 0xFFC0C0C0u);
        EXPECT_EQ(a->Color(), 0xFF112233u);
        EXPECT_EQ(b->Color(), 0xFF445566u);
    });
}

TEST_F(EditorFixture, ResetWithTheTrackBarAtZeroChangesOnlyTheColours) {
    chart.ColorTable.SetMinMaxColors(0xFF00FF00u, 0xFF00FFFFu);
    // Gamma is still 1 here, so the slider sits at 0 (10^0 = 1); Reset then puts back the default
    // end colours while gamma stays 1.
    Run([&] {
        ASSERT_EQ(editor.GammaSlider->value(), 0);
        editor.ResetBtn->click();
        EXPECT_EQ(chart.ColorTable.MinColor(), 0xFF0000FFu);
        EXPECT_EQ(chart.ColorTable.MaxColor(), 0xFFFF0000u);
        EXPECT_FLOAT_EQ(chart.ColorTable.Gamma(), 1.0f);
    });
}

TEST_F(EditorFixture, DataTabShowsRoundedPointsLazily) {
    Run([&] {
        // In Fatal mode the tester aborts on any breach of the model contract while the grid is
        // being queried.
        QAbstractItemModelTester tester(editor.GridModel,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        auto* m = editor.Grid->model();
        // Rows follow the longest series, 3 points. Columns are a row number plus an X and a Y for
        // each series: 1 + 2 * 2 = 5.
        ASSERT_EQ(m->rowCount(), 3);
        ASSERT_EQ(m->columnCount(), 5);
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "A X");
        EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Ser1 Y");
        EXPECT_EQ(m->index(2, 0).data().toString(), "2");
        EXPECT_EQ(m->index(0, 1).data().toString(), "1.5");
        EXPECT_EQ(m->index(0, 4).data().toString(), "-1");
        EXPECT_EQ(m->index(1, 3).data().toString(), "") << "past the series' end";
        editor.Digits->setValue(0);
        EXPECT_EQ(m->index(0, 1).data().toString(), "2") << "1.5 rounds to even";
        EXPECT_EQ(m->index(1, 1).data().toString(), "2") << "2.5 rounds to even";
        // Digits 1 rounds to tens here: 30 stays 30, and 1.5, which is checked after closing,
        // shows 0.
        editor.Digits->setValue(1);
        EXPECT_EQ(m->index(2, 2).data().toString(), "30");
    });
    // Closed, the grid keeps what it showed, from a copy: the chart may change or go.
    chart.SeriesClear();
    auto* m = editor.Grid->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 5);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "A X");
    EXPECT_EQ(m->index(2, 2).data().toString(), "30") << "still rounded to tens";
    EXPECT_EQ(m->index(0, 1).data().toString(), "0");
    EXPECT_EQ(m->index(1, 3).data().toString(), "");
    editor.Digits->setValue(-3);
    EXPECT_EQ(m->index(0, 1).data().toString(), "0") << "no chart is edited: no refill";
}

TEST_F(EditorFixture, DataTabUsesTheUsersDecimalSeparator) {
    lumora::support::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    // With a German locale in force, the cell uses a comma as its decimal separator.
    Run([&] { EXPECT_EQ(editor.Grid->model()->index(0, 1).data().toString(), "1,5"); });
}

TEST_F(EditorFixture, ExportAsCsvWritesTheChosenFileReadableByAnotherParser) {
    lumora::support::RecordingUiScope ui;
    QTemporaryDir dir;
    chart.Style.Caption = QStringLiteral("Emission");
    // The first dialog answers with a path that has no extension; the writer adds .csv, as the
    // file read back shows.
    ui->QueueAnswer(std::optional<QString>(dir.filePath(QStringLiteral("out"))));
    ui->QueueAnswer(std::optional<QString>()); // the second export is cancelled
    Run([&] {
        editor.ExportCsvButton->click();
        editor.ExportCsvButton->click();
    });
    // Both exports asked for a file name, and the successful one showed no message, so exactly two
    // calls were recorded.
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[0].name, "SaveFileName");
    // In the data folder (here, without one, the home folder), never the working folder.
    EXPECT_EQ(ui->Calls()[0].args[1], QDir::homePath() + "/Emission.csv");
    // The output is parsed by a separate reader, so the format is checked independently of the
    // writer.
    const auto rows = lumora::support::ReadCsvWithPython(dir.filePath(QStringLiteral("out.csv")));
    // There are five rows. The first carries the captions, with A over its X column, and rows[3]
    // holds A's second point, whose X of 2.5 is written with a fixed mantissa and a four-digit
    // exponent.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], QStringList({"", "A", "", "", ""}));
    EXPECT_EQ(rows[3][1], " 2.50000000000000E+0000");
    // Only out.csv exists, because the cancelled export wrote nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(EditorFixture, ExportFailureIsReportedNotRaised) {
    lumora::support::RecordingUiScope ui;
    QTemporaryDir dir;
    // The folder no/such does not exist, so the write fails. The failure comes back as a second UI
    // call, a message naming the file, instead of an exception out of the click.
    ui->QueueAnswer(std::optional<QString>(dir.filePath(QStringLiteral("no/such/x.csv"))));
    Run([&] { editor.ExportCsvButton->click(); });
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1].name, "ShowMessage");
    EXPECT_TRUE(ui->Calls()[1].args[0].contains("x.csv"));
}

TEST(ChartEditorOnDoubleClick, ChartWithoutHandlerOpensItsOwnEditor) {
    lumora::support::ChartWindowsScope windows;
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    TKwChart chart;
    chart.resize(400, 300);
    chart.Draw();
    QString title;
    lumora::support::WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        EXPECT_EQ(qobject_cast<TKwChartEdit*>(w)->Chart(), &chart);
        qobject_cast<TKwChartEdit*>(w)->CancelBtn->click();
    });
    // The sequence press, release, double click, release copies a real double click. A double
    // click at the panel centre opens the editor modally, and the callback cancels it.
    const QPoint p = chart.PanelRect().center().toPoint();
    QTest::mousePress(&chart, Qt::LeftButton, {}, p);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, p);
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, p);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, p);
    EXPECT_EQ(title, "Chart Editor");
    EXPECT_TRUE(chart.findChildren<TKwChartEdit*>().isEmpty()) << "the editor was freed";
}

TEST_F(EditorFixture, RendersTheRampOnOptionsAndThePointsOnData) {
    chart.ColorTable.SetGamma(2);
    Run([&] {
        const QImage options =
            editor.RampPreview->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(options.width(), 473);
        // Columns 0 .. 472 over the ramp: 255 / 472 * 118 = 63.75 -> entry 64; (64 / 255)^2
        // = 0.063 of the way from blue (hue 240) to red (hue 0): hue 224.9, so red 0, green
        // (1 - 0.748) * 255 = 64 and blue 255.
        EXPECT_EQ(options.pixel(0, 20), 0xFF0000FFu);
        EXPECT_EQ(options.pixel(472, 20), 0xFFFF0000u);
        EXPECT_EQ(options.pixel(118, 20), qRgb(0, 64, 255));
        lumora::chart::testing::SaveShot(editor.grab().toImage(), "chart_editor_options.png");
        // Tab 1 shows the data grid and hides the ramp; the grid is filled for the chart being
        // edited.
        editor.Tabs->setCurrentIndex(1);
        EXPECT_TRUE(editor.Grid->isVisible());
        EXPECT_FALSE(editor.RampPreview->isVisible());
        EXPECT_EQ(editor.Grid->model()->index(2, 2).data().toString(), "30");
        lumora::chart::testing::SaveShot(editor.grab().toImage(), "chart_editor_data.png");
        editor.Tabs->setCurrentIndex(0);
    });
}

TEST_F(EditorFixture, OpeningTheEditorChangesNothingOfTheColourTable) {
    // For each gamma, and with both Cancel and OK, opening and closing without touching anything
    // must leave gamma exactly as set, even where the slider cannot show it.
    for (const float gamma : {2.0f, 1.01f, 0.5f}) {
        chart.ColorTable.SetGamma(gamma);
        for (const bool ok : {false, true}) {
            Run([] {}, ok);
            EXPECT_EQ(chart.ColorTable.Gamma(), gamma) << gamma << (ok ? " Ok" : " Cancel");
        }
    }
    chart.ColorTable.SetGamma(2.0f);
    // log10(2) is 0.301, so the slider shows 30, yet the chart keeps 2 rather than 10^0.3.
    Run([&] { EXPECT_EQ(editor.GammaSlider->value(), 30) << "the nearest whole position"; });
    // A change the user makes is taken as the slider gives it.
    Run([&] { editor.GammaSlider->setValue(31); });
    // Position 31 gives 10^0.31, about 2.04.
    EXPECT_FLOAT_EQ(chart.ColorTable.Gamma(), float(std::pow(10.0, 0.31)));
}

TEST_F(EditorFixture, CopyToClipboardPutsTheChartsPictureThere) {
    chart.SetSize(400, 300);
    Run([&] { editor.CopyToClipboardBtn->click(); });
    // The clipboard image has the chart's own size, 400 by 300.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), chart.size());
}

TEST(ChartEditorPlacement, BesideTheChartOnItsScreen) {
    // Editor positions are checked in global coordinates within the primary screen's available
    // area.
    const QRect wa = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget form;
    ASSERT_GE(wa.width(), 800) << "room for a 200-pixel chart and the editor side by side";
    form.setGeometry(wa.left() + 20, wa.top() + 30, 200, 200);
    auto* chart = new TKwChart(&form);
    chart->setGeometry(0, 0, 200, 200);
    form.show();
    TKwChartEdit editor;
    const QPoint tl = chart->mapToGlobal(QPoint(0, 0));
    // The chart is 200 pixels wide, so "right of it" means its left edge plus 200, with the tops
    // aligned.
    editor.PlaceNearChart(*chart);
    EXPECT_EQ(editor.pos(), QPoint(tl.x() + 200, tl.y())) << "right of the chart";
    // At the screen's right edge: left of the chart; at its bottom: pulled up.
    form.move(wa.x() + wa.width() - 200, wa.bottom() - 100);
    const QPoint tl2 = chart->mapToGlobal(QPoint(0, 0));
    editor.PlaceNearChart(*chart);
    // Not shown yet, the editor has no frame of its own: the form's frame margins stand in.
    const QSize frame = editor.size() + form.frameGeometry().size() - form.geometry().size();
    // Flipped to the left, the editor ends where the chart begins, its framed width included.
    EXPECT_EQ(editor.x(), tl2.x() - frame.width());
    // Its framed bottom is held at the bottom of the available area.
    EXPECT_EQ(editor.y(), wa.y() + wa.height() - frame.height());
    // A chart that is a window of its own: the editor stays where it was.
    TKwChart alone;
    const QPoint before = editor.pos();
    editor.PlaceNearChart(alone);
    EXPECT_EQ(editor.pos(), before);
}
