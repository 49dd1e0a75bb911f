// Renderers on real output: PDFs read back with poppler's tools, PNG pages, and the real fonts.

#include "report_fixture.h"

#include "platform/report/archival_pdf.h"
#include "platform/report/print_job.h"
#include "platform/report/production.h"
#include "platform/report/renderer.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace report;
using namespace report_test;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

Report& sampleReport()
{
    static Report r;
    return r;
}

// A4 landscape, two pages, accents in labels and data, a logo on every page.
std::shared_ptr<Document> sample(TextMeasurer& m)
{
    static std::unique_ptr<db::ClientDataSet> ds;
    std::vector<std::vector<db::Variant>> rows;
    for (int i = 1; i <= 50; ++i)
        rows.push_back({db::Variant::fromString(i % 2 ? QStringLiteral("Não Conforme para exportação")
                                                      : QStringLiteral("Câmara fria nº %1").arg(i))});
    ds = table({{"T", db::FieldType::WideString}}, rows);
    static Pipeline pipe;
    pipe.setDataSet(ds.get());
    Report& r = sampleReport();
    static bool built = false;
    if (!built) {
        built = true;
        r.page.orientation = Orientation::Landscape;
        r.pipeline = &pipe;
        r.pageHeader().height = 20;
        auto& title = r.pageHeader().add<Label>("title", 100, 2, 183.6, 7);
        title.caption = "Registro de pH em Meias Carcaças";
        title.font.size = 14;
        title.font.bold = true;
        title.alignment = HAlign::Right;
        QImage logo(90, 30, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 128));
        r.pageHeader().add<Image>("logo", 0, 1.1, 45, 16.4).picture = logo;
        auto& box = r.pageHeader().add<Shape>("box", 273.6, 12, 10.6, 6.35);
        box.brushColor = Qt::black;
        r.detail().height = 6;
        r.detail().add<DBText>("t", 0, 0, 120, 5).fieldName = "T";
        r.pageFooter().height = 8;
        r.pageFooter().add<SystemVariable>("pg", 250, 2, 34, 4).variable = SystemVariableKind::PageNOfM;
    }
    auto doc = Production(r, m).run();
    expectSound(*doc);
    return doc;
}

} // namespace

TEST(Fonts, ArialResolvesToAMetricCompatibleFont)
{
    const FontResolution r = checkArialResolution();
    EXPECT_TRUE(r.metricCompatible) << qPrintable(r.resolved);
    EXPECT_EQ(r.resolved, "Liberation Sans");
    EXPECT_TRUE(warnIfArialNotMetricCompatible());
}

// The Qt measurer gives the real font's advance at 1200 dpi, in millimetres, and caches it.
TEST(Fonts, QtMeasurerUsesTheReferenceResolution)
{
    QtTextMeasurer m;
    Font f;
    f.size = 10;
    const double w = m.textWidth(f, "Registro de pH");
    QFont q("Arial");
    q.setPointSizeF(10);
    const double ref =
        QFontMetricsF(q).horizontalAdvance("Registro de pH") / QFontMetricsF(q).height() * m.lineHeight(f);
    EXPECT_NEAR(w, ref, 0.6); // same proportions as on screen, within hinting
    EXPECT_GT(w, 20.0);
    EXPECT_LT(w, 26.0);
    EXPECT_NEAR(m.lineHeight(f), 10 * 25.4 / 72 * 1.15, 0.3);
    EXPECT_EQ(m.textWidth(f, "Registro de pH"), w);
}

