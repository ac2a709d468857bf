// Select Colors on an instrument: the signal matrix of a 2,000-dye library over the 64 bands of
// the sample spectral instrument, and the whole answer (matrix plus maximin selection) for N dyes.
#include "dyelib/dye_curves.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace lumora;
using namespace lumora::spectra;

namespace {

// The sample library's curve generator with made-up peaks.
std::unique_ptr<TLumoraList> SyntheticLibrary(int count) {
    // Fills the new list through the shared synthetic curve generator with count dyes; here always
    // 2,000, from the fixture below.
    auto library = std::make_unique<TLumoraList>();
    dyelib::FillSyntheticLibrary(*library, count);
    return library;
}

std::unique_ptr<TDeviceInfo> SpectralInstrument() {
    // Resolves the instrument file from this source file's own directory, so the run does not
    // depend on the working directory.
    const QDir source = QFileInfo(QStringLiteral(__FILE__)).dir();
    return std::make_unique<TDeviceInfo>(source.filePath("../data/Devices/Spectral-5L-64ch.ini"));
}

struct Fixture {
    std::unique_ptr<TLumoraList> library = SyntheticLibrary(2000);
    std::unique_ptr<TDeviceInfo> device = SpectralInstrument();
};

// The function-local static is built once, on the first call, and both matrix benchmarks share it,
// so loading the library and the instrument is never timed.
const Fixture& Shared() {
    static const Fixture fixture;
    return fixture;
}

void BM_SpectrumMatrix(benchmark::State& state) {
    const Fixture& f = Shared();
    // Guards against an instrument file that did not load; any band count but 64 skips the run
    // instead of timing the wrong device.
    if (f.device->BandCount() != 64) {
        state.SkipWithError("sample instrument not found");
        return;
    }
    // Copies the library's dye pointers into the vector that SpectrumMatrix takes, outside the
    // loop, so the copy is not timed.
    const std::vector<TQZSpectrum*> dyes(f.library->begin(), f.library->end());
    for (auto _ : state) {
        // Declared inside the loop so each call starts with an empty name list.
        QStringList names;
        benchmark::DoNotOptimize(f.device->SpectrumMatrix(dyes, names, false));
    }
}
BENCHMARK(BM_SpectrumMatrix)->Unit(benchmark::kMillisecond);

void BM_FindSubset(benchmark::State& state) {
    const Fixture& f = Shared();
    if (f.device->BandCount() != 64) {
        state.SkipWithError("sample instrument not found");
        return;
    }
    // N comes from the registered arguments (10, 20 or 40) and is the number of dyes FindSubset is
    // asked to choose.
    const int n = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.device->FindSubset(*f.library, n, false));
}
BENCHMARK(BM_FindSubset)->ArgName("N")->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace

// An instrument file of 32,000 band keys in four laser sections, read as at start-up.
void BM_ReadLargeInstrumentFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString name = dir.filePath("Large.ini");
    {
        // Scoped so the QFile closes and flushes before the loop reads the file; the temporary
        // directory lives until the benchmark returns.
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        QByteArray text = "[Header]\nDeviceName=Large\nVersion=2\nDefaultWidth=10\n";
        for (int laser = 0; laser < 4; ++laser) {
            // Sections are named Laser 355, 455, 555 and 655; for example laser 1, k = 405 writes
            // the line B1_405=405,20, since the first value is 400 + k % 400.
            text += "[Laser " + QByteArray::number(355 + 100 * laser) + "]\n";
            for (int k = 0; k < 8000; ++k)
                text += "B" + QByteArray::number(laser) + "_" + QByteArray::number(k) + "=" +
                        QByteArray::number(400 + k % 400) + ",20\n";
        }
        file.write(text);
    }
    for (auto _ : state) {
        // Constructing the device inside the loop makes each iteration time a full read of all
        // 32,000 keys.
        spectra::TDeviceInfo device(name);
        benchmark::DoNotOptimize(device.BandCount());
    }
}
BENCHMARK(BM_ReadLargeInstrumentFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
