// Translucent bars are blended straight into the series picture; every pixel must be the one
// that source-over of the premultiplied colour gives, byte by byte, with the rounding the chart
// has always used: the colour's share c * a / 255 (truncated) plus (v * (255 - a) + 127) / 255
// of the byte v under it.
#include "chart/chart_bar_series.h"
#include "chart/chart_core.h"
#include "chart_test_support.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;

namespace {

struct Bars {
    TAlphaColor color;
    float opacity;
    std::vector<double> values;
};

// Channel names for n bars.
QStringList Names(int n) {
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("C%1").arg(i + 1);
    return names;
}

// The series picture of a w x h chart showing the given bar series over the back colour.
QImage Draw(const std::vector<Bars>& series, TAlphaColor back, int w, int h) {
    ChartCore chart;
    chart.SetSize(w, h);
    chart.SetBackColor(back);
    for (const Bars& b : series) {
        auto* s = chart.AddSeries<TKwBarSeries>();
        s->SetColor(b.color);
        s->SetOpacity(b.opacity);
        s->AddBars(Names(int(b.values.size())), b.values);
    }
    chart.Draw();
    return chart.SerBitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Where series k lands: the same chart with only series k shown, opaque white on black (an
// opaque fill goes through the painter, not the direct blend; a series at opacity 0 paints
// nothing but still counts for the scales).
QImage Coverage(std::vector<Bars> series, size_t k, int w, int h) {
    for (size_t i = 0; i < series.size(); ++i) {
        series[i].opacity = i == k ? 1.0f : 0.0f;
        series[i].color = 0xFFFFFFFFu;
    }
    return Draw(series, 0xFF000000u, w, h);
}

// The blend written out per byte.
QRgb SourceOver(QRgb under, TAlphaColor color, float opacity) {
    const int a = int(std::lround(qAlpha(color) * opacity));
    const auto keep = [&](int v) { return (v * (255 - a) + 127) / 255; };
    return qRgba(qRed(color) * a / 255 + keep(qRed(under)),
                 qGreen(color) * a / 255 + keep(qGreen(under)),
                 qBlue(color) * a / 255 + keep(qBlue(under)), a + keep(qAlpha(under)));
}

void ExpectBlendedByteForByte(const std::vector<Bars>& series, TAlphaColor back, int w, int h) {
    const QImage actual = Draw(series, back, w, h);
    QImage expected(actual.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(QColor::fromRgba(back));
    int covered = 0;
    for (size_t k = 0; k < series.size(); ++k) {
        const QImage mask = Coverage(series, k, w, h);
        ASSERT_EQ(mask.size(), expected.size());
        for (int y = 0; y < mask.height(); ++y) {
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            auto* e = reinterpret_cast<QRgb*>(expected.scanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                if (m[x] != 0xFF000000u) {
                    e[x] = SourceOver(e[x], series[k].color, series[k].opacity);
                    ++covered;
                }
        }
    }
    EXPECT_GT(covered, w * h / 20);
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x)
            if (a[x] != e[x] && ++differing <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << a[x]
                              << " expected " << e[x];
    }
    EXPECT_EQ(differing, 0);
}

TEST(BarBlend, OverlappingTranslucentSeriesEqualTheByteFormula) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    // Bars of odd widths (the last few pixels of a row go one by one), overlapping series of
    // different colours and opacities, on a background that is not black.
    std::vector<Bars> series{
        {0xFFFF4020u, 0.5f, {3, 1, 4, 1, 5, 9, 2}},
        {0xFF20C0FFu, 0.3f, {2, 7, 1, 8, 2, 8, 1}},
        {0xC080FF40u, 0.8f, {6, 6, 0.5, 3, 3, 7, 4}},
        {0xFFFFFFFFu, 0.01f, {9, 9, 9, 9, 9, 9, 9}},
    };
    ExpectBlendedByteForByte(series, 0xFF304050u, 437, 301);
}

TEST(BarBlend, ManyNarrowBarsEqualTheByteFormula) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    std::vector<Bars> series;
    for (int d = 0; d < 6; ++d) {
        Bars b{QColor::fromHsv(d * 60, 230, 255).rgba(), 0.5f, {}};
        for (int c = 0; c < 40; ++c) {
            const double dd = c - (d + 0.5) * 40 / 6;
            b.values.push_back(std::exp(-dd * dd / 20.0));
        }
        series.push_back(b);
    }
    ExpectBlendedByteForByte(series, 0xFF000000u, 600, 350);
}

} // namespace
