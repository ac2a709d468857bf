// A Select Colors press in the main window, from the button to the painted chart and the filled
// spillover window: the maximin subset over the whole library on the 64-band instrument, the
// signal matrix of the picks, the bar series, the cosine matrix and the repaint.
#include "app/commands/commands.h"
#include "app/dye_table/dye_table_view.h"
#include "app/panels/instrument_panel.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/state/app_state.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/files.h"
#include "support/find_child.h"
#include "support/synthetic_dye.h"
#include "support/temp_home.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

// A made-up spectral instrument: five lasers (355, 405, 488, 561 and 640 nm), each with
// bands / 5 narrow detector bands spread evenly from just above its line to 825 nm.
QByteArray LargeInstrumentIni(int bands) {
    const int lasers[] = {355, 405, 488, 561, 640};
    const int perLaser = bands / 5;
    QByteArray ini = "[Header]\nDeviceName=Made-up 5-laser, " + QByteArray::number(perLaser * 5) +
                     " channels\nShortPass=360\nLongPass=830\nDefaultWidth=4\n";
    for (const int laser : lasers) {
        ini += "\n[" + QByteArray::number(laser) + "]\n";
        const double first = laser + 12, last = 825;
        const double step = (last - first) / (perLaser - 1);
        for (int b = 0; b < perLaser; ++b)
            ini += QByteArray::number(qRound(first + b * step)) + "=" +
                   QByteArray::number(qRound(std::min(step, 10.0))) + "\n";
    }
    return ini;
}

// One window on a private home holding the made-up library and one instrument: the 64-band
// sample instrument, or with bands > 0 the made-up one.
struct Env {
    support::TempHome home;
    std::unique_ptr<app::ModuleLifetime> modules;
    std::unique_ptr<app::MainWindow> window;
    explicit Env(int dyes, int bands = 0) {
        const QString data = home.DataDir();
        QDir().mkpath(data + "Devices");
        if (bands > 0)
            support::WriteFile(data + "Devices/Made-up.ini", LargeInstrumentIni(bands));
        else
            QFile::copy(
                QStringLiteral(LUMORA_SOURCE_DIR_DEFAULT "/data/Devices/Spectral-5L-64ch.ini"),
                data + "Devices/Spectral-5L-64ch.ini");
        support::GaussianDyeLibrary(dyes)->SaveToFile(data + "LumoraDB.stream");
        modules = std::make_unique<app::ModuleLifetime>();
        window = std::make_unique<app::MainWindow>();
        window->resize(1600, 900);
        window->show();
        app::InstrumentPanel& panel = support::Child<lumora::app::InstrumentPanel>(*window);
        panel.Tabs()->setCurrentIndex(0);
        panel.Devs()->setCurrentIndex(1);
        QApplication::processEvents();
    }
    ~Env() {
        window.reset();
        modules.reset();
    }
    // False (and the benchmark skipped) when the sample instrument did not load.
    bool Ready(benchmark::State& state) const {
        if (spectra::InstalledDevices() && spectra::InstalledDevices()->Count() > 0)
            return true;
        state.SkipWithError("the 64-band sample instrument is missing");
        return false;
    }
    // Select Colors for the benchmark's second argument, pressed once.
    void PressSelectColors(benchmark::State& state) {
        support::Child<QSpinBox>(support::Child<lumora::app::InstrumentPanel>(*window), "SetSize")
            .setValue(int(state.range(1)));
        support::Child<lumora::app::CommandSet>(*window)
            .Action(app::Command::SelectColors)
            ->trigger();
        QApplication::processEvents();
    }
};

void BM_SelectColors(benchmark::State& state) {
    Env env(int(state.range(0)));
    if (!env.Ready(state))
        return;
    support::Child<QSpinBox>(*env.window, "SetSize").setValue(int(state.range(1)));
    QAction* press =
        support::Child<lumora::app::CommandSet>(*env.window).Action(app::Command::SelectColors);
    for (auto _ : state) {
        press->trigger();
        QApplication::processEvents(); // paints the chart and the spillover window
    }
}
BENCHMARK(BM_SelectColors)
    ->Args({2000, 10})
    ->Args({2000, 20})
    ->Args({2000, 30})
    ->Unit(benchmark::kMillisecond);

// A press on a large instrument: dyes, bands, picks.
void BM_SelectColorsLarge(benchmark::State& state) {
    Env env(int(state.range(0)), int(state.range(1)));
    if (!env.Ready(state))
        return;
    support::Child<QSpinBox>(*env.window, "SetSize").setValue(int(state.range(2)));
    QAction* press =
        support::Child<lumora::app::CommandSet>(*env.window).Action(app::Command::SelectColors);
    for (auto _ : state) {
        press->trigger();
        QApplication::processEvents();
    }
}
// Listed under the same name as the presses on the sample instrument.
const auto* const kLargePress =
    benchmark::RegisterBenchmark("BM_SelectColors", &BM_SelectColorsLarge) -> Args({5000, 190, 30})
        -> Unit(benchmark::kMillisecond);

// The shares of a press: the maximin subset alone, and the refresh of table, chart and
// spillover window for the picks alone.
void BM_SelectColorsSubsetOnly(benchmark::State& state) {
    Env env(int(state.range(0)));
    if (!env.Ready(state))
        return;
    const spectra::TDeviceInfo& device = (*spectra::InstalledDevices())[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            device.FindSubset(*env.window->State().Library(), int(state.range(1)), false));
}
BENCHMARK(BM_SelectColorsSubsetOnly)->Args({2000, 20})->Unit(benchmark::kMillisecond);

void BM_SelectColorsRefreshOnly(benchmark::State& state) {
    Env env(int(state.range(0)));
    if (!env.Ready(state))
        return;
    env.PressSelectColors(state);
    for (auto _ : state) {
        support::Child<lumora::app::DyeTableView>(*env.window).Fill();
        env.window->State().NotifyCheckedChanged();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SelectColorsRefreshOnly)->Args({2000, 20})->Unit(benchmark::kMillisecond);

// The chart, the spillover window and their painting, without the table.
void BM_SelectColorsPlotOnly(benchmark::State& state) {
    Env env(int(state.range(0)));
    if (!env.Ready(state))
        return;
    env.PressSelectColors(state);
    for (auto _ : state) {
        env.window->State().NotifyCheckedChanged();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SelectColorsPlotOnly)->Args({2000, 20})->Unit(benchmark::kMillisecond);

} // namespace
