// The pH register's printed form (R10) produced over a day held in memory: chambers of several
// hundred half carcasses each, with the real fonts. Figures: pages per second for production
// and for writing the PDF, so the cost per printed row can be compared across day sizes.
//   build/bench/bench_ph_register_layout
#include "tests/reports/ph_register/layout_fixture.h"

#include "platform/report/renderer.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace layout_test;

// A day of `camaras` chambers, one opening each, `meias` half carcasses per opening.
std::unique_ptr<Dia> diaDe(int camaras, int meias)
{
    auto d = std::make_unique<Dia>();
    for (int c = 1; c <= camaras; ++c) {
        const double id = 100.0 + c;
        d->abertura({id, double(c), QStringLiteral("%1 - CÂMARA %1").arg(c), meias / 2.0});
        d->itens(id, c, meias);
        d->lotes[id] = {907, 908, 912};
        d->totais[id] = {{QStringLiteral("UE, CHINA, RUSSIA"), double(meias)}};
        d->legendas[id] = {
            {QStringLiteral("UE"), QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito Maturacao")}};
    }
    d->totalGeral({{QStringLiteral("UE, CHINA, RUSSIA"), double(camaras * meias)}});
    d->legendaGeral(QStringLiteral("UE com Maturação"), QStringLiteral("5,40 a 5,80"));
    d->layout->ppSubReport5->visible = false;
    return d;
}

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