// A PDF: A4 landscape pages, text extractable with its accents, fonts embedded as subsets,
// the logo stored once.
TEST(Pdf, TextExtractableFontsEmbeddedA4Landscape)
{
    QtTextMeasurer m;
    auto doc = sample(m);
    ASSERT_EQ(doc->pageCount(), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    writePdf(*doc, file);

    // landscape A4 (Qt writes the page box in whole points: 842 x 595)
    const QString info = run("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12][.0-9]* x 595[.0-9]* pts \\(A4\\)")))
        << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << qPrintable(info);
    // the title in the metadata: the document's title, or the print job name without one
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(doc->name) + "\\n")))
        << qPrintable(info);
    doc->title = QStringLiteral("R10 - Registro de pH em Meias Carcaças - Linha 1 - 15/12/2025");
    const QString titled = dir.filePath("titled.pdf");
    writePdf(*doc, titled);
    EXPECT_TRUE(
        run("pdfinfo", {titled})
            .contains(QRegularExpression("Title:\\s+R10 - Registro de pH em Meias Carcaças - Linha 1 - 15/12/2025\\n")))
        << qPrintable(run("pdfinfo", {titled}));

    const QString text = run("pdftotext", {"-layout", file, "-"});
    EXPECT_EQ(text.count("Registro de pH em Meias Carcaças"), 2) << qPrintable(text);
    EXPECT_TRUE(text.contains("Não Conforme para exportação"));
    EXPECT_TRUE(text.contains("Câmara fria nº 2"));
    EXPECT_TRUE(text.contains("Page 2 of 2"));

    const QString fonts = run("pdffonts", {file});
    EXPECT_TRUE(fonts.contains("LiberationSans")) << qPrintable(fonts);
    const QStringList lines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& l : lines)
        EXPECT_TRUE(l.contains(QRegularExpression("\\s+yes\\s+(yes|no)\\s+yes\\s+")))
            << "not embedded: " << qPrintable(l);
    // Qt does not tag subset names, but embeds only the glyphs used: the whole PDF is a
    // fraction of the font file
    const QString fontFile = run("fc-match", {"-f", "%{file}", "Liberation Sans"});
    EXPECT_LT(QFileInfo(file).size() * 4, QFileInfo(fontFile).size()) << qPrintable(fontFile);
    const QString images = run("pdfimages", {"-list", file});
    EXPECT_EQ(images.split('\n', Qt::SkipEmptyParts).size() - 2, 2) << qPrintable(images); // one use a page
    // the same object on both pages
    const QStringList rows = images.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].simplified().split(' ').value(10), rows[1].simplified().split(' ').value(10));

    // a page range
    const QString part = dir.filePath("part.pdf");
    writePdf(*doc, part, 2, 2);
    EXPECT_TRUE(run("pdfinfo", {part}).contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_TRUE(isCompletePdf(file));
    EXPECT_TRUE(isCompletePdf(part));
    // a folder that cannot be made: under a file
    EXPECT_THROW(writePdf(*doc, part + "/dir/x.pdf"), std::runtime_error);
}

// Text lands where the measurer put it: a right-aligned title ends at its right edge in the
// PDF's own text positions.
TEST(Pdf, RightAlignedTextEndsAtItsEdge)
{
    QtTextMeasurer m;
    auto doc = sample(m);
    QTemporaryDir dir;
    const QString file = dir.filePath("r.pdf");
    writePdf(*doc, file, 1, 1);
    const QString bbox = run("pdftotext", {"-bbox", file, "-"});
    // the last word of the title: "Carcaças"
    QRegularExpression re(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">Carcaças</word>");
    auto match = re.match(bbox);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(bbox.left(2000));
    const double xMaxMm = match.captured(2).toDouble() * 25.4 / 72;
    EXPECT_NEAR(xMaxMm, 6.35 + 100 + 183.6, 0.5);
}

// PNG pages at a chosen resolution, with what the page model places.
TEST(Image, PngPagesAtChosenResolution)
{
    QtTextMeasurer m;
    auto doc = sample(m);
    QTemporaryDir dir;
    const QStringList files = writePngs(*doc, dir.path(), "page-", 100);
    ASSERT_EQ(files.size(), 2);
    QImage img(files[0]);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), qRound(297 / 25.4 * 100));
    EXPECT_EQ(img.height(), qRound(210 / 25.4 * 100));
    auto px = [&](double xMm, double yMm) {
        return QColor(img.pixel(qRound(xMm / 25.4 * 100), qRound(yMm / 25.4 * 100)));
    };
    EXPECT_EQ(px(6.35 + 273.6 + 5, 6.35 + 12 + 3), QColor(Qt::black)); // the black box
    EXPECT_EQ(px(6.35 + 22, 6.35 + 9), QColor(0, 0, 128));             // the logo
    EXPECT_EQ(px(150, 150), QColor(Qt::white));
    // the title is drawn, and ends before the right margin
    int darkRight = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = qRound(8.0 / 25.4 * 100); y < qRound(14.0 / 25.4 * 100); ++y)
            if (qGray(img.pixel(x, y)) < 128)
                darkRight = std::max(darkRight, x);
    EXPECT_NEAR(darkRight / 100.0 * 25.4, 6.35 + 100 + 183.6, 1.0);
}

