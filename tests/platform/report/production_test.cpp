// Production on synthetic reports, checked on the page model. Text is measured with the fixed
// metric (8 pt: 1.41 mm a character, 3.39 mm a line), so the numbers below are exact.

#include "report_fixture.h"

#include "platform/db/date_time.h"
#include "platform/report/format.h"
#include "platform/report/production.h"

#include <QFile>

#include <cmath>

using namespace report;
using namespace report_test;

namespace {

constexpr double kTop = 10, kHeader = 20, kFooter = 10;
// A4 portrait, margins 10 mm: body from y 30 to y 277 (247 mm).
constexpr double kBodyTop = kTop + kHeader;
constexpr double kBodyBottom = 297 - 10 - kFooter;

void pageFrame(Report& r)
{
    r.page.marginLeft = r.page.marginRight = r.page.marginTop = r.page.marginBottom = 10;
    r.pageHeader().height = kHeader;
    r.pageHeader().add<Label>("title", 0, 0, 100, 5).caption = "HEADER";
    r.pageFooter().height = kFooter;
    auto& pn = r.pageFooter().add<SystemVariable>("pageNo", 150, 2, 40, 4);
    pn.variable = SystemVariableKind::PageNOfM;
    pn.alignment = HAlign::Right;
}

// A table sub-report: heading "Lote" (7 mm) and rows of 5 mm showing N.
SubReport& tableSub(Band& band, Pipeline& pipe, double top = 0)
{
    auto& sub = band.add<SubReport>("table", 0, top, 190, 12);
    Report& t = sub.report();
    t.pipeline = &pipe;
    t.columnHeader().height = 7;
    t.columnHeader().add<Label>("head", 0, 2, 20, 4).caption = "Lote";
    t.detail().height = 5;
    t.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
    return sub;
}

std::shared_ptr<Document> produce(Report& r)
{
    FixedMetricMeasurer m;
    ProductionOptions o;
    o.printDateTime = 46006.5; // 15/12/2025 12:00
    auto doc = Production(r, m, o).run();
    expectSound(*doc);
    return doc;
}

double yOf(const Document& doc, const QString& text)
{
    auto p = find(doc, text);
    return p ? p->rect.top() : -1;
}

double xOf(const Document& doc, const QString& text)
{
    auto p = find(doc, text);
    return p ? p->rect.left() : -1;
}

} // namespace

// A table longer than a page breaks between rows and repeats its heading on every page, both
// as a sub-report and as the main report's own detail with a column heading.
TEST(Production, LongTableBreaksAtRowsAndRepeatsHeading)
{
    for (bool asSubReport : {true, false}) {
        SCOPED_TRACE(asSubReport ? "sub-report" : "main report");
        auto ds = numbers(100);
        Pipeline pipe(ds.get());
        Report r;
        pageFrame(r);
        if (asSubReport) {
            tableSub(r.detail(), pipe);
        } else {
            r.pipeline = &pipe;
            r.columnHeader().height = 7;
            r.columnHeader().add<Label>("head", 0, 2, 20, 4).caption = "Lote";
            r.detail().height = 5;
            r.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
        }
        auto doc = produce(r);
        // 247 mm of body: the heading and 48 rows a page
        ASSERT_EQ(doc->pageCount(), 3);
        for (const Page& pg : doc->pages) {
            auto heads = texts(pg, "Lote");
            ASSERT_EQ(heads.size(), 1u) << "page " << pg.number;
            EXPECT_NEAR(heads[0]->rect.top(), kBodyTop + 2, 0.01);
        }
        for (int i = 1; i <= 100; ++i)
            ASSERT_EQ(countText(*doc, QString::number(i)), 1) << i;
        EXPECT_EQ(pageOf(*doc, "48"), 1);
        EXPECT_EQ(pageOf(*doc, "49"), 2);
        EXPECT_NEAR(yOf(*doc, "49"), kBodyTop + 7, 0.01);
        EXPECT_NEAR(yOf(*doc, "48"), kBodyTop + 7 + 47 * 5, 0.01);
        EXPECT_LE(yOf(*doc, "48") + 5, kBodyBottom + 0.01);
    }
}

// A table with a title (a legend: caption and heading row) that breaks across pages: with
// reprintTitle the title prints again above the rows on the next page; and a title never stays
// alone at the foot of a page, it goes with its first row.
TEST(Production, TableTitleRepeatedWhereItsRowsContinue)
{
    struct Case {
        bool reprint;
        double before; // room taken above the table on page 1
        int titlesOnPage1;
    };
    for (Case c : {Case{true, 20, 1}, Case{false, 20, 1}, Case{true, 247 - 12, 0}}) {
        SCOPED_TRACE(testing::Message() << "reprint " << c.reprint << ", " << c.before << " mm before");
        auto ds = numbers(60);
        Pipeline pipe(ds.get());
        Report r;
        pageFrame(r);
        r.detail().height = c.before + 1;
        r.detail().add<Label>("before", 0, 0, 40, 4).caption = "before";
        auto& sub = r.detail().add<SubReport>("legend", 0, c.before, 100, 1);
        sub.reprintTitle = c.reprint;
        Report& t = sub.report();
        t.pipeline = &pipe;
        int titlePrints = 0;
        t.title().height = 10;
        t.title().beforePrint = [&](Band&) { ++titlePrints; };
        t.title().add<Label>("caption", 0, 1, 40, 4).caption = "Legenda";
        t.title().add<Label>("heading", 0, 6, 40, 4).caption = QStringLiteral("Descrição");
        t.detail().height = 5;
        t.detail().add<DBText>("t", 0, 0, 40, 4).fieldName = "T";
        auto doc = produce(r);
        ASSERT_GE(doc->pageCount(), 2);
        EXPECT_EQ(titlePrints, 1); // its event runs once, before the first row
        EXPECT_EQ(static_cast<int>(texts(doc->pages[0], "Legenda").size()), c.titlesOnPage1);
        for (int i = 1; i <= 60; ++i)
            ASSERT_EQ(countText(*doc, QStringLiteral("row %1").arg(i)), 1) << i;
        for (const Page& pg : doc->pages) {
            // the first row on each page, and whether the title stands right above it
            const Primitive* first = nullptr;
            for (const auto& p : pg.primitives)
                if (p.kind == PrimitiveKind::Text && p.text.startsWith("row ") &&
                    (!first || p.rect.top() < first->rect.top()))
                    first = &p;
            if (!first)
                continue;
            const auto caption = texts(pg, "Legenda");
            const auto heading = texts(pg, QStringLiteral("Descrição"));
            if (pg.number == 1 || c.reprint) {
                ASSERT_EQ(caption.size(), 1u) << "page " << pg.number;
                ASSERT_EQ(heading.size(), 1u) << "page " << pg.number;
                EXPECT_NEAR(first->rect.top() - caption[0]->rect.top(), 9, 0.01) << "page " << pg.number;
                if (pg.number > 1) {
                    EXPECT_NEAR(caption[0]->rect.top(), kBodyTop + 1, 0.01);
                }
            } else {
                EXPECT_TRUE(caption.empty()) << "page " << pg.number;
                EXPECT_NEAR(first->rect.top(), kBodyTop, 0.01) << "page " << pg.number;
            }
        }
        if (c.titlesOnPage1 == 0) {
            // 12 mm left on page 1: the 10 mm title would fit but not with a row
            EXPECT_EQ(pageOf(*doc, "before"), 1);
            EXPECT_EQ(pageOf(*doc, "Legenda"), 2);
        }
    }
}

