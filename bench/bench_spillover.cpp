// The spillover window's share of a Select Colors press: filling it with n dyes' signatures over
// 64 channels (cosine matrix, dependencies, effective rank, column tuning) and painting it.
#include "app/spillover/spillover_matrix_form.h"
#include "common/math_tools.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace lumora;

namespace {

// Made-up signatures: a Gaussian bump per dye over 64 channels, rows of unit length.
common::DoubleMatrix Signatures(int n) {
    common::DoubleMatrix m(size_t(n), common::DoubleVector(64));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 64; ++c)
            m[size_t(i)][size_t(c)] =
                std::exp(-0.5 * std::pow((c - (i * 61.0) / std::max(n - 1, 1)) / 4.0, 2));
    return common::NormalizeRows(m);
}

struct Inputs {
    QStringList names;
    std::vector<common::TAlphaColor> colors;
    common::DoubleMatrix m;
    explicit Inputs(int n) : m(Signatures(n)) {
        for (int i = 0; i < n; ++i) {
            names << QStringLiteral("Dye %1 Fluor").arg(i);
            colors.push_back(0xFF000000u | uint32_t(i * 0x0A1F37));
        }
    }
};

void BM_FillSpillover(benchmark::State& state) {
    const Inputs in(int(state.range(0)));
    app::TSpillOverMatrixForm form;
    form.resize(900, 600);
    for (auto _ : state)
        form.ShowSignatures(in.names, in.colors, in.m, QStringLiteral("bench"));
}
BENCHMARK(BM_FillSpillover)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_FillAndPaintSpillover(benchmark::State& state) {
    const Inputs in(int(state.range(0)));
    app::TSpillOverMatrixForm form;
    form.resize(900, 600);
    form.show();
    QImage image(form.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        form.ShowSignatures(in.names, in.colors, in.m, QStringLiteral("bench"));
        QPainter painter(&image);
        form.render(&painter);
    }
}
BENCHMARK(BM_FillAndPaintSpillover)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace
