// The pH register's printed form (R10) produced over a day held in memory: chambers of several
// hundred half carcasses each, with the real fonts. Figures: pages per second for production
// and for writing the PDF, so the cost per printed row can be compared across day sizes.
//   build/bench/bench_ph_register_layout
#include "dia_registro.h"

#include "platform/report/renderer.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace layout_test;

using bench::diaDe;

void BM_Producao(benchmark::State& state)
{
    auto d = diaDe(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int paginas = 0;
    for (auto _ : state)
        paginas = d->produzir()->pageCount();
    state.counters["pages"] = paginas;
    state.counters["pages/s"] =
        benchmark::Counter(double(paginas) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rows/s"] = benchmark::Counter(double(state.range(0) * state.range(1)) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Producao)->Args({1, 100})->Args({10, 400})->Args({20, 1000})->Unit(benchmark::kMillisecond);

void BM_Pdf(benchmark::State& state)
{
    auto d = diaDe(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto doc = d->produzir();
    QTemporaryDir dir;
    for (auto _ : state)
        report::writePdf(*doc, dir.filePath(QStringLiteral("Report.pdf")));
    state.counters["pages/s"] =
        benchmark::Counter(double(doc->pageCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pdf)->Args({10, 400})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
