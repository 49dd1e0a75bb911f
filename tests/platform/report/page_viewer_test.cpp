// The page viewer as a real widget (offscreen): production with status, navigation, zoom,
// scrolling, keys through QTest, painting, and printing through the dialog seam.

#include "report_fixture.h"

#include "platform/report/page_viewer.h"
#include "platform/report/renderer.h"

#include <QApplication>
#include <QPrintDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace report;
using namespace report_test;

namespace {

struct ViewerFixture : ::testing::Test {
    std::unique_ptr<db::ClientDataSet> ds = numbers(150);
    Pipeline pipe{ds.get()};
    Report r;
    int runs = 0;
    FixedMetricMeasurer measurer;
    PageViewer viewer;

    void SetUp() override
    {
        r.pipeline = &pipe;
        r.pageHeader().height = 15;
        r.pageHeader().add<Label>("h", 0, 0, 100, 8).caption = "Cabeçalho";
        r.detail().height = 5;
        r.detail().add<DBText>("n", 0, 0, 30, 4).fieldName = "N";
        r.beforePrint = [this] { ++runs; };
        viewer.setReport(&r);
        viewer.setMeasurer(&measurer);
        viewer.resize(800, 600);
        viewer.show();
    }
};

} // namespace

TEST_F(ViewerFixture, ProducesOnceWithProgressAndShowsPageOne)
{
    QSignalSpy status(&viewer, &PageViewer::statusChanged);
    QSignalSpy pages(&viewer, &PageViewer::pageChanged);
    viewer.produce();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(viewer.pageCount(), 3); // 53 rows a page
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages[0][0].toInt(), 1);
    QStringList texts;
    for (const auto& s : status)
        texts << s[0].toString();
    // progress until page 1 is there, then the page with its count unknown, then known
    EXPECT_EQ(texts.mid(0, 2), (QStringList{"Gerando página 1", "Página 1 de …"}));
    EXPECT_EQ(viewer.statusText(), "Página 1 de 3");
    // moving between pages does not produce again
    viewer.lastPage();
    viewer.firstPage();
    EXPECT_EQ(runs, 1);
}

// Pages are shown while the rest is produced: page 1 painted at once, the finished pages
// visited, the count unknown until the end; the page in view stays when production ends.
TEST_F(ViewerFixture, ShowsPagesAsTheyAreFinished)
{
    struct Seen {
        int finished, count, page;
        QString status;
        bool busy;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    QColor centre;
    QObject::connect(&viewer, &PageViewer::pagesFinished, &viewer, [&](int n) {
        if (n == 1)
            centre = viewer.viewport()->grab().toImage().pixelColor(viewer.viewport()->rect().center());
        if (n == 2)
            viewer.lastPage();
        seen.push_back({n, viewer.pageCount(), viewer.absolutePageNo(), viewer.statusText(), viewer.busy()});
    });
    viewer.produce();
    const std::vector<Seen> expected{
        {1, 1, 1, "Página 1 de …", true}, {2, 2, 2, "Página 2 de …", true}, {3, 3, 2, "Página 2 de …", true}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(centre, viewer.palette().color(QPalette::Base)); // page 1 on the screen
    EXPECT_FALSE(viewer.busy());
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    EXPECT_EQ(viewer.statusText(), "Página 2 de 3");
}

// Told to stop (or its window closed) while producing, the viewer stops at the next page with
// no error and no pages; it can produce again.
TEST_F(ViewerFixture, StopsProducingWhenToldOrHidden)
{
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        viewer.show();
        int last = 0;
        const auto c = QObject::connect(&viewer, &PageViewer::pagesFinished, &viewer, [&](int n) {
            last = n;
            if (n == 1) {
                if (hide)
                    viewer.hide();
                else
                    viewer.cancel();
            }
        });
        const int before = runs;
        EXPECT_NO_THROW(viewer.produce());
        QObject::disconnect(c);
        EXPECT_EQ(runs, before + 1);
        EXPECT_EQ(last, 1);
        EXPECT_FALSE(viewer.busy());
        EXPECT_EQ(viewer.pageCount(), 0);
        EXPECT_EQ(viewer.absolutePageNo(), 0);
        viewer.show();
        viewer.produce();
        EXPECT_EQ(viewer.pageCount(), 3);
    }
}

TEST_F(ViewerFixture, NavigationClampsAndSignalsEveryChange)
{
    viewer.produce();
    QSignalSpy pages(&viewer, &PageViewer::pageChanged);
    viewer.nextPage();
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    viewer.lastPage();
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    viewer.nextPage(); // already last: nothing
    viewer.priorPage();
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    viewer.gotoPage(99);
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    viewer.gotoPage(-4);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    viewer.priorPage();
    QList<int> seen;
    for (const auto& s : pages)
        seen << s[0].toInt();
    EXPECT_EQ(seen, QList<int>({2, 3, 2, 3, 1}));
    EXPECT_EQ(viewer.statusText(), "Página 1 de 3");
}

TEST_F(ViewerFixture, ZoomSettingsAndScrollRanges)
{
    viewer.produce();
    const int viewportW = viewer.clientWidth();
    EXPECT_EQ(viewer.zoomSetting(), ZoomSetting::PageWidth);
    // page width: the page and its spacing fill the width; no horizontal scrolling
    EXPECT_LE(viewer.horizontalScrollRange(), viewportW);
    EXPECT_GT(viewer.verticalScrollRange(), viewer.clientHeight());

    viewer.setZoomSetting(ZoomSetting::WholePage);
    EXPECT_LE(viewer.verticalScrollRange(), viewer.clientHeight());
    EXPECT_LE(viewer.horizontalScrollRange(), viewer.clientWidth());

    viewer.setZoomPercentage(100);
    const int at100 = viewer.verticalScrollRange();
    EXPECT_EQ(viewer.zoomPercentage(), 100);
    EXPECT_NEAR(at100, 297 / 25.4 * viewer.logicalDpiY() + 2 * PageViewer::kPageSpacing, 2);
    viewer.setZoomPercentage(150);
    EXPECT_GT(viewer.verticalScrollRange(), at100);
    viewer.setZoomPercentage(10);
    EXPECT_EQ(viewer.zoomSetting(), ZoomSetting::Percentage);
    EXPECT_EQ(viewer.zoomPercentage(), 10);

    viewer.setZoomSetting(ZoomSetting::PageWidth);
    viewer.setVerticalScrollPosition(50);
    EXPECT_EQ(viewer.verticalScrollPosition(), 50);
    EXPECT_GT(viewer.verticalScrollStep(), 0);
    viewer.nextPage(); // a new page starts at its top
    EXPECT_EQ(viewer.verticalScrollPosition(), 0);
}

TEST_F(ViewerFixture, KeysMoveAndScroll)
{
    viewer.produce();
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    QTest::keyClick(&viewer, Qt::Key_End);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.verticalScrollPosition(), viewer.verticalScrollRange() - viewer.clientHeight());
    QTest::keyClick(&viewer, Qt::Key_PageDown); // at the bottom: next page, at its top
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    EXPECT_EQ(viewer.verticalScrollPosition(), 0);
    QTest::keyClick(&viewer, Qt::Key_PageUp); // at the top: prior page, at its bottom
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.verticalScrollPosition(), viewer.verticalScrollRange() - viewer.clientHeight());
    QTest::keyClick(&viewer, Qt::Key_Home);
    EXPECT_EQ(viewer.verticalScrollPosition(), 0);
}