// Keep-together: a block that fits a fresh page moves there whole; a block longer than any page
// starts where it is and breaks between rows (no blank page, no endless loop).
TEST(Production, KeepTogetherMovesBlockOrBreaksLongOne)
{
    struct Case {
        int rowsOfSecond;
        int expectedFirstPage;
    };
    for (Case c : {Case{12, 2}, Case{100, 1}}) {
        SCOPED_TRACE(c.rowsOfSecond);
        auto first = numbers(40);
        std::vector<std::vector<db::Variant>> rows;
        for (int i = 1; i <= c.rowsOfSecond; ++i)
            rows.push_back({db::Variant::fromString(QStringLiteral("B%1").arg(i))});
        auto second = table({{"N", db::FieldType::WideString}}, rows);
        Pipeline p1(first.get()), p2(second.get());
        Report r;
        pageFrame(r);
        tableSub(r.detail(), p1, 0);
        SubReport& b = tableSub(r.detail(), p2, 13);
        b.keepTogether = true;
        auto doc = produce(r);
        // the first table takes 7 + 200 mm; 40 mm are left
        EXPECT_EQ(pageOf(*doc, "B1"), c.expectedFirstPage);
        EXPECT_EQ(pageOf(*doc, QStringLiteral("B%1").arg(c.rowsOfSecond)), doc->pageCount());
        for (int i = 1; i <= c.rowsOfSecond; ++i)
            ASSERT_EQ(countText(*doc, QStringLiteral("B%1").arg(i)), 1);
        if (c.expectedFirstPage == 2) {
            EXPECT_EQ(doc->pageCount(), 2);
            EXPECT_NEAR(yOf(*doc, "B1"), kBodyTop + 7, 0.01);
        } else {
            EXPECT_NEAR(yOf(*doc, "B1"), kBodyTop + 207 + 1 + 7, 0.01); // 1 mm designed gap
        }
    }
}

// Two columns filled top to bottom, then the second column, then the next page; the heading at
// the top of each column.
TEST(Production, TwoColumnsDownThenAcross)
{
    auto ds = numbers(120);
    Pipeline pipe(ds.get());
    Report r;
    pageFrame(r);
    SubReport& sub = tableSub(r.detail(), pipe);
    sub.report().columnLefts = {0, 95};
    auto doc = produce(r);
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(texts(doc->pages[0], "Lote").size(), 2u);
    EXPECT_EQ(texts(doc->pages[1], "Lote").size(), 1u); // 24 rows left: one column
    EXPECT_NEAR(xOf(*doc, "1"), 10, 0.01);
    EXPECT_NEAR(xOf(*doc, "48"), 10, 0.01);
    EXPECT_NEAR(xOf(*doc, "49"), 105, 0.01);
    EXPECT_NEAR(yOf(*doc, "49"), kBodyTop + 7, 0.01);
    EXPECT_NEAR(xOf(*doc, "96"), 105, 0.01);
    EXPECT_EQ(pageOf(*doc, "96"), 1);
    EXPECT_EQ(pageOf(*doc, "97"), 2);
    EXPECT_NEAR(xOf(*doc, "97"), 10, 0.01);
}

// Seven columns with given left edges filled across, then down; the band that holds the list
// stretches, and its frame with it.
TEST(Production, SevenColumnsAcrossThenDownStretchTheirBand)
{
    auto ds = numbers(17);
    Pipeline pipe(ds.get());
    Report r;
    pageFrame(r);
    Band& d = r.detail();
    d.height = 15;
    auto& frame = d.add<Shape>("frame", 0, 0, 190, 15); // white fill: must lie beneath the rest
    frame.stretchWithParent = true;
    d.add<Label>("beside", 0, 8, 40, 4).caption = "beside";
    d.add<Label>("below", 0, 11, 40, 4).caption = "below";
    auto& sub = d.add<SubReport>("lots", 100, 5, 70, 5);
    const std::vector<double> lefts{3.81, 9.40, 14.99, 20.57, 26.16, 31.75, 37.34};
    sub.report().pipeline = &pipe;
    sub.report().columnLefts = lefts;
    sub.report().columnTraversal = ColumnTraversal::LeftToRight;
    sub.report().detail().height = 4.76;
    auto& n = sub.report().detail().add<DBText>("n", 0, 0, 5.59, 4);
    n.fieldName = "N";
    n.alignment = HAlign::Right;
    auto doc = produce(r);
    ASSERT_EQ(doc->pageCount(), 1);
    for (int k = 0; k < 17; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(xOf(*doc, QString::number(k + 1)), 10 + 100 + lefts[static_cast<size_t>(k % 7)], 0.01);
        EXPECT_NEAR(yOf(*doc, QString::number(k + 1)), kBodyTop + 5 + (k / 7) * 4.76, 0.01);
    }
    // three rows: 5 + 14.28 + the 5 mm designed below the list
    const Primitive* rect = nullptr;
    for (const auto& p : doc->pages[0].primitives) {
        if (p.kind == PrimitiveKind::Rect) {
            rect = &p;
        } else if (p.text == "beside" || p.text == "1" || p.text == "17") {
            EXPECT_NE(rect, nullptr) << "drawn before its frame: " << qPrintable(p.text);
        }
    }
    ASSERT_NE(rect, nullptr);
    EXPECT_NEAR(rect->rect.height(), 24.28, 0.01);
    EXPECT_NEAR(yOf(*doc, "beside"), kBodyTop + 8, 0.01);            // beside the list: where designed
    EXPECT_NEAR(yOf(*doc, "below"), kBodyTop + 5 + 14.28 + 1, 0.01); // below it: moved down
}

