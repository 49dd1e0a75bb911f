// The report engine on a synthetic 200-page report shaped like a chamber register: A4 landscape,
// a page header with a logo and frames, chambers as groups starting on a new page, a lots list in
// seven columns across, the items table in two columns down with a wrapped cell, page numbers.
// Figures: pages per second for production (real fonts, measured once per run) and for writing
// the PDF, and the peak memory of the process.
//   build/bench/bench_report
#include "platform/db/client_data_set.h"
#include "platform/report/production.h"
#include "platform/report/renderer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace report;

namespace {

// Ten chambers of 910 items each give 9100 item rows; each chamber is its own group and starts a
// new page, so the page count grows with both constants.
constexpr int kChambers = 10;
constexpr int kItemsPerChamber = 910;

// Peak resident set size of this process so far, in the units getrusage reports (kilobytes on
// Linux); callers divide by 1024 to report megabytes.
long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Three in-memory data sets behind one report: items and lots are details of chambers, filtered
// through chamberSource on ID. The pipelines feed the master report and its two subreports, and r
// is laid out by build() once all rows exist.
struct Register {
    db::ClientDataSet chambers, items, lots;
    db::DataSource chamberSource{&chambers};
    Pipeline pChambers{&chambers}, pItems{&items}, pLots{&lots};
    Report r;

    Register()
    {
        chambers.addFieldDef("ID", db::FieldType::Int32);
        chambers.addFieldDef("DESCRICAO", db::FieldType::WideString, 80);
        chambers.createDataSet();
        for (int c = 1; c <= kChambers; ++c) {
            chambers.append();
            chambers.fieldByName("ID").setValue(db::Variant::fromInt32(c));
            chambers.fieldByName("DESCRICAO").setValue(db::Variant::fromString(QStringLiteral("CÂMARA %1").arg(c)));
            chambers.post();
        }
        items.addFieldDef("ID", db::FieldType::Int32);
        items.addFieldDef("LOTE", db::FieldType::Int32);
        items.addFieldDef("SEQUENCIAL", db::FieldType::Int32);
        items.addFieldDef("BANDA", db::FieldType::WideString, 1);
        items.addFieldDef("NUMERO_DIA", db::FieldType::WideString, 20);
        items.addFieldDef("VALOR_PH", db::FieldType::Double);
        items.addFieldDef("STATUS", db::FieldType::WideString, 100);
        items.createDataSet();
        // Item i of a chamber: LOTE = 100 + i/50 (i=0..49 → 100, i=909 → 118); SEQUENCIAL = i/2 +
        // 1, so items 0 and 1 are sequence 1 with bands A and B; NUMERO_DIA is 105000000 + i in
        // nine digits (i=7 → "105000007"); pH runs 5.40 to 6.09 in steps of 0.01.
        for (int c = 1; c <= kChambers; ++c) {
            for (int i = 0; i < kItemsPerChamber; ++i) {
                items.append();
                items.fieldByName("ID").setValue(db::Variant::fromInt32(c));
                items.fieldByName("LOTE").setValue(db::Variant::fromInt32(100 + i / 50));
                items.fieldByName("SEQUENCIAL").setValue(db::Variant::fromInt32(i / 2 + 1));
                items.fieldByName("BANDA").setValue(db::Variant::fromString(i % 2 ? "B" : "A"));
                items.fieldByName("NUMERO_DIA")
                    .setValue(
                        db::Variant::fromString(QStringLiteral("%1").arg(105000000 + i, 9, 10, QLatin1Char('0'))));
                items.fieldByName("VALOR_PH").setValue(db::Variant::fromDouble(5.4 + (i % 70) / 100.0));
                // Every ninth item gets the long destination list, which is what makes the wrapped
                // "Conforme Para" cell grow taller on those rows.
                items.fieldByName("STATUS").setValue(db::Variant::fromString(
                    i % 9 == 0 ? "UNIÃO EUROPEIA, CHILE, HILTON, CHINA, RÚSSIA, ARÁBIA SAUDITA, EGITO"
                               : "UNIÃO EUROPEIA, CHILE"));
                items.post();
            }
        }
        // The master link shows only the current chamber's items, ordered by ID then SEQUENCIAL.
        items.setIndexFieldNames("ID;SEQUENCIAL");
        items.setMasterSource(&chamberSource);
        items.setMasterFields("ID");
        lots.addFieldDef("ID", db::FieldType::Int32);
        lots.addFieldDef("LOTE", db::FieldType::Int32);
        lots.createDataSet();
        // Twenty lots per chamber, numbered 100 to 119, bound to the chamber the same way as the
        // items.
        for (int c = 1; c <= kChambers; ++c)
            for (int l = 0; l < 20; ++l) {
                lots.append();
                lots.fieldByName("ID").setValue(db::Variant::fromInt32(c));
                lots.fieldByName("LOTE").setValue(db::Variant::fromInt32(100 + l));
                lots.post();
            }
        lots.setIndexFieldNames("ID;LOTE");
        lots.setMasterSource(&chamberSource);
        lots.setMasterFields("ID");
        build();
    }

