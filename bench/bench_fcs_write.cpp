// Writing an FCS file of float events (keywords, ranges, header, TEXT and data, through a
// temporary file renamed into place) beside writing the same number of bytes with one fwrite:
// BM_FcsWrite/<events>/<channels> and BM_RawWrite/<events>/<channels>. Each iteration writes a
// new file, as the generator does in a fresh folder: the previous one is removed untimed, so that
// freeing it (and the file system's flush on replacing a file) is not counted on either side.
#include "fcs/event_list.h"
#include "fcs/fcs_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

using lumora::fcs::TEventList;
using lumora::fcs::TFCSWrite;

namespace {

TEventList Events(int events, int channels) {
    TEventList list(channels);
    list.Reserve(events);
    std::mt19937 engine(42);
    std::uniform_real_distribution<float> value(0.0f, 262144.0f);
    for (int e = 0; e < events; ++e)
        for (float& v : list.AddEvent())
            v = value(engine);
    return list;
}

void BM_FcsWrite(benchmark::State& state) {
    const int events = int(state.range(0));
    const int channels = int(state.range(1));
    const TEventList list = Events(events, channels);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.fcs");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        TFCSWrite w(path, "3.2");
        w.SetValue("$PAR", QString::number(channels));
        for (int p = 1; p <= channels; ++p) {
            const QString n = QString::number(p);
            w.SetValue("$P" + n + "B", "32");
            w.SetValue("$P" + n + "R", "0000000000");
            w.SetValue("$P" + n + "E", "0,0");
            w.SetValue("$P" + n + "N", "405nm - " + n + "/50");
        }
        w.WriteData(list);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(list.Values().size_bytes()));
}

void BM_RawWrite(benchmark::State& state) {
    const int events = int(state.range(0));
    const int channels = int(state.range(1));
    const TEventList list = Events(events, channels);
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("raw.bin").toLocal8Bit();
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.constData());
        state.ResumeTiming();
        std::FILE* f = std::fopen(path.constData(), "wb");
        if (!f) {
            state.SkipWithError("cannot create the file");
            return;
        }
        const auto all = list.Values();
        if (std::fwrite(all.data(), 1, all.size_bytes(), f) != all.size_bytes())
            state.SkipWithError("write failed");
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(list.Values().size_bytes()));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int events : {10000, 1000000})
        for (int channels : {16, 64})
            b->Args({events, channels});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_FcsWrite)->Apply(Sizes);
BENCHMARK(BM_RawWrite)->Apply(Sizes);

BENCHMARK_MAIN();
