// The preview window over a big pH register (about 500 pages, held in memory, real fonts):
// time from showing the window to its first page painted (production of that page included),
// beside the same for a short register (6 pages); time of one page change and of one zoom change
// painted, and the peak memory of the process.
//   build/bench/bench_preview
#include "dia_registro.h"

#include "forms/U_Preview7.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using namespace layout_test;

// A day of `camaras` chambers, bound to its report as a run binds it.
std::unique_ptr<Dia> diaDe(int camaras, int meias)
{
    auto d = bench::diaDe(camaras, meias);
    d->produzir(); // links the detail to the master as a run does
    return d;
}

Dia& registro500()
{
    static std::unique_ptr<Dia> d = diaDe(25, 1000);
    return *d;
}

Dia& registro6()
{
    static std::unique_ptr<Dia> d = diaDe(1, 210);
    return *d;
}

double picoMemoriaMb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0;
}

// Shows the preview as Execute does and waits until the report is produced.
void mostra(TCF_Preview7& p, report::Report& r)
{
    p.ppViewer1->setReport(&r);
    p.resize(1280, 900);
    p.show();
    while (!p.Executed())
        QApplication::processEvents();
    p.ppViewer1->viewport()->repaint();
}

// From showing the window to its first page painted; the window is then closed, which stops
// the production of the rest.
void primeiraPagina(benchmark::State& state, Dia& d)
{
    int paginas = 0;
    for (auto _ : state) {
        TCF_Preview7 p;
        p.ppViewer1->setReport(&d.layout->ppRelatorio);
        p.resize(1280, 900);
        QElapsedTimer relogio;
        double segundos = -1;
        QObject::connect(p.ppViewer1, &report::PageViewer::pageChanged, &p, [&](int) {
            if (segundos >= 0)
                return;
            p.ppViewer1->viewport()->repaint();
            segundos = relogio.nsecsElapsed() / 1e9;
            p.close();
        });
        relogio.start();
        p.show();
        while (segundos < 0)
            QApplication::processEvents();
        while (p.ppViewer1->busy() || p.isVisible())
            QApplication::processEvents();
        state.SetIterationTime(segundos);
    }
    {
        TCF_Preview7 p;
        mostra(p, d.layout->ppRelatorio);
        paginas = p.ppViewer1->pageCount();
    }
    state.counters["pages"] = paginas;
    state.counters["peak_MB"] = picoMemoriaMb();
}

void BM_PrimeiraPagina(benchmark::State& state) { primeiraPagina(state, registro500()); }
BENCHMARK(BM_PrimeiraPagina)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_PrimeiraPaginaCurta(benchmark::State& state) { primeiraPagina(state, registro6()); }
BENCHMARK(BM_PrimeiraPaginaCurta)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The whole register produced in the preview, page 1 on screen at the end.
void BM_TodasAsPaginas(benchmark::State& state)
{
    Dia& d = registro500();
    int paginas = 0;
    for (auto _ : state) {
        TCF_Preview7 p;
        mostra(p, d.layout->ppRelatorio);
        paginas = p.ppViewer1->pageCount();
    }
    state.counters["pages"] = paginas;
    state.counters["peak_MB"] = picoMemoriaMb();
}
BENCHMARK(BM_TodasAsPaginas)->Unit(benchmark::kMillisecond)->Iterations(3);

// One page change painted: the pages visited jump across the register.
void BM_TrocaDePagina(benchmark::State& state)
{
    Dia& d = registro500();
    TCF_Preview7 p;
    mostra(p, d.layout->ppRelatorio);
    report::PageViewer* v = p.ppViewer1;
    const int paginas = v->pageCount();
    int pagina = 1;
    for (auto _ : state) {
        pagina = (pagina + 137) % paginas + 1;
        v->gotoPage(pagina);
        v->viewport()->repaint();
    }
    state.counters["pages"] = paginas;
    state.counters["peak_MB"] = picoMemoriaMb();
}
BENCHMARK(BM_TrocaDePagina)->Unit(benchmark::kMillisecond);

// One zoom change painted, through the zoom list, cycling over its items.
void BM_TrocaDeZoom(benchmark::State& state)
{
    Dia& d = registro500();
    TCF_Preview7 p;
    mostra(p, d.layout->ppRelatorio);
    p.ppViewer1->gotoPage(250);
    int item = 0;
    for (auto _ : state) {
        item = (item + 1) % p.AdrockComboBox1->count();
        p.AdrockComboBox1->setCurrentIndex(item);
        p.ppViewer1->viewport()->repaint();
    }
    state.counters["peak_MB"] = picoMemoriaMb();
}
BENCHMARK(BM_TrocaDeZoom)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
