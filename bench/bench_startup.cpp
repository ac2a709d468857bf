// Start-up at real library sizes: the program's module objects made, the main window created and
// shown offscreen, then everything freed again, with no library file (0), the sample library
// (161) and a made-up library of 5,000 dyes as the default library file.
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/state/app_state.h"
#include "common/gui/ui_services.h"
#include "dyelib/dye_curves.h"
#include "spectra/dyes/dye_library.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

constexpr int kSampleDyes = 161;

// The sample library from the data folder's dye table, or made-up dyes of the same number.
void FillLibrary(spectra::TLumoraList& library, int n) {
    const QString table = QStringLiteral(LUMORA_SOURCE_DIR "/data/sources/dyes.csv");
    if (n == kSampleDyes && QFileInfo::exists(table)) {
        for (const auto& facts : dyelib::ReadDyeTable(table))
            library.Add(dyelib::MakeDye(facts));
        return;
    }
    dyelib::FillSyntheticLibrary(library, n);
}

void BM_Startup(benchmark::State& state) {
    const int n = int(state.range(0));
    support::TempHome home;
    const QString dataDir = home.DataDir();
    QDir().mkpath(dataDir);
    if (n > 0) {
        spectra::TLumoraList library;
        FillLibrary(library, n);
        library.SaveToFile(dataDir + QStringLiteral("LumoraDB.stream"));
        state.counters["dyes"] = library.Count();
    }
    // A message box must not wait for a click.
    auto previous = common::SetUiServices(std::make_unique<common::RecordingUiServices>());
    for (auto _ : state) {
        auto modules = std::make_unique<app::ModuleLifetime>();
        auto window = std::make_unique<app::MainWindow>();
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->State().Library());
        // Closing down is not part of a start.
        state.PauseTiming();
        window.reset();
        modules.reset();
        state.ResumeTiming();
    }
    common::SetUiServices(std::move(previous));
}
BENCHMARK(BM_Startup)->Arg(0)->Arg(kSampleDyes)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
