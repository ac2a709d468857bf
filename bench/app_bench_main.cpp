// The main of the benchmark programs that need a Qt application object: a QApplication drawing
// off screen unless a platform is chosen (built with LUMORA_BENCH_WIDGETS), else a
// QCoreApplication. A program that keeps widgets across benchmarks deletes them in a
// qAddPostRoutine, which runs while the application object still stands.
#include <benchmark/benchmark.h>

#ifdef LUMORA_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef LUMORA_BENCH_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
