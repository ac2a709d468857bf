// The dye table component's hot paths on a large library: the whole fill, one cursor move and one
// keystroke in the find box, a header click that sorts, and a cursor move while the table is
// sorted by the excitation at the cursor.
#include "app/dye_table/dye_table_view.h"
#include "spectra/dyes/dye_library.h"
#include "support/synthetic_dye.h"
#include "support/temp_home.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace lumora;

namespace {

// The table component alone: no main window, no module start-up.
struct Env {
    support::TempHome home;
    std::unique_ptr<spectra::TLumoraList> library =
        support::GaussianDyeLibrary(5000, /*withSynonyms=*/true);
    std::unique_ptr<app::DyeTableView> table;
    Env() {
        table = std::make_unique<app::DyeTableView>();
        table->resize(750, 900);
        table->SetLibrary(library.get());
        table->show();
    }
};

// Kept across the benchmarks; it goes while the application object still stands, as widgets
// must.
Env& Shared() {
    static std::unique_ptr<Env> env;
    if (!env) {
        env = std::make_unique<Env>();
        qAddPostRoutine([] { env.reset(); });
    }
    return *env;
}

void BM_FillDyeTable(benchmark::State& state) {
    app::DyeTableView& t = *Shared().table;
    for (auto _ : state) {
        t.Fill();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FillDyeTable)->Unit(benchmark::kMillisecond);

// The cursor one nanometre on (back to 400 after 700), as a drag moves it: the "Ex %" values
// anew and the table repainted.
void MoveCursor(Env& env, float& wl) {
    wl = wl >= 700 ? 400 : wl + 1;
    env.library->SetExValue(wl);
    env.table->RefreshExColumn(wl);
    QApplication::processEvents();
}

void BM_RefreshExColumn(benchmark::State& state) {
    Env& env = Shared();
    float wl = 400;
    for (auto _ : state)
        MoveCursor(env, wl);
}
BENCHMARK(BM_RefreshExColumn)->Unit(benchmark::kMillisecond);

void BM_FindSuggestions(benchmark::State& state) {
    app::DyeTableView& t = *Shared().table;
    const QStringList keys = {"d", "dy", "dye 4", "fluor 5", "df12"};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.FindSuggestions(keys[i++ % keys.size()]));
    }
}
BENCHMARK(BM_FindSuggestions)->Unit(benchmark::kMicrosecond);

// A header click on another sortable column each time, painted.
void BM_SortByColumn(benchmark::State& state) {
    Env& env = Shared();
    const int columns[] = {app::DyeTableModel::kEmPeakColumn, app::DyeTableModel::kExRangeColumn,
                           app::DyeTableModel::kExPeakColumn, app::DyeTableModel::kEmRangeColumn,
                           app::DyeTableModel::kDyeColumn};
    int i = 0;
    for (auto _ : state) {
        env.table->HeaderClick(columns[i++ % 5]);
        QApplication::processEvents();
    }
    env.table->HeaderClick(app::DyeTableModel::kDyeColumn);
}
BENCHMARK(BM_SortByColumn)->Arg(5000)->Unit(benchmark::kMillisecond);

// What the main window does when the cursor moves 1 nm while the table is sorted by the
// excitation at the cursor: new values, then the column (re-sorted), painted.
void BM_CursorMoveSortedByEx(benchmark::State& state) {
    Env& env = Shared();
    if (env.table->Model().SortColumn() != app::DyeTableModel::kExAtCursorColumn)
        env.table->HeaderClick(app::DyeTableModel::kExAtCursorColumn);
    QApplication::processEvents();
    float wl = 400;
    for (auto _ : state)
        MoveCursor(env, wl);
    env.table->HeaderClick(app::DyeTableModel::kDyeColumn);
}
BENCHMARK(BM_CursorMoveSortedByEx)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
