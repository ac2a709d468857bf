// The dye library's hot paths on a 2,000-dye synthetic library: load and save, name search,
// sorting, summed spectra and the curve lookup behind every signal matrix.
#include "spectra/dyes/dye_library.h"
#include "support/dye_curves.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

constexpr int kDyes = 2000;

spectra::TLumoraList& Library() {
    static spectra::TLumoraList library = [] {
        spectra::TLumoraList l;
        dyelib::FillSyntheticLibrary(l, kDyes);
        return l;
    }();
    return library;
}

QByteArray& Stream() {
    static QByteArray bytes = [] {
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        Library().SaveToStream(buffer);
        return b;
    }();
    return bytes;
}

void BM_LoadFromFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Synthetic.stream");
    Library().SaveToFile(file);
    for (auto _ : state) {
        spectra::TLumoraList list;
        list.LoadFromFile(file);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(state.iterations() * Stream().size());
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Synthetic.stream");
    for (auto _ : state)
        Library().SaveToFile(file);
    state.SetBytesProcessed(state.iterations() * Stream().size());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

void BM_LoadFromMemory(benchmark::State& state) {
    for (auto _ : state) {
        QBuffer buffer(&Stream());
        buffer.open(QIODevice::ReadOnly);
        spectra::TLumoraList list;
        list.LoadFromStream(buffer);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_LoadFromMemory)->Unit(benchmark::kMillisecond);

void BM_TotalSpectrumEx(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Library().TotalSpectrumEx());
}
BENCHMARK(BM_TotalSpectrumEx)->Unit(benchmark::kMillisecond);

void BM_TotalSpectrumEm(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Library().TotalSpectrumEm());
}
BENCHMARK(BM_TotalSpectrumEm)->Unit(benchmark::kMillisecond);

// 200 dyes and one whose excitation reaches 1,000,000 nm (a damaged wavelength): the summed
// spectrum then has a million wavelengths, which only that dye should have to walk.
void BM_TotalSpectrumOneFarDye(benchmark::State& state) {
    static spectra::TLumoraList library = [] {
        spectra::TLumoraList l;
        dyelib::FillSyntheticLibrary(l, 200);
        auto far = std::make_unique<spectra::TQZSpectrum>();
        far->ex.Add(400, 1);
        far->ex.Add(1000000, 1);
        l.Add(std::move(far));
        return l;
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(library.TotalSpectrumEx());
}
BENCHMARK(BM_TotalSpectrumOneFarDye)->Unit(benchmark::kMillisecond);

// One value per dye and detector wavelength, as a signal matrix asks.
void BM_ValueBisection(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0;
        for (const spectra::TQZSpectrum* dye : Library())
            for (float wl = 400; wl < 800; wl += 10)
                sum += dye->em.Value(wl);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ValueBisection)->Unit(benchmark::kMillisecond);

void BM_ValueScan(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0;
        for (const spectra::TQZSpectrum* dye : Library())
            for (float wl = 400; wl < 800; wl += 10)
                sum += dye->em.ValueByScan(wl);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ValueScan)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Library().IndexOf(QStringLiteral("SYN1999")));
        benchmark::DoNotOptimize(Library().Find(QStringLiteral("thetic 19"), 0));
        benchmark::DoNotOptimize(
            Library().FindMatchCompactedIndex(QStringLiteral("synthetic-1999")));
    }
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

void BM_SortByDye(benchmark::State& state) {
    for (auto _ : state) {
        Library().SortByDye(state.iterations() % 2 == 0);
    }
}
BENCHMARK(BM_SortByDye)->Unit(benchmark::kMillisecond);

void BM_SortByEmPeak(benchmark::State& state) {
    for (auto _ : state)
        Library().SortByEmPeakWl(state.iterations() % 2 == 0);
}
BENCHMARK(BM_SortByEmPeak)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