// A printer set up for PDF output prints the pages asked for.
// A paint device that counts what the renderer asks of it: rectangles and their pen and brush.
class CountingEngine : public QPaintEngine {
public:
    struct Rect {
        bool pen, brush;
    };
    std::vector<Rect> rects;
    struct Text {
        QPointF at;
        QString text, font;
        qreal width;
        bool operator==(const Text&) const = default;
    };
    std::vector<Text> texts;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& st) override
    {
        if (st.state() & DirtyPen)
            m_pen = st.pen().style() != Qt::NoPen;
        if (st.state() & DirtyBrush)
            m_brush = st.brush().style() != Qt::NoBrush;
    }
    void drawRects(const QRectF*, int n) override
    {
        for (int i = 0; i < n; ++i)
            rects.push_back({m_pen, m_brush});
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawTextItem(const QPointF& at, const QTextItem& ti) override
    {
        texts.push_back({at, ti.text(), ti.font().toString(), ti.width()});
    }
    Type type() const override { return User; }

private:
    bool m_pen = true, m_brush = false;
};

class CountingDevice : public QPaintDevice {
public:
    CountingEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<CountingEngine*>(&engine); }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 3000;
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 254;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }
};

// A frame is one rectangle with its pen and brush; a white fill over nothing is not drawn, but
// a white fill over something drawn before still covers it.
TEST(Pdf, FramesAreOneRectangleAndWhiteOnWhiteIsLeftOut)
{
    auto rect = [](double x, double y, double w, double h, QColor fill, double pen) {
        Primitive p;
        p.kind = PrimitiveKind::Rect;
        p.rect = QRectF(x, y, w, h);
        p.fill = fill;
        p.penWidth = pen;
        return p;
    };
    Page page;
    page.number = 1;
    page.width = 297;
    page.height = 210;
    page.primitives = {
        rect(10, 10, 100, 20, Qt::white, 0.2),             // white frame: its outline alone
        rect(20, 15, 30, 5, Qt::white, 0),                 // white fill inside it, over nothing
        rect(10, 50, 100, 20, QColor(192, 192, 192), 0.2), // grey frame: outline and fill at once
        rect(200, 100, 40, 40, Qt::red, 0),                // red cell...
        rect(210, 110, 10, 10, Qt::white, 0),              // ...partly covered in white
        rect(250, 150, 20, 20, Qt::white, 0),              // white on white: nothing
    };
    CountingDevice device;
    {
        QPainter p(&device);
        paintPage(p, page, 10);
    }
    const auto& r = device.engine.rects;
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(r[0].pen && !r[0].brush);
    EXPECT_TRUE(r[1].pen && r[1].brush);
    EXPECT_TRUE(!r[2].pen && r[2].brush);
    EXPECT_TRUE(!r[3].pen && r[3].brush);

    // What shows is unchanged: white inside the red cell, grey inside the grey frame.
    const QImage img = renderPageImage(page, 25.4);
    EXPECT_EQ(img.pixelColor(215, 115), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(205, 105), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(60, 60), QColor(192, 192, 192));
    EXPECT_EQ(img.pixelColor(60, 20), QColor(Qt::white));
}

// Lines drawn again from laid-out copies land exactly where QPainter::drawText puts them: the
// same glyph runs at the same points, whatever the alignment, font or clipping, the first time
// and when they come back.
TEST(Pdf, RepeatedLinesAreDrawnAsDrawTextDrawsThem)
{
    auto text = [](double y, HAlign align, const QString& t, Font f = {}, double width = 40, bool clip = false) {
        Primitive p;
        p.kind = PrimitiveKind::Text;
        p.rect = QRectF(20, y, width, 4);
        p.align = align;
        p.text = t;
        p.font = f;
        p.clip = clip;
        return p;
    };
    const Font negrito{.family = u"Arial"_qs, .size = 7, .bold = true};
    const Font italico{.family = u"Arial"_qs, .size = 9.5, .italic = true};
    const Font sublinhado{.family = u"Arial"_qs, .size = 8, .underline = true};
    Page page;
    page.number = 1;
    page.width = 297;
    page.height = 210;
    page.primitives = {
        text(10, HAlign::Left, u"Conforme Para"_qs),
        text(15, HAlign::Right, u"5,85"_qs),
        text(20, HAlign::Center, u"UE, CHI, MI"_qs, negrito),
        text(25, HAlign::Right, u"Câmara 03 - RESFRIAMENTO Ç "_qs, italico),
        text(30, HAlign::Right, u"Um texto bem mais largo que a sua caixa"_qs, negrito, 12, true),
        text(35, HAlign::Center, u"Lote 12"_qs, sublinhado),
        text(40, HAlign::Left, u"P&D\t1"_qs),
        text(45, HAlign::Right, u"5,85"_qs),
    };
    auto drawn = [&](const std::function<void(QPainter&)>& paint) {
        CountingDevice device;
        {
            QPainter p(&device);
            paint(p);
        }
        return device.engine.texts;
    };
    const double k = 10;
    const auto expected = drawn([&](QPainter& p) {
        for (const Primitive& prim : page.primitives) {
            QFont f(prim.font.family);
            f.setPointSizeF(prim.font.size);
            f.setBold(prim.font.bold);
            f.setItalic(prim.font.italic);
            f.setUnderline(prim.font.underline);
            f.setHintingPreference(QFont::PreferNoHinting);
            p.setFont(f);
            const Qt::Alignment a = prim.align == HAlign::Right    ? Qt::AlignRight
                                    : prim.align == HAlign::Center ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
            const QRectF r(prim.rect.x() * k, prim.rect.y() * k, prim.rect.width() * k, prim.rect.height() * k);
            p.drawText(r, int(a) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, prim.text);
        }
    });
    ASSERT_EQ(expected.size(), page.primitives.size());
    for (int vez = 1; vez <= 2; ++vez)
        EXPECT_EQ(drawn([&](QPainter& p) { paintPage(p, page, k); }), expected) << vez;
}

