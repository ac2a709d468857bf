// The manual server: answering a page over a kept-alive loopback connection, and the path
// confinement alone.
#include "app/services/manual_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>

namespace {

struct Manual {
    Manual() {
        QDir().mkpath(dir.path() + "/guide");
        for (const char* name : {"/index.html", "/guide/index.html"}) {
            QFile f(dir.path() + name);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(20000, 'x'));
        }
        server.Start(dir.path());
    }
    QTemporaryDir dir;
    lumora::app::TManualServer server;
};

void BM_ServePage(benchmark::State& state) {
    Manual manual;
    httplib::Client client("127.0.0.1", manual.server.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        auto res = client.Get("/guide/");
        if (!res || res->status != 200)
            state.SkipWithError("request failed");
        benchmark::DoNotOptimize(res);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServePage)->UseRealTime();

void BM_ResolvePath(benchmark::State& state) {
    Manual manual;
    for (auto _ : state)
        benchmark::DoNotOptimize(manual.server.ResolvePath("/guide/../guide/index.html?x=1"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolvePath);

} // namespace

BENCHMARK_MAIN();
