// Reading an FCS file of float events into the data set's matrix beside reading its bytes raw
// into memory: BM_FcsRead/<events>/<channels> and BM_RawRead/<events>/<channels>. The file is
// written once, untimed; both sides then read it from the page cache.
// The warm pair, BM_FcsReadWarm and BM_RawReadWarm, keeps freed memory in the process heap and
// reads the raw bytes into one reused buffer, so that page faults on fresh memory do not hide
// what decoding itself costs.
#include "fcs/event_list.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"
#include "fcs/fcs_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>

using lumora::fcs::TEventList;
using lumora::fcs::TFCStream;
using lumora::fcs::TFCSWrite;

namespace {

// One file per size, kept for the whole run.
const QString& FileFor(int events, int channels) {
    static QTemporaryDir dir;
    static std::map<std::pair<int, int>, QString> files;
    auto& path = files[{events, channels}];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("bench_%1_%2.fcs").arg(events).arg(channels));
        TFCSWrite w(path, "3.2");
        w.SetValue("$PAR", QString::number(channels));
        for (int i = 1; i <= channels; ++i) {
            const QString n = QString::number(i);
            w.SetValue("$P" + n + "B", "32");
            w.SetValue("$P" + n + "E", "0,0");
            w.SetValue("$P" + n + "N", "c" + n);
        }
        TEventList list(channels);
        list.Reserve(events);
        std::mt19937 engine(42);
        std::uniform_real_distribution<float> value(0.0f, 262144.0f);
        for (int e = 0; e < events; ++e)
            for (float& v : list.AddEvent())
                v = value(engine);
        w.WriteData(list);
    }
    return path;
}

void BM_FcsRead(benchmark::State& state) {
    const QString& path = FileFor(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        TFCStream f(path);
        if (f.badfile || f.dataset.empty())
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(f.dataset[0]->data.Mat().get());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_RawRead(benchmark::State& state) {
    const QString& path = FileFor(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// Large blocks come from the heap and stay there once freed, so the next read reuses them.
void KeepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void BM_FcsReadWarm(benchmark::State& state) {
    KeepFreedMemory();
    const QString& path = FileFor(int(state.range(0)), int(state.range(1)));
    {
        TFCStream first(path); // the first read touches the memory the later ones reuse
    }
    for (auto _ : state) {
        TFCStream f(path);
        if (f.badfile || f.dataset.empty())
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(f.dataset[0]->data.Mat().get());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_RawReadWarm(benchmark::State& state) {
    const QString& path = FileFor(int(state.range(0)), int(state.range(1)));
    QByteArray bytes(QFile(path).size(), '\0');
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        if (f.read(bytes.data(), bytes.size()) != bytes.size())
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

} // namespace

BENCHMARK(BM_FcsRead)->Args({100000, 16})->Args({1000000, 64})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Args({100000, 16})->Args({1000000, 64})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FcsReadWarm)->Args({100000, 16})->Args({1000000, 64})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadWarm)->Args({100000, 16})->Args({1000000, 64})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
