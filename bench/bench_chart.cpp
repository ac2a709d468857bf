// Drawing a 1200 x 700 chart of N spectra of 700 points each into a QImage: the chart's own Draw
// (axes cached, as they are while only the data changes) beside the same data drawn by
// QCustomPlot with its lines aliased, as ours are.
#include "chart/chart_bar_series.h"
#include "chart/chart_core.h"
#include "chart/chart_cursor_tool.h"
#include "chart/chart_series.h"

#include <QImage>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#ifdef LUMORA_HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;
constexpr int kPoints = 700;

struct Curve {
    std::vector<float> x, y;
};

// Emission-like curves: a skewed peak per dye, spread over 400 .. 800 nm.
std::vector<Curve> MakeCurves(int n) {
    std::vector<Curve> curves(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        Curve& c = curves[size_t(k)];
        const double peak = 400 + 400.0 * (k + 0.5) / n;
        for (int i = 0; i < kPoints; ++i) {
            const double wl = 300 + i;
            const double d = wl - peak;
            const double width = d < 0 ? 15 : 35;
            c.x.push_back(float(wl));
            c.y.push_back(float(std::exp(-d * d / (2 * width * width))));
        }
    }
    return curves;
}

// A colour per curve, cycling through the hues.
lumora::chart::TAlphaColor CurveColour(int k) {
    return QColor::fromHsv((k * 37) % 360, 230, 255).rgba();
}

void BM_ChartDraw(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto curves = MakeCurves(n);
    lumora::chart::ChartCore chart;
    chart.SetSize(kWidth, kHeight);
    chart.SetBackColor(0xFF000000);
    chart.Style.Title = QStringLiteral("Emission Spectra of Selected Dyes");
    chart.SetXAutoScale(false);
    chart.Range.MinX = 300;
    chart.Range.MaxX = 999;
    for (int k = 0; k < n; ++k) {
        auto* s = chart.AddSeries<lumora::chart::TKwLineSeries>();
        s->SetColor(CurveColour(k));
        s->AddXY(curves[size_t(k)].x, curves[size_t(k)].y);
    }
    chart.Draw(); // paints and caches the axes
    for (auto _ : state) {
        chart.Draw();
        benchmark::DoNotOptimize(chart.Buffer.constBits());
    }
    state.counters["axes_paints"] = chart.AxesPaintCount();
}
BENCHMARK(BM_ChartDraw)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The excitation cursor dragged over N spectra: one iteration is one mouse move of the captured
// cursor with its repaint, while the move handler does what the dye table does (each spectrum's
// value at the cursor, formatted for a cell).
void BM_CursorDrag(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto curves = MakeCurves(n);
    lumora::chart::ChartCore chart;
    chart.SetSize(kWidth, kHeight);
    chart.SetBackColor(0xFF000000);
    for (int k = 0; k < n; ++k) {
        auto* s = chart.AddSeries<lumora::chart::TKwLineSeries>();
        s->SetColor(CurveColour(k));
        s->AddXY(curves[size_t(k)].x, curves[size_t(k)].y);
    }
    auto* cursor = chart.AddTool<lumora::chart::TKwHorCursorTool>();
    cursor->XValue = 500;
    QStringList cells(n);
    const QLocale locale;
    cursor->OnMove = [&](int64_t, int64_t, double x, double) {
        for (int k = 0; k < n; ++k) {
            const Curve& c = curves[size_t(k)];
            const auto i = size_t(std::clamp(int(x - c.x.front()), 0, int(c.x.size()) - 2));
            const double f = (x - c.x[i]) / (c.x[i + 1] - c.x[i]);
            cells[k] = locale.toString(c.y[i] + f * (c.y[i + 1] - c.y[i]), 'f', 3);
        }
    };
    chart.Draw();
    const float y = float(chart.PanelRect().center().y());
    float x = chart.Map().XValueToScreen(cursor->XValue);
    chart.MouseMove({}, x, y);
    chart.MouseDown(Qt::LeftButton, {}, x, y);
    int step = 3;
    for (auto _ : state) {
        if (x > kWidth - 100 || x < 100)
            step = -step;
        x += float(step);
        chart.MouseMove({}, x, y);
        benchmark::DoNotOptimize(chart.Buffer.constBits());
    }
    chart.MouseUp(Qt::LeftButton, {}, x, y);
    state.counters["axes_paints"] = chart.AxesPaintCount();
}
BENCHMARK(BM_CursorDrag)->Arg(50)->Unit(benchmark::kMillisecond);

