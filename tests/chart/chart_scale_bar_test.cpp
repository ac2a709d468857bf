/*
 * Tests the slider that a chart shows beside an axis whose transform has a parameter. The fixture
 * draws a 400 x 300 chart with one five-point line series; ShowLogX then sets a log X transform
 * over a hand-set range, and DragXBar presses, moves and releases the X slider in that order. The
 * tests check when a bar appears and how much room it takes from the panel. They also cover where
 * the Y bar goes, the tracking and change callbacks and bus message of a drag, ChangeScaleType,
 * and the editor's transform boxes.
 */
#include "chart/chart_series.h"
#include "chart/gui/chart_editor.h"
#include "chart/kw_chart.h"
#include "chart_test_support.h"
#include "common/message_bus.h"
#include "support/when_modal.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::common::TScale;
using lumora::common::TScaleType;

namespace {

// Each call builds a new scale with the same settings. That lets the invalidation test pass two
// separately built but equal transforms.
TScale MakeScale(TScaleType type) {
    TScale s;
    s.Init(-50, 100000, type);
    return s;
}

struct ScaleFixture : ::testing::Test {
    // Both the widget size and the chart's own size are set. The series is added and drawn once,
    // so each test starts from a drawn chart with a known panel.
    void SetUp() override {
        chart.resize(400, 300);
        chart.SetSize(400, 300);
        auto* s = chart.AddSeries<TKwLineSeries>();
        s->AddXY(std::vector<float>{0, 1, 2, 3, 4}, std::vector<float>{0, 1, 2, 3, 4});
        chart.Draw();
    }
    // A log X axis showing 10 .. 5000, drawn; the scale it set.
    TScale ShowLogX() {
        // Auto-scaling is switched off before the range is set by hand. The range is set in
        // transformed units, so tests read it back through InvTransform.
        const TScale log = MakeScale(lumora::common::stLog);
        chart.SetXScale(log);
        chart.SetXAutoScale(false);
        chart.Range.MinX = float(log.Transform(10.0));
        chart.Range.MaxX = float(log.Transform(5000.0));
        chart.Draw();
        return log;
    }
    // Null when the axis has no bar, for example under a linear transform.
    QSlider* XBar() const { return chart.ScaleBarOf(TKwScaleAxis::saX); }
    // Drags the X bar to position and lets go: moves while held, a change at the release.
    void DragXBar(int position) {
        // The press must come first, so that the position change counts as a move while the slider
        // is held. The release then reports the change.
        XBar()->setSliderDown(true);
        XBar()->setSliderPosition(position);
        XBar()->setSliderDown(false);
    }

    // Declared before the chart, so the measurer is installed before the chart is built and
    // removed only after it is destroyed.
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    TKwChart chart;
};

} // namespace

// Three ways to get no strip: a linear transform, bars switched off, and a chart too narrow.
TEST_F(ScaleFixture, NoBarForASmallChartWithBarsOffOrALinearTransform) {
    const double panelBottom = chart.PanelRect().bottom();
    chart.SetXScale(MakeScale(lumora::common::stLin));
    chart.Draw();
    EXPECT_TRUE(chart.HasXScale());
    EXPECT_EQ(XBar(), nullptr) << "a linear transform has no parameter";
    EXPECT_EQ(chart.XScaleBarStrip(), 0);
    EXPECT_EQ(chart.PanelRect().bottom(), panelBottom);

    chart.SetShowScaleBars(false);
    chart.SetXScale(MakeScale(lumora::common::stLog));
    chart.Draw();
    EXPECT_EQ(chart.XScaleBarStrip(), 0);

    // This chart is never drawn, so its strip width must follow from its size and transform alone.
    TKwChart small;
    small.SetSize(79, 300);
    small.SetXScale(MakeScale(lumora::common::stLog));
    EXPECT_EQ(small.XScaleBarStrip(), 0);
}