// A group header prints at the start of its group and again at the top of every further page
// of the group (its before-print each time); every group starts on a new page.
TEST(Production, GroupHeaderOnEveryPageOfItsGroup)
{
    std::vector<std::vector<db::Variant>> rows;
    for (int i = 1; i <= 130; ++i)
        rows.push_back({db::Variant::fromInt32(i <= 120 ? 1 : 2), db::Variant::fromInt32(i)});
    auto ds = table({{"G", db::FieldType::Int32}, {"N", db::FieldType::Int32}}, rows);
    Pipeline pipe(ds.get());
    Report r;
    pageFrame(r);
    r.pipeline = &pipe;
    Group& g = r.addGroup("grp", "G");
    g.newPage = true;
    g.header.height = 8;
    auto& caption = g.header.add<Label>("gcap", 0, 0, 60, 4);
    int headerPrints = 0;
    g.header.beforePrint = [&](Band&) {
        ++headerPrints;
        caption.caption = QStringLiteral("Grupo %1").arg(pipe.value("G").toInt64());
    };
    g.footer.height = 6;
    g.footer.add<Label>("gfoot", 0, 0, 60, 4).caption = "Fim";
    r.detail().height = 5;
    r.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
    auto doc = produce(r);
    // group 1: 47 rows a page after its header: 47 + 47 + 26 (+ footer); group 2 on page 4
    ASSERT_EQ(doc->pageCount(), 4);
    for (int pg = 0; pg < 3; ++pg) {
        auto h = texts(doc->pages[static_cast<size_t>(pg)], "Grupo 1");
        ASSERT_EQ(h.size(), 1u) << pg;
        EXPECT_NEAR(h[0]->rect.top(), kBodyTop, 0.01);
    }
    EXPECT_EQ(countText(*doc, "Grupo 2"), 1);
    EXPECT_EQ(pageOf(*doc, "Grupo 2"), 4);
    EXPECT_EQ(pageOf(*doc, "121"), 4);
    EXPECT_EQ(countText(*doc, "Fim"), 2);
    EXPECT_EQ(headerPrints, 4);
    EXPECT_EQ(pageOf(*doc, "47"), 1);
    EXPECT_EQ(pageOf(*doc, "48"), 2);
}

// "Page n of m" is right on every page in one pass and in two; in a two-pass run the events see
// the page count in the second pass only, and an element shown on the last page only appears
// once.
TEST(Production, PageNumberWithCountInOneAndTwoPasses)
{
    for (int passes : {1, 2}) {
        SCOPED_TRACE(passes);
        auto ds = numbers(150);
        Pipeline pipe(ds.get());
        Report r;
        pageFrame(r);
        r.passes = passes;
        r.pipeline = &pipe;
        r.detail().height = 5;
        r.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
        auto& lastOnly = r.pageFooter().add<Label>("sign", 0, 2, 60, 4);
        lastOnly.caption = "Assinatura";
        int beforePrint = 0, endFirst = 0;
        std::vector<std::tuple<int, int, bool>> footerSeen;
        r.beforePrint = [&] { ++beforePrint; };
        r.endFirstPass = [&] { ++endFirst; };
        r.pageFooter().beforePrint = [&](Band&) {
            footerSeen.emplace_back(r.absolutePageNo(), r.pageCount(), r.secondPass());
            lastOnly.visible = r.passes == 1 || (r.secondPass() && r.absolutePageNo() == r.pageCount());
        };
        auto doc = produce(r);
        const int n = doc->pageCount();
        ASSERT_EQ(n, 4); // 49 rows a page
        for (const Page& pg : doc->pages)
            EXPECT_EQ(texts(pg, QStringLiteral("Page %1 of %2").arg(pg.number).arg(n)).size(), 1u) << pg.number;
        EXPECT_EQ(beforePrint, 1);
        EXPECT_EQ(endFirst, passes == 2 ? 1 : 0);
        ASSERT_EQ(footerSeen.size(), static_cast<size_t>(n * passes));
        if (passes == 2) {
            EXPECT_EQ(footerSeen.front(), std::make_tuple(1, 0, false));
            EXPECT_EQ(footerSeen.back(), std::make_tuple(n, n, true));
            EXPECT_EQ(countText(*doc, "Assinatura"), 1);
            EXPECT_EQ(pageOf(*doc, "Assinatura"), n);
        } else {
            EXPECT_EQ(countText(*doc, "Assinatura"), n);
        }
    }
}

// Streamed, the pages are those of a buffered run: numbered with their count in one pass and
// in two, handed over one at a time in order; the events see what they see in a buffered run.
// Without a page count a one-pass report is streamed in that one pass.
TEST(Production, StreamedPagesAreTheBufferedOnes)
{
    struct Collect : PageSink {
        int begun = -1, ended = 0;
        QString dump;
        std::vector<int> numbers;
        void begin(const Document& header, int pageCount) override
        {
            begun = pageCount;
            EXPECT_TRUE(header.pages.empty());
        }
        void page(const Page& pg) override
        {
            numbers.push_back(pg.number);
            dump += dumpPage(pg);
        }
        void end() override { ++ended; }
    };
    for (int passes : {1, 2}) {
        for (bool withCount : {true, false}) {
            SCOPED_TRACE(QStringLiteral("passes %1, count %2").arg(passes).arg(withCount).toStdString());
            auto ds = numbers(150);
            Pipeline pipe(ds.get());
            Report r;
            pageFrame(r);
            if (!withCount)
                static_cast<SystemVariable*>(r.find(QStringLiteral("pageNo")))->variable =
                    SystemVariableKind::PageNumber;
            r.passes = passes;
            r.pipeline = &pipe;
            r.detail().height = 5;
            r.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
            std::vector<std::tuple<int, int, bool>> seen;
            int endFirst = 0;
            r.endFirstPass = [&] { ++endFirst; };
            r.pageFooter().beforePrint = [&](Band&) {
                seen.emplace_back(r.absolutePageNo(), r.pageCount(), r.secondPass());
            };
            const QString buffered = dumpDocument(*produce(r));
            const auto seenBuffered = seen;
            seen.clear();
            endFirst = 0;

            FixedMetricMeasurer m;
            ProductionOptions o;
            o.printDateTime = 46006.5;
            Collect sink;
            const int n = Production(r, m, o).run(sink);
            EXPECT_EQ(n, 4);
            EXPECT_EQ(sink.numbers, (std::vector<int>{1, 2, 3, 4}));
            EXPECT_EQ(sink.ended, 1);
            EXPECT_EQ(sink.begun, passes == 2 || withCount ? 4 : 0);
            EXPECT_EQ(sink.dump.toStdString(), buffered.toStdString());
            EXPECT_TRUE(sink.dump.contains(withCount ? QStringLiteral("\"Page 4 of 4\"") : QStringLiteral("\"4\"")));
            EXPECT_EQ(endFirst, passes == 2 ? 1 : 0);
            // The output pass's events as in the buffered run; a counting pass adds its own.
            ASSERT_GE(seen.size(), seenBuffered.size());
            EXPECT_EQ(std::vector(seen.end() - std::ptrdiff_t(seenBuffered.size()), seen.end()), seenBuffered);
            EXPECT_EQ(seen.size(), seenBuffered.size() * (passes == 1 && withCount ? 2 : 1));
        }
    }
}