TEST_F(ViewerFixture, PaintsThePageOnTheBackground)
{
    viewer.produce();
    viewer.setZoomSetting(ZoomSetting::WholePage);
    const QImage shot = viewer.viewport()->grab().toImage();
    const QColor background = viewer.viewport()->palette().color(QPalette::Dark);
    EXPECT_EQ(QColor(shot.pixel(5, 5)).rgb(), background.rgb());
    // the page: white, with dark text near its top-left corner
    const QSize vp = viewer.viewport()->size();
    const int pageH = vp.height() - 2 * PageViewer::kPageSpacing;
    const int pageW = qRound(pageH * 210.0 / 297.0);
    const int left = (vp.width() - pageW) / 2;
    EXPECT_EQ(QColor(shot.pixel(left + pageW / 2, PageViewer::kPageSpacing + pageH * 3 / 4)), QColor(Qt::white));
    int dark = 0;
    for (int x = left; x < left + pageW / 3; ++x)
        for (int y = PageViewer::kPageSpacing; y < PageViewer::kPageSpacing + pageH / 10; ++y)
            if (qGray(shot.pixel(x, y)) < 180)
                ++dark;
    EXPECT_GT(dark, 10);
}

// Printing asks the dialog, produces the report again (its events run again) and prints the
// range chosen: a page range, or the current page offered by the viewer.
TEST_F(ViewerFixture, PrintsAgainThroughTheDialog)
{
    viewer.produce();
    viewer.gotoPage(2);
    QTemporaryDir dir;
    int offeredCurrent = 0, offeredCount = 0;
    QString file;
    QPrinter::PrintRange range = QPrinter::AllPages;
    viewer.printDialog = [&](QPrinter& printer, int current, int count) {
        offeredCurrent = current;
        offeredCount = count;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(range);
        if (range == QPrinter::PageRange)
            printer.setFromTo(2, 3);
        return true;
    };
    auto pagesIn = [](const QString& f) {
        QProcess p;
        p.start("pdfinfo", {f});
        p.waitForFinished();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    struct Case {
        QPrinter::PrintRange range;
        int pages;
    };
    for (Case c : {Case{QPrinter::AllPages, 3}, Case{QPrinter::PageRange, 2}, Case{QPrinter::CurrentPage, 1}}) {
        range = c.range;
        file = dir.filePath(QStringLiteral("p%1.pdf").arg(int(c.range)));
        QSignalSpy status(&viewer, &PageViewer::statusChanged);
        const int before = runs;
        EXPECT_TRUE(viewer.print());
        EXPECT_EQ(runs, before + 1);
        EXPECT_EQ(pagesIn(file), c.pages) << int(c.range);
        bool printing = false;
        for (const auto& s : status)
            printing = printing || s[0].toString().startsWith("Imprimindo página");
        EXPECT_TRUE(printing);
    }
    EXPECT_EQ(offeredCurrent, 2);
    EXPECT_EQ(offeredCount, 3);
    EXPECT_EQ(viewer.absolutePageNo(), 2);

    // cancelled: nothing printed, nothing produced
    viewer.printDialog = [](QPrinter&, int, int) { return false; };
    const int before = runs;
    EXPECT_FALSE(viewer.print());
    EXPECT_EQ(runs, before);

    // a range past the pages shown: nothing produced, no file
    viewer.printDialog = [&](QPrinter& printer, int, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("past.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(4, 5);
        return true;
    };
    EXPECT_FALSE(viewer.print());
    EXPECT_EQ(runs, before);
    EXPECT_FALSE(QFile::exists(dir.filePath("past.pdf")));
    EXPECT_EQ(viewer.statusText(), "Página 2 de 3");
}

// A failure of the report's own logic reaches the caller; the viewer is left usable.
TEST_F(ViewerFixture, ProductionErrorsReachTheCaller)
{
    r.beforePrint = [] { throw std::runtime_error("ORA-00942: table or view does not exist"); };
    EXPECT_THROW(viewer.produce(), std::runtime_error);
    EXPECT_FALSE(viewer.busy());
    EXPECT_EQ(viewer.pageCount(), 0);
    viewer.nextPage(); // no pages: nothing happens
    EXPECT_EQ(viewer.absolutePageNo(), 0);
    r.beforePrint = nullptr;
    viewer.produce();
    EXPECT_EQ(viewer.pageCount(), 3);
}

// The real print dialog: offered with the page range and the current page, accepted as a user
// would; the report prints to the file the printer was given.
TEST_F(ViewerFixture, RealPrintDialogOffersRangeAndCurrentPage)
{
    viewer.produce();
    viewer.gotoPage(3);
    bool sawDialog = false;
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        sawDialog = true;
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));
        EXPECT_EQ(dialog->maxPage(), 3);
        EXPECT_EQ(dialog->printer()->docName(), "Report");
        if (QPrinterInfo::availablePrinters().isEmpty()) { // a PDF in an existing folder is the way out
            const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            const QString folder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
            EXPECT_EQ(dialog->printer()->outputFileName(), QDir(folder).filePath("Report.pdf"));
        }
        dialog->reject();
    });
    EXPECT_FALSE(viewer.print());
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(viewer.busy());
}

