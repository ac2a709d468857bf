// The manual server: answering a page over a kept-alive loopback connection, the path
// confinement alone, and a fresh request and a stop while clients send their requests a byte
// every 2 s (4, 8 and 30 of them).
#include "app/services/manual_server.h"
#include "support/slow_http_clients.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Members are destroyed in reverse order, so the server is torn down before the temporary
// directory holding its files is removed.
struct Manual {
    Manual() {
        // The guide directory must exist before guide/index.html can be written.
        QDir().mkpath(dir.path() + "/guide");
        for (const char* name : {"/index.html", "/guide/index.html"}) {
            QFile f(dir.path() + name);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(20000, 'x'));
        }
        // Started only after both 20,000-byte pages are written, so the first request finds them.
        server.Start(dir.path());
    }
    QTemporaryDir dir;
    lumora::app::TManualServer server;
};

void BM_ServePage(benchmark::State& state) {
    Manual manual;
    httplib::Client client("127.0.0.1", manual.server.Port());
    // Keep-alive reuses one connection, so each iteration times the answer rather than a new
    // connect; no-delay keeps small requests from waiting to be batched.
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
// Real time is used because the answer is produced by the server, not by the benchmark thread
// whose CPU time would otherwise be counted.
BENCHMARK(BM_ServePage)->UseRealTime();

void BM_ResolvePath(benchmark::State& state) {
    Manual manual;
    for (auto _ : state)
        benchmark::DoNotOptimize(manual.server.ResolvePath("/guide/../guide/index.html?x=1"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolvePath);

using Clock = std::chrono::steady_clock;
constexpr auto kSlowByte = std::chrono::milliseconds(2000);

// Lets the slow clients' first bytes reach the server before the clock starts.
void SettleSlowClients() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void BM_FreshGetBesideSlowClients(benchmark::State& state) {
    Manual manual;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration opens its own slow clients (4, 8 or 30 from the argument); they close
        // when the body ends.
        const SlowHttpClients slow(manual.server.Port(), int(state.range(0)), kSlowByte);
        SettleSlowClients();
        // With the automatic timer paused, only the span from here to the response is recorded,
        // via SetIterationTime.
        const auto start = Clock::now();
        httplib::Client client("127.0.0.1", manual.server.Port());
        client.set_read_timeout(300);
        const auto res = client.Get("/guide/");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!res || res->status != 200)
            state.SkipWithError("request failed");
        state.ResumeTiming();
    }
}
// Few iterations, since every one waits at least 300 ms to settle.
BENCHMARK(BM_FreshGetBesideSlowClients)
    ->Arg(4)
    ->Arg(8)
    ->Arg(30)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StopBesideSlowClients(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh server per iteration, because Stop ends it; the pointer lets it be destroyed
        // inside the iteration.
        auto manual = std::make_unique<Manual>();
        const SlowHttpClients slow(manual->server.Port(), int(state.range(0)), kSlowByte);
        SettleSlowClients();
        const auto start = Clock::now();
        manual->server.Stop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Destroyed while the timer is still paused, so removing the files is not measured.
        manual.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StopBesideSlowClients)
    ->Arg(4)
    ->Arg(8)
    ->Arg(30)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