// A buffered run shows each page of its output pass as it is finished: in order, one more each
// time, earlier pages left as they were; the page count reads "…" until known (one pass) or is
// the known count (two passes). The pages returned are those of a run without the hook.
TEST(Production, BufferedRunShowsEachPageAsItIsFinished)
{
    for (int passes : {1, 2}) {
        SCOPED_TRACE(passes);
        auto ds = numbers(150);
        Pipeline pipe(ds.get());
        Report r;
        pageFrame(r);
        r.passes = passes;
        r.pipeline = &pipe;
        r.detail().height = 5;
        r.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
        const QString buffered = dumpDocument(*produce(r));

        FixedMetricMeasurer m;
        ProductionOptions o;
        o.printDateTime = 46006.5;
        std::vector<int> finished;
        QStringList shown; // each page as it was first shown
        o.pageFinished = [&](const Document& doc, int n) {
            finished.push_back(n);
            ASSERT_GE(doc.pageCount(), n);
            for (int i = 0; i + 1 < n; ++i)
                EXPECT_EQ(dumpPage(doc.pages[size_t(i)]), shown[i]) << "page " << i + 1 << " changed";
            shown << dumpPage(doc.pages[size_t(n - 1)]);
        };
        auto doc = Production(r, m, o).run();
        EXPECT_EQ(dumpDocument(*doc).toStdString(), buffered.toStdString());
        EXPECT_EQ(finished, (std::vector<int>{1, 2, 3, 4}));
        ASSERT_EQ(shown.size(), 4);
        const QString expected = passes == 1 ? QStringLiteral("\"Page 2 of …\"") : QStringLiteral("\"Page 2 of 4\"");
        EXPECT_TRUE(shown[1].contains(expected)) << shown[1].toStdString();
    }
}

// A wrapped cell makes its row taller (and a frame in a region grows with it), keeping the room
// its design leaves below the text (1 mm here); the next row starts below.
TEST(Production, WrappedCellStretchesItsRow)
{
    auto ds =
        table({{"T", db::FieldType::WideString}}, {{db::Variant::fromString("short")},
                                                   {db::Variant::fromString("alpha beta gamma delta epsilon zeta")},
                                                   {db::Variant::fromString("after")}});
    Pipeline pipe(ds.get());
    Report r;
    pageFrame(r);
    r.pipeline = &pipe;
    r.detail().height = 5;
    auto& region = r.detail().add<Region>("cell", 10, 0, 22, 5);
    auto& frame = region.add<Shape>("cellFrame", 0, 0, 22, 4.5);
    frame.stretchWithParent = true;
    auto& t = region.add<DBText>("t", 1, 0, 20, 4);
    t.fieldName = "T";
    t.wordWrap = true;
    auto doc = produce(r);
    const double lh = 8 * 25.4 / 72 * 1.2;
    // 14 characters a line: "alpha beta" / "gamma delta" / "epsilon zeta"
    EXPECT_EQ(countText(*doc, "alpha beta"), 1);
    EXPECT_EQ(countText(*doc, "gamma delta"), 1);
    EXPECT_EQ(countText(*doc, "epsilon zeta"), 1);
    EXPECT_NEAR(yOf(*doc, "short"), kBodyTop, 0.01);
    EXPECT_NEAR(yOf(*doc, "alpha beta"), kBodyTop + 5, 0.01);
    EXPECT_NEAR(yOf(*doc, "epsilon zeta"), kBodyTop + 5 + 2 * lh, 0.01);
    EXPECT_NEAR(yOf(*doc, "after"), kBodyTop + 5 + 3 * lh + 1, 0.01);
    std::vector<double> frames;
    for (const auto& p : doc->pages[0].primitives)
        if (p.kind == PrimitiveKind::Rect)
            frames.push_back(p.rect.height());
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NEAR(frames[0], 4.5, 0.01);
    EXPECT_NEAR(frames[1], 4.5 + 3 * lh + 1 - 5, 0.01);
    EXPECT_NEAR(frames[2], 4.5, 0.01);
}

// A one-line text wider than its box: with a minimum size it is drawn smaller, down to that size,
// keeping its alignment and centred on its line; still too wide at the minimum (or with no
// minimum) it ends in "…"; a text that fits keeps its designed size. Fixed metric: 8 pt is 1.41
// mm a character, so a 20 mm box holds 14 characters at 8 pt, 15 at 7.5 pt and 22 at 5 pt.
TEST(Production, TextTooWideShrinksToFitOrEndsInEllipsis)
{
    const double em = 25.4 / 72 * 0.5; // mm a character per point
    const QString ell = QStringLiteral("\u2026");
    const QString digits15 = QStringLiteral("105350025905011");
    const QString digits30 = digits15 + digits15;
    struct Case {
        const char* what;
        QString text;
        double minSize;
        bool ellipsis;
        HAlign align;
        double size;     // drawn size
        QString printed; // drawn text
        bool clipped;
    };
    const Case cases[] = {
        {"fits: designed size", QStringLiteral("12345"), 5, true, HAlign::Center, 8, QStringLiteral("12345"), false},
        {"fits exactly", QString(14, QLatin1Char('7')), 5, true, HAlign::Right, 8, QString(14, QLatin1Char('7')),
         false},
        {"15 digits shrink", digits15, 5, true, HAlign::Center, 7.5, digits15, false},
        {"shrinks right-aligned", digits15, 5, true, HAlign::Right, 7.5, digits15, false},
        {"shrinks left-aligned", digits15, 5, true, HAlign::Left, 7.5, digits15, false},
        {"too wide at the minimum", digits30, 5, true, HAlign::Center, 5, digits30.left(21) + ell, false},
        {"no minimum: cut at size", digits15, 0, true, HAlign::Left, 8, digits15.left(13) + ell, false},
        {"blanks before the cut go", QStringLiteral("Conforme para UE e China"), 0, true, HAlign::Left, 8,
         QStringLiteral("Conforme para") + ell, false},
        {"clipped when asked", digits15, 0, false, HAlign::Left, 8, digits15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report r;
        pageFrame(r);
        r.detail().height = 6;
        auto& t = r.detail().add<Label>("t", 30, 1, 20, 4);
        t.caption = c.text;
        t.minFontSize = c.minSize;
        t.ellipsis = c.ellipsis;
        t.alignment = c.align;
        auto doc = produce(r);
        const Primitive* p = nullptr;
        for (const auto& prim : doc->pages[0].primitives)
            if (prim.kind == PrimitiveKind::Text && prim.rect.top() > kBodyTop - 0.01 && prim.rect.top() < kBodyTop + 6)
                p = &prim;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->text, c.printed);
        EXPECT_NEAR(p->font.size, c.size, 1e-9);
        EXPECT_EQ(p->clip, c.clipped);
        EXPECT_EQ(p->align, c.align);
        // the box stays where designed; a smaller text is centred on the designed line
        EXPECT_NEAR(p->rect.left(), 10 + 30, 1e-9);
        EXPECT_NEAR(p->rect.width(), 20, 1e-9);
        EXPECT_NEAR(p->rect.top(), kBodyTop + 1 + (8 - c.size) * 25.4 / 72 * 1.2 / 2, 1e-9);
        if (!c.clipped) {
            EXPECT_LE(p->text.size() * c.size * em, 20 + 1e-9); // what is drawn fits the box
        }
    }
}