// A page too large to draw whole is drawn around the part in view; what shows is the page as
// drawn whole, pixel for pixel, also after scrolling away from the first part drawn.
TEST_F(ViewerFixture, DrawsALargePageAroundTheView)
{
    viewer.produce();
    viewer.setZoomPercentage(300);
    const QImage whole = renderPageImage(viewer.document()->pages[0], 3 * viewer.logicalDpiX());
    ASSERT_GT(double(whole.width()) * whole.height(), PageViewer::kWholePagePixels);
    for (const QPoint scroll : {QPoint(0, 0), QPoint(0, viewer.verticalScrollRange() - viewer.clientHeight())}) {
        viewer.setHorizontalScrollPosition(scroll.x());
        viewer.setVerticalScrollPosition(scroll.y());
        const QImage shot = viewer.viewport()->grab().toImage();
        const QPoint origin(PageViewer::kPageSpacing - viewer.horizontalScrollPosition(),
                            PageViewer::kPageSpacing - viewer.verticalScrollPosition());
        int compared = 0, differing = 0, inked = 0;
        for (int y = 0; y < shot.height(); y += 3) {
            for (int x = 0; x < shot.width(); x += 3) {
                const QPoint onPage = QPoint(x, y) - origin;
                if (!whole.rect().adjusted(1, 1, -1, -1).contains(onPage))
                    continue;
                ++compared;
                inked += qGray(whole.pixel(onPage)) < 128;
                differing += qAbs(qGray(shot.pixel(x, y)) - qGray(whole.pixel(onPage))) > 8;
            }
        }
        EXPECT_GT(compared, 10000) << scroll.y();
        EXPECT_GT(inked, 20) << scroll.y(); // text in view
        EXPECT_LT(differing, compared / 200) << scroll.y();
    }
}

// On a screen of pixel ratio 2 the page is drawn with the screen's own pixels, not drawn for
// ratio 1 and enlarged: inked 2x2 blocks of the shot are not uniform. The binary runs itself
// again under QT_SCALE_FACTOR=2 for this.
TEST_F(ViewerFixture, DrawsWithTheScreensPixelsAtRatioTwo)
{
    if (qEnvironmentVariableIsEmpty("R10_VIEWER_RATIO_TWO")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("R10_VIEWER_RATIO_TWO"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ViewerFixture.DrawsWithTheScreensPixelsAtRatioTwo")});
        ASSERT_TRUE(child.waitForFinished(180000));
        const QString out = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }
    ASSERT_EQ(viewer.viewport()->devicePixelRatioF(), 2.0);
    viewer.produce();
    viewer.setZoomSetting(ZoomSetting::WholePage);
    const QPixmap shot = viewer.viewport()->grab();
    ASSERT_EQ(shot.devicePixelRatio(), 2.0);
    const QImage img = shot.toImage();
    int inked = 0, mixed = 0;
    for (int y = 0; y + 1 < img.height(); y += 2) {
        for (int x = 0; x + 1 < img.width(); x += 2) {
            const QRgb a = img.pixel(x, y), b = img.pixel(x + 1, y), c = img.pixel(x, y + 1),
                       d = img.pixel(x + 1, y + 1);
            if (qGray(a) > 100 && qGray(b) > 100 && qGray(c) > 100 && qGray(d) > 100)
                continue;
            ++inked;
            mixed += !(a == b && b == c && c == d);
        }
    }
    EXPECT_GT(inked, 50);
    EXPECT_GT(mixed, inked / 2) << mixed << " of " << inked;
}