TEST(Printer, PrintsPageRange)
{
    QtTextMeasurer m;
    auto doc = sample(m);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    std::vector<int> progress;
    printDocument(*doc, printer, 2, 2, [&](int p, int) { progress.push_back(p); });
    EXPECT_EQ(progress, std::vector<int>{2});
    const QString info = run("pdfinfo", {dir.filePath("printed.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12][.0-9]* x 595[.0-9]* pts"))) << qPrintable(info);
    EXPECT_TRUE(run("pdftotext", {dir.filePath("printed.pdf"), "-"}).contains("Page 2 of 2"));
    // printed to a PDF file, the document's title becomes the file's title; to a printer the
    // job keeps the report's name
    doc->title = QStringLiteral("R10 - Registro de pH em Meias Carcaças - Linha 1");
    QPrinter toFile(QPrinter::HighResolution);
    toFile.setOutputFormat(QPrinter::PdfFormat);
    toFile.setOutputFileName(dir.filePath("titled.pdf"));
    printDocument(*doc, toFile, 1, 1);
    EXPECT_TRUE(run("pdfinfo", {dir.filePath("titled.pdf")})
                    .contains(QRegularExpression("Title:\\s+R10 - Registro de pH em Meias Carcaças - Linha 1\\n")))
        << qPrintable(run("pdfinfo", {dir.filePath("titled.pdf")}));
    EXPECT_EQ(toFile.docName(), doc->title);
}

// Printing without a preview: the dialog gets no current page and no known count; the report is
// produced for the printer; a range past the last page prints nothing.
TEST(Printer, PrintsAReportWithoutPreview)
{
    QtTextMeasurer m;
    sample(m); // builds the report
    QTemporaryDir dir;
    int current = -1, count = -1;
    int fromPage = 0;
    PrintJob job;
    QStringList statuses;
    job.status = [&](const QString& s) { statuses << s; };
    job.dialog = [&](QPrinter& printer, int cur, int cnt) {
        current = cur;
        count = cnt;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("direct.pdf"));
        if (fromPage > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(fromPage, fromPage);
        }
        return true;
    };
    EXPECT_TRUE(printReport(sampleReport(), m, {}, job));
    EXPECT_EQ(current, 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(run("pdfinfo", {dir.filePath("direct.pdf")}).contains(QRegularExpression("Pages:\\s+2\\n")));
    EXPECT_TRUE(statuses.contains("Gerando página 2"));
    EXPECT_TRUE(statuses.contains("Imprimindo página 2 de 2"));
    fromPage = 5;
    EXPECT_FALSE(printReport(sampleReport(), m, {}, job));
}

