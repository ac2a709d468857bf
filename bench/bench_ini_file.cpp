// Settings and instrument files that hold many sections or keys: an instrument with a laser
// section per band, and a settings file read key by key. Both should take time in proportion
// to the file's size. The files of bench/data (about 48 KB each, far more than any real one) are
// timed whole: a settings file of 4,880 keys listed, read and edited, and an instrument of 2,931
// lasers with its channel names and a dye's signals.
#include "common/ini_file.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A file of bench/data; the benchmarks that change it work on a copy.
QString DataFile(const char* name) {
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("data/") + name);
}

// Every section and key listed and read as an integer and as a number.
void BM_SettingsFileReadEveryKey(benchmark::State& state) {
    const QString name = DataFile("settings_many_sections.ini");
    if (!QFileInfo::exists(name)) {
        state.SkipWithError("settings file not found");
        return;
    }
    for (auto _ : state) {
        const common::IniFile ini(name);
        double sum = 0;
        for (const QString& section : ini.ReadSections())
            for (const QString& key : ini.ReadSection(section))
                sum += ini.ReadInteger(section, key, 0) + ini.ReadFloat(section, key, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(name).size());
}
BENCHMARK(BM_SettingsFileReadEveryKey)->Unit(benchmark::kMillisecond);

// A value written, a key deleted and a section erased: each edit stores the whole file. The copy
// is put back untimed before each round.
void BM_SettingsFileEdits(benchmark::State& state) {
    const QByteArray bytes = support::ReadFile(DataFile("settings_many_sections.ini"));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("settings.ini"));
    for (auto _ : state) {
        state.PauseTiming();
        if (bytes.isEmpty() || !support::WriteFile(name, bytes)) {
            state.SkipWithError("settings file not found");
            return;
        }
        state.ResumeTiming();
        common::IniFile ini(name);
        ini.WriteString(u"S100", u"Key10", u"changed");
        ini.DeleteKey(u"S0", u"Key0");
        ini.EraseSection(u"S243");
    }
}
BENCHMARK(BM_SettingsFileEdits)->Unit(benchmark::kMillisecond);

// The instrument read, its channel names, and the signals of one dye in every band and in the
// signal matrix.
void BM_InstrumentOfManyLasers(benchmark::State& state) {
    const QString name = DataFile("instrument_many_lasers.ini");
    if (!QFileInfo::exists(name)) {
        state.SkipWithError("instrument file not found");
        return;
    }
    static const common::TPointF ex[] = {{300, 0.2f}, {490, 1}, {560, 0}};
    static const common::TPointF em[] = {{480, 0}, {520, 1}, {700, 0.05f}};
    spectra::TQZSpectrum dye(ex, em, QStringLiteral("FITC"));
    spectra::TQZSpectrum* dyes[] = {&dye};
    for (auto _ : state) {
        const spectra::TDeviceInfo device(name);
        QStringList names;
        benchmark::DoNotOptimize(device.Lasers.ParNameList());
        benchmark::DoNotOptimize(device.Lasers.ValueList(dye));
        benchmark::DoNotOptimize(device.SpectrumMatrix(dyes, names, false));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(name).size());
}
BENCHMARK(BM_InstrumentOfManyLasers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
