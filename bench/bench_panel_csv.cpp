// Importing a panel file of 150,000 short rows of which one is long (240 fields): the grid takes
// as many columns as the longest row, and its memory should still follow the file's size. The
// counter "peak_MB" is the process's peak resident memory after the run.
#include "app/staining_panel/panel_model.h"
#include "common/gui/string_grid_csv.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace lumora;

namespace {

void BM_ImportTallPanelWithOneWideRow(benchmark::State& state) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("tall.csv"));
    {
        QByteArray text = "Panel\r\nInstrument\r\n";
        text += QByteArray(239, ',') + "x\r\n";
        for (int r = 0; r < 150000; ++r)
            text += "a" + QByteArray::number(r % 10) + "\r\n";
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("cannot write the panel file");
            return;
        }
    }
    for (auto _ : state) {
        app::TPanelModel grid(20);
        QString title, instrument;
        common::LoadGridFromCsv(grid, name, title, instrument);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ImportTallPanelWithOneWideRow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