// Per-channel signals of D dyes over C channels as bar series with turned channel names.
void BM_BarsDraw(benchmark::State& state) {
    const int dyes = int(state.range(0));
    const int channels = int(state.range(1));
    lumora::chart::ChartCore chart;
    chart.SetSize(kWidth, kHeight);
    chart.SetBackColor(0xFF000000);
    QStringList names;
    for (int c = 0; c < channels; ++c)
        names << QStringLiteral("V%1-A").arg(c + 1);
    for (int d = 0; d < dyes; ++d) {
        auto* s = chart.AddSeries<lumora::chart::TKwBarSeries>();
        s->SetColor(CurveColour(d));
        s->SetOpacity(0.5f);
        std::vector<double> y(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            const double dd = c - (d + 0.5) * channels / dyes;
            y[size_t(c)] = std::exp(-dd * dd / 20.0);
        }
        s->AddBars(names, y);
    }
    chart.Draw();
    for (auto _ : state) {
        chart.Draw();
        benchmark::DoNotOptimize(chart.Buffer.constBits());
    }
    state.counters["axes_paints"] = chart.AxesPaintCount();
}
BENCHMARK(BM_BarsDraw)->Args({40, 64})->Unit(benchmark::kMillisecond);

#ifdef LUMORA_HAVE_QCUSTOMPLOT
// The chart's own look, so both plotters draw the same picture: black, white axes, faint grid.
void StyleLikeTheChart(QCustomPlot& plot) {
    plot.resize(kWidth, kHeight);
    plot.setNotAntialiasedElements(QCP::aeAll);
    plot.setBackground(Qt::black);
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        axis->setBasePen(QPen(Qt::white));
        axis->setTickPen(QPen(Qt::white));
        axis->setSubTickPen(QPen(Qt::white));
        axis->setTickLabelColor(Qt::white);
        axis->grid()->setPen(QPen(QColor(255, 255, 255, 0x40)));
    }
}

void BM_QCustomPlotDraw(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto curves = MakeCurves(n);
    QCustomPlot plot;
    StyleLikeTheChart(plot);
    plot.plotLayout()->insertRow(0);
    plot.plotLayout()->addElement(
        0, 0, new QCPTextElement(&plot, QStringLiteral("Emission Spectra of Selected Dyes")));
    plot.xAxis->setRange(300, 999);
    plot.yAxis->setRange(0, 1);
    for (int k = 0; k < n; ++k) {
        QCPGraph* graph = plot.addGraph();
        graph->setPen(QPen(QColor::fromRgba(CurveColour(k))));
        const Curve& c = curves[size_t(k)];
        graph->setData(QVector<double>(c.x.begin(), c.x.end()),
                       QVector<double>(c.y.begin(), c.y.end()), true);
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QCPPainter painter(&image);
        plot.toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QCustomPlotDraw)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The bars of BM_BarsDraw drawn by QCustomPlot: the same values, colours and opacity, bars 0.9
// of a cell wide without an outline, the channel names turned on the X axis.
void BM_QCustomPlotBars(benchmark::State& state) {
    const int dyes = int(state.range(0));
    const int channels = int(state.range(1));
    QCustomPlot plot;
    StyleLikeTheChart(plot);
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    QVector<double> keys;
    for (int c = 0; c < channels; ++c) {
        keys << c + 0.55;
        ticker->addTick(c + 0.55, QStringLiteral("V%1-A").arg(c + 1));
    }
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setTickLabelRotation(90);
    plot.xAxis->setRange(0, channels);
    plot.yAxis->setRange(0, 1);
    for (int d = 0; d < dyes; ++d) {
        auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
        QColor colour = QColor::fromRgba(CurveColour(d));
        colour.setAlphaF(0.5f);
        bars->setPen(Qt::NoPen);
        bars->setBrush(colour);
        bars->setWidth(0.9);
        QVector<double> y;
        for (int c = 0; c < channels; ++c) {
            const double dd = c - (d + 0.5) * channels / dyes;
            y << std::exp(-dd * dd / 20.0);
        }
        bars->setData(keys, y, true);
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QCPPainter painter(&image);
        plot.toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QCustomPlotBars)->Args({40, 64})->Unit(benchmark::kMillisecond);
#endif

} // namespace
