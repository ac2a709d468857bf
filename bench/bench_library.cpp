// The dye library's hot paths on a 2,000-dye synthetic library: load and save, name search,
// sorting, summed spectra and the curve lookup behind every signal matrix. Loading and saving
// libraries of 500 to 5,000 dyes stand beside reading and safely writing the same bytes, the
// floor they are measured against.
#include "dyelib/dye_curves.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_name_search.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// A library file of n synthetic dyes, written once per size.
struct SizedFile {
    QTemporaryDir dir;
    QString file;
    qint64 bytes = 0;
    std::unique_ptr<spectra::TLumoraList> library = std::make_unique<spectra::TLumoraList>();
};

SizedFile& FileOf(int n) {
    static std::map<int, std::unique_ptr<SizedFile>> files;
    auto& slot = files[n];
    if (!slot) {
        slot = std::make_unique<SizedFile>();
        dyelib::FillSyntheticLibrary(*slot->library, n);
        slot->file = slot->dir.filePath(QStringLiteral("Synthetic%1.stream").arg(n));
        slot->library->SaveToFile(slot->file);
        slot->bytes = QFile(slot->file).size();
    }
    return *slot;
}

// The floor of a load: the file's bytes read whole into memory.
void BM_RawRead(benchmark::State& state) {
    SizedFile& f = FileOf(int(state.range(0)));
    for (auto _ : state) {
        QFile file(f.file);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        QByteArray bytes(file.size(), Qt::Uninitialized);
        benchmark::DoNotOptimize(file.read(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_RawRead)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    SizedFile& f = FileOf(int(state.range(0)));
    for (auto _ : state) {
        auto list = std::make_unique<spectra::TLumoraList>();
        list->LoadFromFile(f.file);
        benchmark::DoNotOptimize(list->Count());
        // Freeing the dyes is not part of a load (the raw read frees one buffer).
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_Load)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// What a loaded library holds on the heap, against the bytes of its file (the aim: at most 2).
void BM_LoadHeld(benchmark::State& state) {
    SizedFile& f = FileOf(int(state.range(0)));
    double held = 0;
    for (auto _ : state) {
#if defined(__GLIBC__)
        const struct mallinfo2 before = mallinfo2();
#endif
        auto list = std::make_unique<spectra::TLumoraList>();
        list->LoadFromFile(f.file);
        benchmark::DoNotOptimize(list->Count());
#if defined(__GLIBC__)
        const struct mallinfo2 after = mallinfo2();
        held = double(after.uordblks + after.hblkhd) - double(before.uordblks + before.hblkhd);
#endif
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["held_per_file_byte"] = held / double(f.bytes);
}
BENCHMARK(BM_LoadHeld)->Arg(5000)->Unit(benchmark::kMillisecond);

// The floor of a save: the file's bytes written through the same safe-write class.
void BM_RawSafeWrite(benchmark::State& state) {
    SizedFile& f = FileOf(int(state.range(0)));
    QFile in(f.file);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const QString out = f.dir.filePath(QStringLiteral("Raw.stream"));
    for (auto _ : state) {
        QSaveFile file(out);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        if (!file.commit())
            state.SkipWithError("cannot write");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_RawSafeWrite)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    SizedFile& f = FileOf(int(state.range(0)));
    const QString out = f.dir.filePath(QStringLiteral("Saved.stream"));
    for (auto _ : state)
        f.library->SaveToFile(out);
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_Save)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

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

// A library that loads cleanly but has a stray wavelength far outside any optical range and a
// curve of 1,000 points out of wavelength order.
void BM_TotalSpectrumStrayAndUnsorted(benchmark::State& state) {
    spectra::TLumoraList list;
    list.Add(std::make_unique<spectra::TQZSpectrum>(
        std::vector<spectra::TPointF>{{400, 1}, {3.3e7f, 1}}, std::vector<spectra::TPointF>{},
        QStringLiteral("Stray")));
    std::vector<spectra::TPointF> unsorted;
    for (int i = 0; i < 1000; ++i)
        unsorted.push_back({float((i * 7919) % 1000) + 300.0f, float(i % 10) / 10});
    list.Add(std::make_unique<spectra::TQZSpectrum>(unsorted, unsorted, QStringLiteral("U")));
    for (auto _ : state)
        benchmark::DoNotOptimize(list.TotalSpectrumEx());
}
BENCHMARK(BM_TotalSpectrumStrayAndUnsorted)->Unit(benchmark::kMillisecond);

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
            FindMatchCompactedIndex(Library(), QStringLiteral("synthetic-1999")));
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