// Progress whatever the layout: a band taller than the page is cut at the page foot; a new page
// asked for at the top of a page adds none; a limit of records per page holds.
TEST(Production, AlwaysProgressesWithoutBlankPages)
{
    {
        auto ds = numbers(3);
        Pipeline pipe(ds.get());
        Report r;
        pageFrame(r);
        r.pipeline = &pipe;
        r.detail().height = 400;
        r.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
        r.detail().add<Label>("deep", 0, 390, 20, 4).caption = "deep";
        r.summary().newPage = true;
        r.summary().height = 5;
        r.summary().add<Label>("end", 0, 0, 20, 4).caption = "end";
        // a footer text whose box runs half a millimetre into the margin is kept, cut to the margin
        r.pageFooter().add<Label>("foot", 0, 7.5, 40, 3).caption = "foot";
        auto doc = produce(r);
        EXPECT_EQ(doc->pageCount(), 4);
        EXPECT_EQ(countText(*doc, "foot"), 4);
        EXPECT_NEAR(find(*doc, "foot")->rect.bottom(), 287, 0.01);
        EXPECT_EQ(countText(*doc, "deep"), 0);
        EXPECT_EQ(pageOf(*doc, "3"), 3);
        EXPECT_EQ(pageOf(*doc, "end"), 4);
    }
    {
        // summary on a page of its own when the page is already fresh: no blank page
        Report r;
        pageFrame(r);
        r.summary().newPage = true;
        r.summary().height = 5;
        r.summary().add<Label>("end", 0, 0, 20, 4).caption = "end";
        auto doc = produce(r);
        EXPECT_EQ(doc->pageCount(), 1);
    }
    {
        auto ds = numbers(10);
        Pipeline pipe(ds.get());
        Report r;
        pageFrame(r);
        r.pipeline = &pipe;
        r.maxRecordsPerPage = 3;
        r.detail().height = 5;
        r.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
        auto doc = produce(r);
        EXPECT_EQ(doc->pageCount(), 4);
        EXPECT_EQ(pageOf(*doc, "4"), 2);
        EXPECT_EQ(pageOf(*doc, "10"), 4);
    }
}

// Events change what prints: an element's print event colours it row by row, a band's
// before-print hides elements and changes the band's height.
TEST(Production, EventsChangeContentRowByRow)
{
    auto ds = numbers(4);
    Pipeline pipe(ds.get());
    Report r;
    pageFrame(r);
    r.pipeline = &pipe;
    r.detail().height = 5;
    auto& n = r.detail().add<DBText>("n", 0, 0, 20, 4);
    n.fieldName = "N";
    auto& odd = r.detail().add<Label>("odd", 30, 0, 20, 4);
    odd.caption = "odd";
    n.onPrint = [&](Element&) { n.color = pipe.value("N").toInt64() % 2 ? QColor(Qt::red) : QColor(Qt::black); };
    r.detail().beforePrint = [&](Band& b) {
        const bool isOdd = pipe.value("N").toInt64() % 2 == 1;
        odd.visible = isOdd;
        b.height = isOdd ? 10 : 5;
    };
    auto doc = produce(r);
    EXPECT_EQ(find(*doc, "1")->color, QColor(Qt::red));
    EXPECT_EQ(find(*doc, "2")->color, QColor(Qt::black));
    EXPECT_EQ(countText(*doc, "odd"), 2);
    EXPECT_NEAR(yOf(*doc, "2"), kBodyTop + 10, 0.01);
    EXPECT_NEAR(yOf(*doc, "3"), kBodyTop + 15, 0.01);
}

// Sub-reports follow master-detail links: each master row prints its own detail rows.
TEST(Production, SubReportFollowsItsMaster)
{
    // Also when the master's group is kept together: its rows are placed after the walk has
    // moved on, so each sub-report is read while its master row is current.
    for (bool keptGroup : {false, true}) {
        SCOPED_TRACE(keptGroup);
        auto master = table({{"ID", db::FieldType::Int32}, {"G", db::FieldType::Int32}},
                            {{db::Variant::fromInt32(1), db::Variant::fromInt32(9)},
                             {db::Variant::fromInt32(2), db::Variant::fromInt32(9)}});
        auto detail = table({{"ID", db::FieldType::Int32}, {"N", db::FieldType::WideString}},
                            {{db::Variant::fromInt32(1), db::Variant::fromString("a1")},
                             {db::Variant::fromInt32(2), db::Variant::fromString("b1")},
                             {db::Variant::fromInt32(1), db::Variant::fromString("a2")}});
        db::DataSource src(master.get());
        detail->setIndexFieldNames("ID");
        detail->setMasterSource(&src);
        detail->setMasterFields("ID");
        Pipeline pm(master.get()), pd(detail.get());
        Report r;
        pageFrame(r);
        r.pipeline = &pm;
        if (keptGroup) {
            Group& g = r.addGroup("grp", "G"); // both master rows
            g.keepTogether = true;
            g.header.height = 0;
            g.footer.height = 0;
        }
        r.detail().height = 6;
        r.detail().add<DBText>("id", 0, 0, 20, 4).fieldName = "ID";
        SubReport& sub = tableSub(r.detail(), pd, 5);
        int subRuns = 0;
        sub.report().beforePrint = [&] { ++subRuns; };
        auto doc = produce(r);
        ASSERT_EQ(doc->pageCount(), 1);
        EXPECT_EQ(subRuns, 2);
        EXPECT_LT(yOf(*doc, "a1"), yOf(*doc, "a2"));
        EXPECT_LT(yOf(*doc, "a2"), yOf(*doc, "2"));
        EXPECT_LT(yOf(*doc, "2"), yOf(*doc, "b1"));
        EXPECT_EQ(countText(*doc, "a1"), 1);
        EXPECT_EQ(countText(*doc, "b1"), 1);
        EXPECT_EQ(countText(*doc, "Lote"), 2);
    }
}

namespace {

// A page with one table sub-report, kept together or not; rowBound runs as each row is bound.
void longTable(Report& r, Pipeline& pipe, bool kept, std::function<void()> rowBound)
{
    pageFrame(r);
    SubReport& sub = tableSub(r.detail(), pipe, 0);
    sub.keepTogether = kept;
    sub.report().detail().beforePrint = [rowBound = std::move(rowBound)](Band&) { rowBound(); };
}

} // namespace