TEST_F(ScaleFixture, LogTransformOnXShowsABarUnderTheAxisWithItsHint) {
    const TScale log = MakeScale(lumora::common::stLog);
    ASSERT_TRUE(log.HasLinearRange());
    const double panelBottom = chart.PanelRect().bottom();
    chart.SetXScale(log);
    chart.Draw();
    ASSERT_NE(XBar(), nullptr);
    EXPECT_FALSE(XBar()->isHidden());
    // The strip takes 18 pixels from the panel's bottom. In a 300-high widget the bar therefore
    // starts at y = 282 and spans the panel's width.
    EXPECT_EQ(chart.XScaleBarStrip(), 18);
    EXPECT_DOUBLE_EQ(chart.PanelRect().bottom(), panelBottom - 18);
    EXPECT_EQ(XBar()->geometry(), QRect(int(std::nearbyint(chart.PanelRect().left())), 300 - 18,
                                        int(std::nearbyint(chart.PanelRect().width())), 18));
    EXPECT_EQ(XBar()->orientation(), Qt::Horizontal);
    EXPECT_EQ(XBar()->maximum(), 1000);
    // The bar runs 0 .. 1000, and its value is the transform parameter's bar position rounded to
    // the nearest integer.
    EXPECT_EQ(XBar()->value(), int(std::nearbyint(log.ParToBarFMX())));
    EXPECT_TRUE(XBar()->toolTip().startsWith("X Log - " + log.LinearRangeInfo().Name + ": "))
        << XBar()->toolTip().toStdString();
    // While the transform is set, axis labels show data values: a tick at Transform(1000) is
    // labelled with its inverse, about 1000.
    EXPECT_EQ(chart.XAxes->OnValueToLabel(log.Transform(1000.0)),
              log.InvTransform(log.Transform(1000.0)));

    // Rendered for a person to look at.
    lumora::chart::testing::SaveShot(chart.grab().toImage(), QStringLiteral("chart_scale_bar.png"));
    // Clearing the transform gives the strip back to the panel and removes the label hook.
    chart.ClearScale(TKwScaleAxis::saX);
    chart.Draw();
    EXPECT_EQ(chart.XScaleBarStrip(), 0);
    EXPECT_DOUBLE_EQ(chart.PanelRect().bottom(), panelBottom);
    EXPECT_FALSE(chart.XAxes->OnValueToLabel) << "plain labels again";
}

TEST_F(ScaleFixture, TheSameTransformTwiceDoesNotInvalidateTheAxes) {
    chart.SetXScale(MakeScale(lumora::common::stLog));
    chart.Draw();
    // Setting a transform with equal settings must leave the already computed axes valid.
    ASSERT_TRUE(chart.AxesUpToDate());
    chart.SetXScale(MakeScale(lumora::common::stLog));
    EXPECT_TRUE(chart.AxesUpToDate());
}

TEST_F(ScaleFixture, YBarStandsLeftBelowTheCameraIcon) {
    chart.SetYScale(MakeScale(lumora::common::stLog));
    chart.Draw();
    QSlider* bar = chart.ScaleBarOf(TKwScaleAxis::saY);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    // The Y bar sits against the left edge in an 18-wide column and leaves at least the top 34
    // pixels free.
    EXPECT_EQ(bar->x(), 0);
    EXPECT_EQ(bar->width(), 18);
    EXPECT_GE(bar->y(), 34);
    EXPECT_EQ(chart.YScaleBarStrip(), 18);
}

