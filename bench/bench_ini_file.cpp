// Settings and instrument files that hold many sections or keys: an instrument with a laser
// section per band, and a settings file read key by key. Both should take time in proportion
// to the file's size.
#include "common/ini_file.h"
#include "spectra/instruments/device_spectra.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

using namespace lumora;

namespace {

// "[Header]" and then sections of the given text until the file has about size bytes.
QString WriteSections(const QTemporaryDir& dir, int64_t size,
                      const std::function<QByteArray(int)>& section) {
    QByteArray text = "[Header]\nDeviceName=Many\n";
    for (int i = 0; text.size() < size; ++i)
        text += section(i);
    const QString name = dir.filePath(QStringLiteral("many.ini"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return name;
}

void BM_InstrumentWithManyLaserSections(benchmark::State& state) {
    QTemporaryDir dir;
    const QString name = WriteSections(dir, state.range(0), [](int i) {
        return "[" + QByteArray::number(300 + i) + " nm]\n" + QByteArray::number(500 + i % 300) +
               "=20\n";
    });
    for (auto _ : state) {
        spectra::TDeviceInfo device(name);
        benchmark::DoNotOptimize(device.BandCount());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstrumentWithManyLaserSections)
    ->ArgName("bytes")
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_IniFileReadKeyByKey(benchmark::State& state) {
    QTemporaryDir dir;
    const int keysPerSection = 20;
    int sections = 0;
    const QString name = WriteSections(dir, state.range(0), [&sections](int i) {
        sections = i + 1;
        QByteArray text = "[S" + QByteArray::number(i) + "]\n";
        for (int k = 0; k < keysPerSection; ++k)
            text += "Key" + QByteArray::number(k) + "=" + QByteArray::number(i * k) + "\n";
        return text;
    });
    for (auto _ : state) {
        const common::IniFile ini(name);
        int64_t sum = 0;
        for (int i = 0; i < sections; ++i)
            for (int k = 0; k < keysPerSection; ++k)
                sum += ini.ReadInteger(QStringLiteral("S%1").arg(i), QStringLiteral("key%1").arg(k),
                                       0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IniFileReadKeyByKey)->ArgName("bytes")->Arg(256 << 10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