// A long sub-report is bound as its pages are made, not whole before the first: when a page
// reaches the sink, the rows bound so far reach at most a page past it (what keep-together
// looks ahead at), and every row is bound once a pass.
TEST(Production, LongSubReportIsBoundAsItIsPlaced)
{
    struct Sink : PageSink {
        const int* bound = nullptr;
        std::vector<std::pair<int, int>> boundAtPage; // page number, rows bound by then
        void begin(const Document&, int) override { }
        void page(const Page& pg) override { boundAtPage.emplace_back(pg.number, *bound); }
        void end() override { }
    };
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        auto ds = numbers(2000);
        Pipeline pipe(ds.get());
        Report r;
        int bound = 0;
        longTable(r, pipe, kept, [&] { ++bound; });
        FixedMetricMeasurer m;
        ProductionOptions o;
        o.printDateTime = 46006.5;
        Sink sink;
        sink.bound = &bound;
        const int pages = Production(r, m, o).run(sink);
        // 247 mm less the 7 mm heading: 48 rows a page; two passes (the page count is printed)
        EXPECT_EQ(pages, 42);
        ASSERT_EQ(sink.boundAtPage.size(), 42u);
        EXPECT_EQ(bound, 2 * 2000);
        for (auto [page, rows] : sink.boundAtPage) {
            SCOPED_TRACE(page);
            EXPECT_LE(rows - 2000, std::min(2000, (page + 2) * 48));
        }
    }
}

// A failure while a sub-report is being read reaches the caller, wherever the walk stood.
TEST(Production, FailureInsideASubReportReachesTheCaller)
{
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        auto ds = numbers(500);
        Pipeline pipe(ds.get());
        Report r;
        int bound = 0;
        longTable(r, pipe, kept, [&] {
            if (++bound == 300)
                throw std::runtime_error("ORA-01013: user requested cancel of current operation");
        });
        FixedMetricMeasurer m;
        EXPECT_THROW(Production(r, m, ProductionOptions{}).run(), std::runtime_error);
        EXPECT_EQ(bound, 300);
    }
}