TEST_F(ScaleFixture, DraggingKeepsTheDataInViewAndReportsOnceAtTheRelease) {
    // Data posted under id 110 is collected. The handler captures a local by reference, so it is
    // removed before the test ends.
    lumora::common::InitMessageBus();
    std::vector<int> posted;
    const int handler = lumora::common::MessageBus()->AddDataHandler(
        110, [&](QObject*, int data) { posted.push_back(data); });
    const TScale log = ShowLogX();
    // A parameter index of 3 is what the release is expected to post on the bus.
    chart.XParIndex = 3;
    int changes = 0, tracks = 0;
    chart.OnScaleChanged = [&](ChartCore*, TKwScaleAxis axis) {
        ++changes;
        EXPECT_EQ(axis, TKwScaleAxis::saX);
    };
    chart.OnScaleTracking = [&](ChartCore*, TKwScaleAxis) { ++tracks; };
    // Aims at the far half of the bar, so the drag surely moves the value.
    const int target = XBar()->value() > 500 ? 100 : 900;
    DragXBar(target);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tracks, 1);
    EXPECT_NE(chart.XScale().GetLinearRange(), log.GetLinearRange());
    // Range is stored as float, so the round trip through the new transform drifts. The tolerance
    // grows with the value: 0.01 at 10 and 5 at 5000.
    EXPECT_NEAR(chart.XScale().InvTransform(double(chart.Range.MinX)), 10, 1e-2);
    EXPECT_NEAR(chart.XScale().InvTransform(double(chart.Range.MaxX)), 5000, 5);
    // ChangedScale must hold the transform that was just reported.
    EXPECT_EQ(chart.ChangedScale.Hash(), chart.XScale().Hash());
    EXPECT_EQ(posted, std::vector<int>({3}));
    EXPECT_FALSE(chart.ScaleDragActive(TKwScaleAxis::saX));

    // A move to the same position reports no tracking; without a parameter index no message.
    chart.XParIndex = -1;
    // Pressing and "moving" to the current value is no move and adds no tracking call.
    XBar()->setSliderDown(true);
    XBar()->setSliderPosition(XBar()->value());
    EXPECT_EQ(tracks, 1);
    XBar()->setSliderPosition(target == 100 ? 300 : 700);
    EXPECT_EQ(tracks, 2);
    EXPECT_TRUE(chart.ScaleDragActive(TKwScaleAxis::saX));
    // The release reports a second change. With XParIndex at -1 nothing more is posted.
    XBar()->setSliderDown(false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(posted.size(), 1u);
    lumora::common::MessageBus()->RemoveHandler(handler);
    lumora::common::DoneMessageBus();
}

TEST_F(ScaleFixture, ChangeScaleTypeRedrawsOnceAndKeepsTheData) {
    const TScale log = ShowLogX();
    int changes = 0;
    chart.OnScaleChanged = [&](ChartCore*, TKwScaleAxis) { ++changes; };
    const int paints = chart.AxesPaintCount();
    // Asking for the type already in use neither reports a change nor repaints the axes.
    chart.ChangeScaleType(TKwScaleAxis::saX, lumora::common::stLog);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(chart.AxesPaintCount(), paints);
    // A real type change repaints once and re-expresses the range, so the same data values 10 ..
    // 5000 stay at the edges.
    chart.ChangeScaleType(TKwScaleAxis::saX, lumora::common::stHyperlog);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chart.AxesPaintCount(), paints + 1);
    EXPECT_EQ(chart.XScale().scaletype, lumora::common::stHyperlog);
    EXPECT_NEAR(chart.XScale().InvTransform(double(chart.Range.MinX)), 10, 1e-2);
    EXPECT_NEAR(chart.XScale().InvTransform(double(chart.Range.MaxX)), 5000, 5);
}

TEST_F(ScaleFixture, EditorScaleBoxChangesTheTransformType) {
    chart.SetXScale(MakeScale(lumora::common::stLog));
    TKwChartEdit editor;
    int changes = 0;
    chart.OnScaleChanged = [&](ChartCore*, TKwScaleAxis) { ++changes; };
    // The lambda is set up before Execute is called. It drives the editor's widgets and presses
    // OK, so the checks after Execute see only the result.
    lumora::support::WhenModal([&](QWidget*) {
        EXPECT_TRUE(editor.XScaleCombo->isEnabled());
        EXPECT_FALSE(editor.YScaleCombo->isEnabled());
        EXPECT_EQ(editor.XScaleCombo->currentIndex(), int(lumora::common::stLog));
        editor.YScaleCombo->setCurrentIndex(3); // no transform on Y: nothing
        editor.XScaleCombo->setCurrentIndex(int(lumora::common::stBiExp));
        editor.OkBtn->click();
    });
    editor.Execute(chart);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chart.XScale().scaletype, lumora::common::stBiExp);
    // The Y box stays disabled and its change is ignored, so the only reported change is the one
    // on X.
    EXPECT_FALSE(chart.HasYScale());
}