    void build()
    {
        r.page.orientation = Orientation::Landscape;
        r.pipeline = &pChambers;
        Band& h = r.pageHeader();
        h.height = 47.6;
        // A solid-colour picture built in memory, so the header pays the cost of drawing an image
        // without reading a file.
        QImage logo(450, 164, QImage::Format_RGB32);
        logo.fill(QColor(20, 60, 120));
        h.add<Image>("logo", 0, 1.1, 45, 16.4).picture = logo;
        auto& title = h.add<Label>("title", 100, 11.1, 183.6, 6);
        title.caption = "Registro de pH em Meias Carcaças";
        title.font.size = 14;
        title.font.bold = true;
        title.alignment = HAlign::Right;
        auto& frame = h.add<Shape>("frame", 0, 17.7, 284.3, 29.9);
        frame.filled = false;
        // Six caption/value rows 3.8 apart, from 18.8 to 37.8, all inside the frame that spans
        // 17.7 to 47.6.
        for (int i = 0; i < 6; ++i) {
            auto& l = h.add<Label>(QString(), 0, 18.8 + i * 3.8, 27, 3.5);
            l.caption = "Rótulo:";
            l.font.bold = true;
            l.alignment = HAlign::Right;
            h.add<Label>(QString(), 28, 18.8 + i * 3.8, 150, 3.5).caption = "<Todas>";
        }
        // Grouping on ID breaks at each chamber; newPage starts each one on a fresh page.
        Group& g = r.addGroup("camara", "ID");
        g.newPage = true;
        g.header.height = 21.7;
        auto& gf = g.header.add<Shape>("gframe", 0, 0, 284.3, 21.7);
        gf.filled = false;
        // The outer frame stretches with the header, so it still encloses the lots list when that
        // list grows.
        gf.stretchWithParent = true;
        auto& bar = g.header.add<Shape>("bar", 0.3, 0.3, 244.5, 4.8);
        bar.brushColor = QColor(192, 192, 192);
        auto& desc = g.header.add<DBText>("desc", 17.5, 0.5, 79.4, 4);
        desc.fieldName = "DESCRICAO";
        desc.font.size = 9;
        desc.font.bold = true;
        auto& lotsSub = g.header.add<SubReport>("lots", 231.5, 9.8, 47.9, 4.76);
        Report& ls = lotsSub.report();
        ls.pipeline = &pLots;
        // With seven column lefts filled left to right, a chamber's 20 lots print as rows of 7, 7
        // and 6.
        ls.columnLefts = {3.81, 9.40, 14.99, 20.57, 26.16, 31.75, 37.34};
        ls.columnTraversal = ColumnTraversal::LeftToRight;
        ls.detail().height = 4.76;
        auto& lot = ls.detail().add<DBText>("lot", 0, 0, 5.59, 4);
        lot.fieldName = "LOTE";
        lot.font.size = 7;
        lot.alignment = HAlign::Right;
        lot.blankWhenZero = true;

        r.detail().height = 8;
        // The whole items table sits in one master detail band as a subreport; keepTogether
        // governs how it is split across pages.
        auto& itemsSub = r.detail().add<SubReport>("items", 0, 0, 284.3, 8);
        itemsSub.keepTogether = true;
        Report& is = itemsSub.report();
        is.pipeline = &pItems;
        is.columnLefts = {0, 142.75};
        is.columnHeader().height = 7.1;
        // Nine edges bound eight columns: column c spans xs[c] to xs[c+1], so pH (c=5) runs from
        // 58.2 to 66.4, 8.2 wide, and each value is inset 0.3 on both sides.
        const double xs[] = {0, 6.6, 14.55, 23.0, 38.6, 58.2, 66.4, 122.0, 141.6};
        const char* heads[] = {"Lote", "Seq.", "Banda", "Habilitação", "SISBOV", "pH", "Conforme Para", "Motivo"};
        const char* fields[] = {"LOTE", "SEQUENCIAL", "BANDA", "ID", "NUMERO_DIA", "VALOR_PH", "STATUS", "BANDA"};
        is.detail().height = 3.7;
        for (int c = 0; c < 8; ++c) {
            auto& hf = is.columnHeader().add<Shape>(QString(), xs[c], 0, xs[c + 1] - xs[c], 7.1);
            hf.filled = false;
            auto& hl = is.columnHeader().add<Label>(QString(), xs[c], 3.7, xs[c + 1] - xs[c], 3);
            hl.caption = heads[c];
            hl.font.size = 7;
            hl.font.bold = true;
            hl.alignment = HAlign::Center;
            // The status column is a Region holding a stretching cell border and a word-wrapped
            // text, so a long status makes the border grow with the wrapped lines.
            if (c == 6) {
                auto& region = is.detail().add<Region>("conforme", xs[c], 0, xs[c + 1] - xs[c], 3.2);
                auto& cf = region.add<Shape>("cell", 0, 0, xs[c + 1] - xs[c], 3.2);
                cf.stretchWithParent = true;
                auto& t = region.add<DBText>("status", 0.3, 0.2, xs[c + 1] - xs[c] - 0.6, 3);
                t.fieldName = fields[c];
                t.font.size = 6;
                t.wordWrap = true;
                t.alignment = HAlign::Center;
                continue;
            }
            auto& cell = is.detail().add<Shape>(QString(), xs[c], 0, xs[c + 1] - xs[c], 3.2);
            cell.filled = false;
            auto& v = is.detail().add<DBText>(QString(), xs[c] + 0.3, 0.2, xs[c + 1] - xs[c] - 0.6, 3);
            v.fieldName = fields[c];
            v.font.size = 7;
            // Lote and pH are right-aligned and the rest centred; pH is shown with two decimals.
            v.alignment = c == 0 || c == 5 ? HAlign::Right : HAlign::Center;
            if (c == 5)
                v.displayFormat = "#,0.00;-#,0.00";
        }
        // No summary band, so each chamber's table ends right after its last item.
        is.summary().height = 0;

        Band& f = r.pageFooter();
        f.height = 22.5;
        f.add<Line>("rule", 0, 19.05, 284.3, 0.1);
        f.add<Label>("soft", 0.8, 19.3, 40, 3).caption = "MARQUELO Software";
        auto& pg = f.add<SystemVariable>("page", 240, 19.3, 44, 3);
        // PageNOfM needs the total page count, so the number on every page depends on the whole
        // run.
        pg.variable = SystemVariableKind::PageNOfM;
        pg.alignment = HAlign::Right;
    }
};

// Built on first use and shared by both benchmarks, so filling the data sets and laying out the
// report is never timed.
Register& reg()
{
    static Register r;
    return r;
}

void BM_Production(benchmark::State& state)
{
    Register& g = reg();
    int pages = 0;
    for (auto _ : state) {
        QtTextMeasurer m; // a fresh cache each run: every text is measured again
        auto doc = Production(g.r, m).run();
        pages = doc->pageCount();
        benchmark::DoNotOptimize(doc);
    }
    state.counters["pages"] = pages;
    // kIsRate divides by elapsed time: pages times iterations per second of measured time,
    // wall-clock here because of UseRealTime.
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = peakRssKb() / 1024.0;
}
BENCHMARK(BM_Production)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WritePdf(benchmark::State& state)
{
    Register& g = reg();
    QtTextMeasurer m;
    // Produced once before the loop, so only writing the PDF is timed; every iteration overwrites
    // the same file.
    auto doc = Production(g.r, m).run();
    QTemporaryDir dir;
    const QString file = dir.filePath("bench.pdf");
    for (auto _ : state)
        writePdf(*doc, file);
    state.counters["pages"] = doc->pageCount();
    state.counters["pages_per_s"] =
        benchmark::Counter(double(doc->pageCount()) * state.iterations(), benchmark::Counter::kIsRate);
    // Size of the file left by the last iteration, which is identical each time.
    state.counters["pdf_KB"] = QFileInfo(file).size() / 1024.0;
    const QStringList problems = checkDocument(*doc); // must stay 0
    state.counters["problems"] = problems.size();
    // Only the first five problems are printed, to keep the output short when a layout breaks.
    for (const QString& p : problems.mid(0, 5))
        std::fprintf(stderr, "%s\n", qPrintable(p));
    // R10_BENCH_PNG=dir: the first two pages as pictures, for people to look at
    if (const QString png = qEnvironmentVariable("R10_BENCH_PNG"); !png.isEmpty()) {
        // A copy cut to its first two pages, so rendering the pictures leaves the timed document
        // untouched.
        Document firstPages = *doc;
        firstPages.pages.resize(2);
        writePngs(firstPages, png, "bench-page-", 150);
    }
    state.counters["peak_rss_MB"] = peakRssKb() / 1024.0;
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform when neither a platform nor a display is set, so the
    // benchmark runs headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Measuring text with real fonts needs a QGuiApplication to exist before any benchmark runs.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