// Display formats of data texts.
TEST(Format, DisplayFormats)
{
    db::FormatSettings fs; // decimal comma, thousands point, dd/mm/yyyy
    struct Case {
        db::Variant value;
        QString format;
        bool blankWhenZero;
        QString expected;
    };
    const double when = db::dayCountFromDateTime(QDateTime(QDate(2025, 3, 7), QTime(8, 5, 9)));
    const Case cases[] = {
        {db::Variant::fromDouble(1234.5), "#,0.00;-#,0.00", false, "1.234,50"},
        {db::Variant::fromDouble(-6.125), "#,0.00;-#,0.00", false, "-6,13"},
        {db::Variant::fromDouble(0.004), "#,0.00;-#,0.00", false, "0,00"},
        {db::Variant::fromDouble(5.8), "0.00", false, "5,80"},
        {db::Variant::fromDouble(1234567), "#,0", false, "1.234.567"},
        {db::Variant::fromDouble(-3.5), "0.0", false, "-3,5"},
        {db::Variant::fromDouble(2.5), "#.##", false, "2,5"},
        {db::Variant::fromInt32(0), "", true, ""},
        {db::Variant::fromInt32(0), "", false, "0"},
        {db::Variant::fromString("0"), "", true, ""},
        {db::Variant::fromDouble(6.5), "", false, "6,5"},
        {db::Variant::null(), "#,0.00", false, ""},
        {db::Variant::fromDate(when), "dd/mm/yyyy", false, "07/03/2025"},
        {db::Variant::fromDate(when), "dd/mm/yyyy hh:nn:ss", false, "07/03/2025 08:05:09"},
        {db::Variant::fromString("MATURAÇÃO"), "", false, "MATURAÇÃO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.value, c.format, c.blankWhenZero, false, fs), c.expected) << qPrintable(c.format);
}

// Word wrapping: at blanks, long words broken between characters, line feeds kept.
TEST(Format, WrapBreaksAtBlanksAndInsideLongWords)
{
    FixedMetricMeasurer m;
    Font f; // 1.41 mm a character
    const double w = 10 * 8 * 25.4 / 72 * 0.5 + 0.001;
    EXPECT_EQ(m.wrap(f, "one two three four", w), QStringList({"one two", "three four"}));
    EXPECT_EQ(m.wrap(f, "abcdefghijklmnopqrstuvwxy", w), QStringList({"abcdefghij", "klmnopqrst", "uvwxy"}));
    EXPECT_EQ(m.wrap(f, "a\nb", w), QStringList({"a", "b"}));
    EXPECT_EQ(m.wrap(f, "", w), QStringList({""}));
}

// Compares the dump of a document with a reviewed file under golden/ (R10_UPDATE_GOLDEN=1
// rewrites the file; review the diff).
void expectGolden(const Document& doc, const QString& name)
{
    const QString dump = dumpDocument(doc);
    const QString path =
        qEnvironmentVariable("R10_SOURCE_DIR", R10_TEST_SOURCE_DIR) + "/tests/platform/report/golden/" + name;
    if (qEnvironmentVariableIsSet("R10_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dump.toUtf8());
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(dump.toStdString(), QString::fromUtf8(in.readAll()).toStdString());
}

// The page model as text, against a reviewed file (R10_UPDATE_GOLDEN=1 rewrites it).
TEST(Production, GoldenDump)
{
    auto ds = table({{"D", db::FieldType::DateTime}, {"V", db::FieldType::Double}},
                    {{db::Variant::fromDate(45000.25), db::Variant::fromDouble(5.678)},
                     {db::Variant::fromDate(45001.5), db::Variant::fromDouble(-1234.5)}});
    Pipeline pipe(ds.get());
    Report r;
    r.page.orientation = Orientation::Landscape;
    r.pipeline = &pipe;
    r.pageHeader().height = 12;
    auto& bar = r.pageHeader().add<Shape>("bar", 0.3, 0.3, 100, 4.8);
    bar.brushColor = QColor(192, 192, 192);
    bar.penColor = QColor(192, 192, 192);
    auto& title = r.pageHeader().add<Label>("title", 150, 1, 133.6, 6);
    title.caption = "Registro de pH em Meias Carcaças";
    title.font.size = 14;
    title.font.bold = true;
    title.alignment = HAlign::Right;
    auto& rule = r.pageHeader().add<Line>("rule", 0, 11, 284.3, 1);
    rule.position = LinePosition::Top;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    auto& img = r.pageHeader().add<Image>("logo", 100, 0, 30, 10);
    img.picture = logo;
    r.detail().height = 4;
    auto& d = r.detail().add<DBText>("d", 0, 0, 40, 3.5);
    d.fieldName = "D";
    d.displayFormat = "dd/mm/yyyy hh:nn:ss";
    auto& v = r.detail().add<DBText>("v", 40, 0, 20, 3.5);
    v.fieldName = "V";
    v.displayFormat = "#,0.00;-#,0.00";
    v.alignment = HAlign::Right;
    expectGolden(*produce(r), "simple.txt");
}

// A compact report with most of the engine in it (a group whose header holds a list in columns
// across, an items table in two columns down with a wrapped, coloured cell, a summary on a page
// of its own, page numbers), as text.
TEST(Production, GoldenDumpOfAGroupedReport)
{
    auto master = table({{"ID", db::FieldType::Int32}, {"NOME", db::FieldType::WideString}},
                        {{db::Variant::fromInt32(1), db::Variant::fromString("Câmara 1")},
                         {db::Variant::fromInt32(2), db::Variant::fromString("Câmara 2")}});
    std::vector<std::vector<db::Variant>> itemRows, lotRows;
    for (int i = 1; i <= 32; ++i)
        itemRows.push_back({db::Variant::fromInt32(i <= 30 ? 1 : 2), db::Variant::fromInt32(i),
                            db::Variant::fromString(i % 5 == 0 ? "UE, CHILE, HILTON, CHINA" : "UE"),
                            db::Variant::fromDouble(5.5 + i / 100.0)});
    for (int l = 0; l < 9; ++l)
        lotRows.push_back({db::Variant::fromInt32(l < 8 ? 1 : 2), db::Variant::fromInt32(l == 3 ? 0 : 100 + l)});
    auto items = table({{"ID", db::FieldType::Int32},
                        {"SEQ", db::FieldType::Int32},
                        {"STATUS", db::FieldType::WideString},
                        {"PH", db::FieldType::Double}},
                       itemRows);
    auto lots = table({{"ID", db::FieldType::Int32}, {"LOTE", db::FieldType::Int32}}, lotRows);
    db::DataSource src(master.get());
    for (db::ClientDataSet* d : {items.get(), lots.get()}) {
        d->setIndexFieldNames("ID");
        d->setMasterSource(&src);
        d->setMasterFields("ID");
    }
    Pipeline pm(master.get()), pi(items.get()), pl(lots.get());
    Report r;
    r.page.paperWidth = 148; // A5 landscape keeps the dump short
    r.page.paperHeight = 210;
    r.page.orientation = Orientation::Landscape;
    r.pipeline = &pm;
    r.pageHeader().height = 8;
    r.pageHeader().add<Label>("t", 0, 0, 100, 5).caption = "Registro";
    r.pageFooter().height = 6;
    auto& pn = r.pageFooter().add<SystemVariable>("pn", 150, 1, 47, 4);
    pn.variable = SystemVariableKind::PageNOfM;
    pn.alignment = HAlign::Right;
    Group& g = r.addGroup("g", "ID");
    g.newPage = true;
    g.header.height = 10;
    auto& frame = g.header.add<Shape>("frame", 0, 0, 197, 10);
    frame.filled = false;
    frame.stretchWithParent = true;
    g.header.add<DBText>("nome", 1, 1, 40, 4).fieldName = "NOME";
    auto& lotsSub = g.header.add<SubReport>("lots", 150, 1, 40, 4);
    lotsSub.report().pipeline = &pl;
    lotsSub.report().columnLefts = {0, 10, 20, 30};
    lotsSub.report().columnTraversal = ColumnTraversal::LeftToRight;
    lotsSub.report().detail().height = 4;
    auto& lot = lotsSub.report().detail().add<DBText>("lote", 0, 0, 9, 3.5);
    lot.fieldName = "LOTE";
    lot.blankWhenZero = true;
    lot.alignment = HAlign::Right;
    r.detail().height = 4;
    auto& itemsSub = tableSub(r.detail(), pi);
    itemsSub.keepTogether = true;
    Report& it = itemsSub.report();
    static_cast<DBText*>(it.find("n"))->fieldName = "SEQ";
    it.columnLefts = {0, 98};
    it.detail().height = 4;
    auto& region = it.detail().add<Region>("cell", 22, 0, 30, 4);
    auto& cell = region.add<Shape>("cellFrame", 0, 0, 30, 4);
    cell.stretchWithParent = true;
    auto& status = region.add<DBText>("status", 0.5, 0, 29, 3.5);
    status.fieldName = "STATUS";
    status.wordWrap = true;
    status.alignment = HAlign::Center;
    auto& ph = it.detail().add<DBText>("ph", 55, 0, 15, 3.5);
    ph.fieldName = "PH";
    ph.displayFormat = "#,0.00;-#,0.00";
    ph.alignment = HAlign::Right;
    it.detail().beforePrint = [&](Band&) {
        const bool many = pi.value("STATUS").toText().contains(',');
        cell.brushColor = many ? QColor(255, 0, 0) : QColor(Qt::white);
        status.color = many ? QColor(Qt::white) : QColor(Qt::black);
    };
    r.summary().newPage = true;
    r.summary().height = 6;
    r.summary().add<Label>("fim", 0, 0, 40, 4).caption = "Total Geral";
    expectGolden(*produce(r), "grouped.txt");
}

// A group kept together moves whole to the next page when it fits there; a group longer than a
// page starts where it is.
TEST(Production, GroupKeptTogether)
{
    std::vector<std::vector<db::Variant>> rows;
    auto add = [&](int group, int count) {
        for (int i = 0; i < count; ++i)
            rows.push_back({db::Variant::fromInt32(group),
                            db::Variant::fromString(QStringLiteral("%1.%2").arg(group).arg(i + 1))});
    };
    add(1, 30);  // 8 + 150 + 6 mm
    add(2, 30);  // does not fit the 83 mm left: page 2
    add(3, 100); // longer than a page: starts right after group 2
    auto ds = table({{"G", db::FieldType::Int32}, {"N", db::FieldType::WideString}}, rows);
    Pipeline pipe(ds.get());
    Report r;
    pageFrame(r);
    r.pipeline = &pipe;
    Group& g = r.addGroup("grp", "G");
    g.keepTogether = true;
    g.header.height = 8;
    g.header.add<DBText>("g", 0, 0, 20, 4).fieldName = "G";
    g.footer.height = 6;
    g.footer.add<Label>("f", 0, 0, 20, 4).caption = "Fim";
    r.detail().height = 5;
    r.detail().add<DBText>("n", 0, 0, 20, 4).fieldName = "N";
    auto doc = produce(r);
    EXPECT_EQ(pageOf(*doc, "1.30"), 1);
    EXPECT_EQ(pageOf(*doc, "2.1"), 2);
    EXPECT_NEAR(yOf(*doc, "2.1"), kBodyTop + 8, 0.01);
    EXPECT_EQ(pageOf(*doc, "3.1"), 2);
    EXPECT_EQ(pageOf(*doc, "3.100"), doc->pageCount());
    EXPECT_EQ(countText(*doc, "Fim"), 3);
    // the header of group 3 again on its further pages
    EXPECT_EQ(countText(*doc, "3"), doc->pageCount() - 1);
}

// A sub-report's column foot closes every column it used; its limit of records per page breaks
// the page.
TEST(Production, SubReportColumnFootAndRecordLimit)
{
    {
        auto ds = numbers(100);
        Pipeline pipe(ds.get());
        Report r;
        pageFrame(r);
        SubReport& sub = tableSub(r.detail(), pipe);
        sub.report().columnLefts = {0, 95};
        sub.report().columnFooter().height = 5;
        sub.report().columnFooter().add<Label>("foot", 0, 0, 20, 4).caption = "foot";
        auto doc = produce(r);
        // 247 - 7 heading - 5 foot: 47 rows a column
        EXPECT_EQ(pageOf(*doc, "47"), 1);
        EXPECT_NEAR(xOf(*doc, "48"), 105, 0.01);
        ASSERT_EQ(doc->pageCount(), 2);
        EXPECT_EQ(texts(doc->pages[0], "foot").size(), 2u);
        EXPECT_EQ(texts(doc->pages[1], "foot").size(), 1u);
        EXPECT_NEAR(texts(doc->pages[0], "foot")[0]->rect.top(), kBodyTop + 7 + 47 * 5, 0.01);
        EXPECT_NEAR(texts(doc->pages[1], "foot")[0]->rect.top(), kBodyTop + 7 + 6 * 5, 0.01);
    }
    {
        auto ds = numbers(25);
        Pipeline pipe(ds.get());
        Report r;
        pageFrame(r);
        SubReport& sub = tableSub(r.detail(), pipe);
        sub.report().maxRecordsPerPage = 10;
        auto doc = produce(r);
        EXPECT_EQ(doc->pageCount(), 3);
        EXPECT_EQ(pageOf(*doc, "10"), 1);
        EXPECT_EQ(pageOf(*doc, "11"), 2);
        EXPECT_EQ(pageOf(*doc, "25"), 3);
        EXPECT_EQ(countText(*doc, "Lote"), 3);
    }
}

// The shape of a chamber group: the header repeats, the items table runs over pages, and the
// group foot (a totals table kept together, whose end holds a legend table) moves whole to a
// fresh page, under the repeated group header, when it does not fit the space left.
TEST(Production, NestedSubReportsKeptTogetherUnderRepeatedHeader)
{
    for (int items : {20, 40}) {
        SCOPED_TRACE(items);
        std::vector<std::vector<db::Variant>> rows;
        for (int i = 1; i <= items; ++i)
            rows.push_back({db::Variant::fromString(QStringLiteral("I%1").arg(i))});
        auto itemsDs = table({{"N", db::FieldType::WideString}}, rows);
        auto totals = table({{"N", db::FieldType::WideString}},
                            {{db::Variant::fromString("T1")}, {db::Variant::fromString("T2")}});
        auto legend =
            table({{"N", db::FieldType::WideString}},
                  {{db::Variant::fromString("L1")}, {db::Variant::fromString("L2")}, {db::Variant::fromString("L3")}});
        auto master = table({{"G", db::FieldType::Int32}}, {{db::Variant::fromInt32(7)}});
        Pipeline pm(master.get()), pi(itemsDs.get()), pt(totals.get()), pl(legend.get());
        Report r;
        pageFrame(r);
        r.pipeline = &pm;
        Group& g = r.addGroup("chamber", "G");
        g.header.height = 10;
        g.header.add<Label>("gh", 0, 0, 40, 4).caption = "Câmara";
        int headerPrints = 0;
        g.header.beforePrint = [&](Band&) { ++headerPrints; };
        r.detail().height = 12;
        SubReport& itemsSub = tableSub(r.detail(), pi);
        itemsSub.report().detail().height = 10; // 23 rows a page under heading and header
        // the group foot: totals with an end band that holds the legend
        g.footer.height = 12;
        auto& tot = g.footer.add<SubReport>("totals", 0, 0, 160, 12);
        tot.keepTogether = true;
        Report& tr = tot.report();
        tr.pipeline = &pt;
        tr.title().height = 10;
        tr.title().add<Label>("tt", 0, 0, 60, 4).caption = "Total de Meias Carcaças";
        tr.detail().height = 5;
        tr.detail().add<DBText>("tn", 0, 0, 20, 4).fieldName = "N";
        int totalsEnd = 0;
        tr.summary().height = 20;
        tr.summary().beforePrint = [&](Band&) { ++totalsEnd; };
        auto& sumFrame = tr.summary().add<Shape>("sumFrame", 0, 0, 160, 4.5);
        sumFrame.filled = false;
        auto& leg = tr.summary().add<SubReport>("legend", 0, 9.3, 104, 5);
        leg.keepTogether = true;
        leg.report().pipeline = &pl;
        leg.report().title().height = 6;
        leg.report().title().add<Label>("lt", 0, 0, 30, 4).caption = "Legenda";
        leg.report().detail().height = 3.7;
        leg.report().detail().add<DBText>("ln", 0, 0, 20, 3.5).fieldName = "N";
        auto doc = produce(r);

        // page body 247: header 10 + heading 7 leave 230 mm: 23 rows
        const int itemPages = (items + 22) / 23;
        const double left = 247 - 10 - 7 - (items - (itemPages - 1) * 23) * 10.0;
        // totals title and rows, then the end band: 9.3 to the legend, the legend, 5.7 below it
        const double block = 10 + 2 * 5 + 9.3 + (6 + 3 * 3.7) + (20 - 9.3 - 5);
        const bool moves = left < block;
        EXPECT_EQ(moves, items == 20); // both ways are exercised
        EXPECT_EQ(doc->pageCount(), itemPages + (moves ? 1 : 0));
        EXPECT_EQ(pageOf(*doc, "Total de Meias Carcaças"), doc->pageCount());
        EXPECT_EQ(pageOf(*doc, "L3"), doc->pageCount());
        // the header on every page, its before-print each time
        EXPECT_EQ(countText(*doc, "Câmara"), doc->pageCount());
        EXPECT_EQ(headerPrints, doc->pageCount());
        EXPECT_EQ(totalsEnd, 1);
        if (moves) {
            EXPECT_NEAR(yOf(*doc, "Total de Meias Carcaças"), kBodyTop + 10, 0.01);
        }
        EXPECT_NEAR(yOf(*doc, "Legenda"), yOf(*doc, "Total de Meias Carcaças") + 10 + 2 * 5 + 9.3, 0.01);
    }
}

// The document check finds what it promises to find.
TEST(Production, DocumentCheckReportsFaults)
{
    Document doc;
    doc.setup.marginLeft = doc.setup.marginTop = doc.setup.marginRight = doc.setup.marginBottom = 10;
    Page pg;
    pg.number = 2;
    pg.width = 210;
    pg.height = 297;
    Primitive rule;
    rule.kind = PrimitiveKind::Line;
    rule.rect = QRectF(QPointF(5, 50), QPointF(100, 50));
    pg.primitives.push_back(rule);
    pg.bands.push_back({"Detail", QRectF(10, 30, 100, 5)});
    pg.bands.push_back({"Summary", QRectF(50, 34, 100, 5)});
    doc.pages.push_back(pg);
    const QStringList problems = checkDocument(doc);
    ASSERT_EQ(problems.size(), 3) << qPrintable(problems.join('\n'));
    EXPECT_TRUE(problems[0].contains("numbered 2"));
    EXPECT_TRUE(problems[1].contains("outside the printable area: line 5.0 50.0"));
    EXPECT_TRUE(problems[2].contains("bands Detail and Summary overlap"));
}
