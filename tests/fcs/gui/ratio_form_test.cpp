// The ratio window: one line per channel and a black "Total", the reference values, a redraw
// that replaces the curves, the modeless window and the chart editor on a double click.
#include "chart/chart_element.h"
#include "chart/gui/chart_editor.h"
#include "chart/kw_chart.h"
#include "fcs/gui/ratio_form.h"
#include "gtest_qt.h"
#include "support/locale_guard.h"
#include "support/shots.h"
#include "support/when_modal.h"

#include <QApplication>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using lumora::fcs::TRatioBinning;
using lumora::fcs::TRatioForm;

namespace {

// Two channels: A- at bins 4 and 5, B- at bin 7.
void Fill(TRatioForm& form) {
    form.Reset(0);
    const int a = form.AddChannel("A-");
    const int b = form.AddChannel("B-");
    form.AddPoint(a, 1e4f, 1e3f); // bin 4.00, log ratio 1
    form.AddPoint(a, 1e5f, 1e3f); // bin 5.00, log ratio 2
    form.AddPoint(b, 1e7f, 1e4f); // bin 7.00, log ratio 3
}

std::vector<float> Xs(const lumora::chart::TKwSeries& s) {
    return {s.XValues().begin(), s.XValues().begin() + s.Count()};
}

std::vector<float> Ys(const lumora::chart::TKwSeries& s) {
    return {s.YValues().begin(), s.YValues().begin() + s.Count()};
}

} // namespace

TEST(RatioForm, OneLinePerChannelAndABlackTotal) {
    lumora::support::LocaleGuard english{QLocale(QLocale::English, QLocale::UnitedStates)};
    TRatioForm form;
    EXPECT_EQ(form.windowTitle(), "Form3");
    EXPECT_EQ(form.size(), QSize(640, 480));
    Fill(form);
    form.Show();
    ASSERT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    const auto& series = form.Chart().Series;
    ASSERT_EQ(series.Count(), 3);
    EXPECT_EQ(Xs(*series[0]), (std::vector<float>{4, 5}));
    EXPECT_EQ(Ys(*series[0]), (std::vector<float>{1, 2}));
    EXPECT_EQ(Xs(*series[1]), (std::vector<float>{7}));
    EXPECT_EQ(series[0]->Caption, "");
    EXPECT_EQ(series[0]->Color(), 0xFFFF0000u); // as the series is made
    EXPECT_EQ(series[2]->Caption, "Total");
    EXPECT_EQ(series[2]->Color(), 0xFF000000u);
    EXPECT_EQ(Xs(*series[2]), (std::vector<float>{4, 5, 7}));
    EXPECT_EQ(Ys(*series[2]), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(form.Chart().Style.BackColor, 0xFFC0C0C0u);
    EXPECT_FALSE(form.Chart().Style.ShowLegend);
    EXPECT_TRUE(form.Chart().Style.ShowGrid);

    // The Total at area 10^5 has log ratio 2, at 10^6 (between bins 5 and 7) 2.5.
    EXPECT_EQ(form.Binning().Area1, 1e5);
    EXPECT_NEAR(form.Binning().Ratio1, 100.0, 1e-9);
    EXPECT_NEAR(form.Binning().Ratio2, std::pow(10.0, 2.5), 1e-9);
    EXPECT_EQ(form.Chart().Style.Title, "Area 100,000: ratio 100    Area 1,000,000: ratio 316.2");

    // Showing again draws the new binning in place of the old curves.
    TRatioBinning one;
    one.Reset(0);
    one.AddPoint(one.AddChannel("C-"), 1000, 10);
    form.Show(std::move(one));
    ASSERT_EQ(series.Count(), 2);
    EXPECT_EQ(Xs(*series[0]), (std::vector<float>{3}));
    EXPECT_EQ(series[1]->Caption, "Total");

    const QString folder = lumora::support::ShotFolder();
    if (!folder.isEmpty()) {
        form.Reset(0);
        form.AddChannel("A-");
        form.AddChannel("B-");
        for (int i = 0; i < 300; ++i) {
            const float area = std::pow(10.f, 1 + i * 0.02f);
            form.AddPoint(0, area, area / (20.f + i * 0.3f));
            form.AddPoint(1, area, area / (40.f - i * 0.05f));
        }
        form.Show();
        QCoreApplication::processEvents();
        form.grab().save(folder + "/ratio_form.png");
    }
}

TEST(RatioForm, DoubleClickOpensTheChartEditor) {
    TRatioForm form;
    Fill(form);
    form.Show();
    QCoreApplication::processEvents();
    QString seen;
    lumora::support::WhenModal([&seen](QWidget* w) {
        seen = w->metaObject()->className();
        w->close();
    });
    QTest::mouseDClick(&form.Chart(), Qt::LeftButton, {}, QPoint(320, 240));
    EXPECT_EQ(seen, "lumora::chart::TKwChartEdit");
    EXPECT_TRUE(form.isVisible());
}
