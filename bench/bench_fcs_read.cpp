// Reading an FCS file of float events into the data set's matrix beside reading its bytes raw
// into memory: BM_FcsRead/<events>/<channels> and BM_RawRead/<events>/<channels>. The file is
// written once, untimed; both sides then read it from the page cache.
// The warm pair, BM_FcsReadWarm and BM_RawReadWarm, keeps freed memory in the process heap and
// reads the raw bytes into one reused buffer, so that page faults on fresh memory do not hide
// what decoding itself costs.
// BM_FcsReadSelection/<parameters> reads a file that declares many parameters with a parameter
// selection of every other one (a TEXT of about 256 KB at 4000 parameters): the time grows with
// the TEXT's size, not with its square.
#include "fcs/event_list.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"
#include "fcs/fcs_writer.h"

#include <QBuffer>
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

// One event of 16-bit integers; per parameter its name, width, range, amplification and stain.
QByteArray ManyParameters(int count) {
    QByteArray text = "/$DATATYPE/I/$MODE/L/$BYTEORD/1,2/$TOT/1/$PAR/" + QByteArray::number(count) +
                      "/$BEGINDATA/0/$ENDDATA/0/";
    for (int i = 1; i <= count; ++i) {
        const QByteArray p = "$P" + QByteArray::number(i);
        text += p + "N/FL" + QByteArray::number(i) + "-A/" + p + "B/16/" + p + "R/1024/" + p +
                "E/0,0/" + p + "S/CD" + QByteArray::number(i) + " stain/";
    }
    const QByteArray data(2 * count, '\1');
    const qsizetype textStart = 58, textEnd = textStart + text.size() - 1;
    const qsizetype dataStart = textEnd + 1, dataEnd = dataStart + data.size() - 1;
    auto field = [](qsizetype v) { return QByteArray::number(v).rightJustified(8, ' '); };
    return "FCS3.1    " + field(textStart) + field(textEnd) + field(dataStart) + field(dataEnd) +
           field(0) + field(0) + text + data;
}

void BM_FcsReadSelection(benchmark::State& state) {
    const int count = int(state.range(0));
    QByteArray bytes = ManyParameters(count);
    QStringList selection;
    for (int i = 1; i <= count; i += 2)
        selection.append("FL" + QString::number(i) + "-A");
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TFCStream f(buffer, "many.fcs", selection);
        if (f.ParCount() != selection.size())
            state.SkipWithError("selection not read");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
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
BENCHMARK(BM_FcsReadSelection)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