// An archival PDF states its date as the plant's wall time with the offset the plant's zone had
// then (a wall time the clocks skipped or repeated: the offset before the change), the same in
// the Info dictionary and the XMP; pdfinfo run in that zone shows the instant meant.
TEST(ArchivalPdf, DatesStateThePlantsWallTimeWithItsOffset)
{
    QtTextMeasurer m;
    auto doc = sample(m);
    const struct {
        const char* zone;
        QDate date;
        QTime time;
        const char* info;
        const char* xmp;
        const char* shown; // by pdfinfo run in the zone
    } cases[] = {
        {"America/Sao_Paulo",
         {2026, 12, 15},
         {12, 31},
         "D:20261215123100-03'00'",
         "2026-12-15T12:31:00-03:00",
         "Tue Dec 15 12:31:00 2026 -03"},
        {"America/Sao_Paulo",
         {2018, 11, 4},
         {0, 30},
         "D:20181104003000-03'00'",
         "2018-11-04T00:30:00-03:00",
         "Sun Nov  4 01:30:00 2018 -02"}, // skipped: the clock read 01:30
        {"America/Sao_Paulo",
         {2019, 2, 16},
         {23, 30},
         "D:20190216233000-02'00'",
         "2019-02-16T23:30:00-02:00",
         "Sat Feb 16 23:30:00 2019 -02"}, // repeated: the first 23:30
        {"America/Cuiaba",
         {2018, 12, 15},
         {8, 0},
         "D:20181215080000-03'00'",
         "2018-12-15T08:00:00-03:00",
         "Sat Dec 15 08:00:00 2018 -03"},
        {"America/Manaus",
         {2026, 12, 15},
         {12, 31},
         "D:20261215123100-04'00'",
         "2026-12-15T12:31:00-04:00",
         "Tue Dec 15 12:31:00 2026 -04"},
        {"America/Noronha",
         {2026, 12, 15},
         {12, 31},
         "D:20261215123100-02'00'",
         "2026-12-15T12:31:00-02:00",
         "Tue Dec 15 12:31:00 2026 -02"},
        {"UTC", {2026, 12, 15}, {12, 31}, "D:20261215123100Z", "2026-12-15T12:31:00Z", "Tue Dec 15 12:31:00 2026 UTC"},
        {"Asia/Kolkata",
         {2026, 12, 15},
         {12, 31},
         "D:20261215123100+05'30'",
         "2026-12-15T12:31:00+05:30",
         "Tue Dec 15 12:31:00 2026 IST"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.xmp);
        ArchivalPdfInfo info{QStringLiteral("Registro"), QStringLiteral("Linha 1"),
                             QDateTime(c.date, c.time, QTimeZone::utc()), QString(), QTimeZone(c.zone)};
        const QByteArray pdf = archivalPdf(*doc, info);
        EXPECT_TRUE(pdf.contains(QByteArray("/CreationDate (") + c.info + ')'));
        EXPECT_TRUE(pdf.contains(QByteArray("xmp:CreateDate=\"") + c.xmp + '"'));
        EXPECT_TRUE(archiveIntact(pdf));
        const QString file = dir.filePath(QStringLiteral("arquivo.pdf"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(pdf);
        f.close();
        EXPECT_TRUE(isCompletePdf(file));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QString::fromLatin1(c.zone));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("pdfinfo"), {file});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString shown = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("CreationDate:\\s+") +
                                                      QRegularExpression::escape(QString::fromLatin1(c.shown)) +
                                                      QStringLiteral("\\n"))))
            << qPrintable(shown);
    }
}

// Pages streamed into an archival PDF file give the bytes of the whole document made at once,
// and the file is in place only once ended.
TEST(ArchivalPdf, StreamedPagesGiveTheSameFile)
{
    QtTextMeasurer m;
    auto doc = sample(m);
    const ArchivalPdfInfo info{QStringLiteral("Registro"), QStringLiteral("Linha 1"),
                               QDateTime(QDate(2026, 12, 15), QTime(12, 31), QTimeZone::utc()),
                               QStringLiteral("R10 linha=1"), QTimeZone("America/Sao_Paulo")};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("arquivo.pdf"));
    {
        ArchivalPdfFile sink(file, info);
        sink.begin(*doc, doc->pageCount());
        for (const Page& p : doc->pages)
            sink.page(p);
        EXPECT_FALSE(QFileInfo::exists(file));
        sink.end();
        EXPECT_EQ(sink.pages(), doc->pageCount());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes == archivalPdf(*doc, info));
        EXPECT_EQ(sink.sha256(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        EXPECT_TRUE(archiveIntact(bytes));
    }
    // A sink left before its end leaves nothing behind.
    {
        ArchivalPdfFile sink(dir.filePath(QStringLiteral("interrompido.pdf")), info);
        sink.begin(*doc, doc->pageCount());
        sink.page(doc->pages.front());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("arquivo.pdf")});
}
