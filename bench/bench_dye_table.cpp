// The dye table's hot paths on a large library: the whole fill, one cursor move and one keystroke
// in the find box.
#include "app/main_window.h"
#include "app/module_startup.h"
#include "spectra/dyes/dye_library.h"
#include "support/synthetic_dye.h"
#include "support/temp_home.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

std::unique_ptr<spectra::TLumoraList> MakeLibrary(int n) {
    auto list = std::make_unique<spectra::TLumoraList>();
    for (int i = 0; i < n; ++i) {
        const float exPeak = 350.0f + float((i * 37) % 400);
        const float emPeak = exPeak + 15.0f + float((i * 13) % 120);
        const auto ex = support::GaussianBand(exPeak - 80, exPeak + 40, exPeak, 18);
        const auto em = support::GaussianBand(emPeak - 30, emPeak + 100, emPeak, 25);
        auto dye = std::make_unique<spectra::TQZSpectrum>(
            ex, em, QStringLiteral("Dye %1 Fluor %2").arg(i).arg(int(emPeak)));
        dye->AddSynonym(QStringLiteral("DF%1").arg(i));
        dye->CompactSynonyms();
        list->Add(std::move(dye));
    }
    return list;
}

struct Env {
    support::TempHome home;
    std::unique_ptr<app::ModuleLifetime> modules;
    std::unique_ptr<app::MainWindow> window;
    Env() {
        modules = std::make_unique<app::ModuleLifetime>();
        window = std::make_unique<app::MainWindow>();
        window->SetLibrary(MakeLibrary(5000));
        window->show();
    }
};

Env& Shared() {
    static Env env;
    return env;
}

void BM_FillDyeTable(benchmark::State& state) {
    app::MainWindow& w = *Shared().window;
    for (auto _ : state) {
        w.FillDyeTable();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FillDyeTable)->Unit(benchmark::kMillisecond);

void BM_RefreshExColumn(benchmark::State& state) {
    app::MainWindow& w = *Shared().window;
    float wl = 400;
    for (auto _ : state) {
        wl = wl >= 700 ? 400 : wl + 1;
        w.SetCursorWL(wl);
        w.RefreshExColumn();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshExColumn)->Unit(benchmark::kMillisecond);

void BM_FindSuggestions(benchmark::State& state) {
    app::MainWindow& w = *Shared().window;
    const QStringList keys = {"d", "dy", "dye 4", "fluor 5", "df12"};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.FindSuggestions(keys[i++ % keys.size()]));
    }
}
BENCHMARK(BM_FindSuggestions)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Shared().window.reset();
    Shared().modules.reset();
    benchmark::Shutdown();
    return 0;
}
