// Drawing through the canvas wrapper: one chart's worth of short lines and cell fills on a
// bitmap, and the colour lookups of a matrix view.
#include "common/colour_scale.h"
#include "common/paint/canvas.h"

#include <benchmark/benchmark.h>

using namespace lumora::common;

// Opens the scene once, outside the timed loop, and closes it after it, so every iteration draws
// into one open scene; MoveTo restarts the path at the left edge each round, so each iteration
// adds 999 joined segments, the count given to SetItemsProcessed.
static void BM_CanvasLineTo(benchmark::State& state) {
    QImage image = CreateBitmap(1000, 600);
    Canvas canvas(&image);
    canvas.BeginScene();
    for (auto _ : state) {
        canvas.MoveTo(0, 300);
        for (int x = 1; x < 1000; ++x) {
            // Each segment gets its own opaque colour, so the stroke changes before every LineTo;
            // x = 300 gives 0xFF00012C.
            canvas.Stroke().Color = 0xFF000000u | uint32_t(x);
            // The y offset (x * 37) % 200 - 100 keeps points between 200 and 399; x = 3 gives 111
            // - 100, so y = 311.
            canvas.LineTo(x, 300 + (x * 37) % 200 - 100);
        }
    }
    canvas.EndScene();
    state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(BM_CanvasLineTo);

static void BM_CanvasFillCells(benchmark::State& state) {
    QImage image = CreateBitmap(640, 640);
    Canvas canvas(&image);
    TColorScale scale;
    scale.SetMinMax(0, 1);
    for (auto _ : state) {
        // The scene is opened and closed every round here, so that cost is timed along with the
        // 1024 fills.
        canvas.BeginScene();
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c) {
                // r * 32 + c runs from 0 to 1023, so dividing by 1023 spans exactly the 0 .. 1
                // range set above; r = 31, c = 31 gives 1.
                canvas.Fill().Color = scale.GetColor(double(r * 32 + c) / 1023);
                canvas.FillRectSquare(QRect(c * 20, r * 20, 20, 20));
            }
        canvas.EndScene();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_CanvasFillCells);

static void BM_GammaScaleMatrix(benchmark::State& state) {
    IntMatrix source(256, IntVector(256));
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c)
            source[size_t(r)][size_t(c)] = (r * c) % 1000;
    TGammaScale scale;
    scale.SetGamma(3);
    for (auto _ : state) {
        // A fresh copy each round, so every iteration starts from the same values whatever the
        // call leaves in m; the copy is timed too.
        IntMatrix m = source;
        scale.ScaleMatrixEqualize(m);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_GammaScaleMatrix);

// The same 999 coloured segments as BM_CanvasLineTo drawn with QPainter directly, as a baseline
// for the wrapper.
static void BM_RawPainterLines(benchmark::State& state) {
    QImage image = CreateBitmap(1000, 600);
    QPainter painter(&image);
    for (auto _ : state) {
        QPointF from(0, 300);
        for (int x = 1; x < 1000; ++x) {
            painter.setPen(QColor::fromRgba(0xFF000000u | uint32_t(x)));
            const QPointF to(x, 300 + (x * 37) % 200 - 100);
            painter.drawLine(from, to);
            from = to;
        }
    }
    state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(BM_RawPainterLines);
BENCHMARK_MAIN();
