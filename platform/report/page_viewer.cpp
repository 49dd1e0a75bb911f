// The page viewer: producing the report for the screen, the page and zoom state, painting the
// page scaled from the renderer's resolution, scrolling and printing.
#include "page_viewer.h"

#include "print_job.h"
#include "renderer.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <QtMath>

#include <cmath>

namespace report {

PageViewer::PageViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark); // the system's button-shadow colour
    viewport()->setAutoFillBackground(true);
    // Page Up/Down in scrollKey move ten of these 20-pixel steps, 200 pixels.
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    // The status starts out unequal to the empty text, so the first setStatus call, even with an
    // empty string, emits.
    m_status = QStringLiteral("...");
}

PageViewer::~PageViewer() = default;

void PageViewer::setReport(Report* report) { m_report = report; }

void PageViewer::setStatus(const QString& s)
{
    // statusChanged is emitted only when the text really changes.
    if (s == m_status)
        return;
    m_status = s;
    emit statusChanged(s);
}

namespace {

// Thrown from production's progress hooks when the viewer is told to stop.
struct Cancelled { };

} // namespace

// A measurer given with setMeasurer takes precedence. Otherwise the viewer creates its own once
// and keeps it, so later calls reuse the same object.
void PageViewer::ensureMeasurer()
{
    if (!m_measurer) {
        if (!m_ownMeasurer)
            m_ownMeasurer = std::make_unique<QtTextMeasurer>();
        m_measurer = m_ownMeasurer.get();
    }
}

void PageViewer::produce()
{
    // m_busy also guards against re-entry: a key or click handled during processEvents in the
    // hooks below cannot start a second production or a print.
    if (!m_report || m_busy)
        return;
    ensureMeasurer();
    m_busy = m_producing = true;
    m_cancel = false;
    m_knownCount = 0;
    m_finished = 0;
    m_doc.reset();
    m_page = 0;
    m_cachePage = 0;
    ProductionOptions o = m_options;
    // The status hook keeps the window responsive through processEvents. Throwing Cancelled
    // unwinds out of Production::run back to the catch below.
    o.status = [this](const QString& s) {
        if (m_finished == 0) // once a page is shown the status line names it
            setStatus(s);
        QCoreApplication::processEvents();
        if (m_cancel)
            throw Cancelled{};
    };
    o.pageFinished = [this](const Document& doc, int finished) {
        // The document grows as production goes on; the pages before `finished` stay as they are
        // until the end, when the page-count texts are written.
        m_doc = std::shared_ptr<const Document>(std::shared_ptr<const Document>(), &doc);
        // The report knows its page count during production only when it ran a first pass to learn
        // it; otherwise the status shows "…".
        m_knownCount = m_report->secondPass() ? m_report->pageCount() : 0;
        m_finished = finished;
        // The first finished page is shown at once. After that, only the status line follows
        // production, and the user stays on the page in view.
        if (m_page == 0)
            gotoPage(1);
        else
            pageStatus();
        emit pagesFinished(finished);
        QCoreApplication::processEvents();
        if (m_cancel)
            throw Cancelled{};
    };
    // On cancel or error the borrowed document is gone, so every reference to it, including the
    // cached image, must be dropped.
    auto stopped = [this] {
        m_busy = m_producing = false;
        m_doc.reset();
        m_page = 0;
        m_cachePage = 0;
        m_cache = QImage();
        setStatus(QString());
        updateScrollBars();
        viewport()->update();
    };
    std::shared_ptr<Document> doc;
    try {
        doc = Production(*m_report, *m_measurer, o).run();
    } catch (const Cancelled&) {
        stopped();
        return;
    } catch (...) {
        stopped();
        throw;
    }
    // Clearing m_producing switches pageCount() from the finished count to the final document's
    // count.
    m_busy = m_producing = false;
    // The page in view stays; it is drawn again with its page-count texts written.
    const int page = m_page;
    m_doc = std::move(doc);
    // Zeroing m_cachePage forces a repaint, because the final document has its page-count texts
    // written.
    m_cachePage = 0;
    m_page = 0;
    if (pageCount() == 0) {
        updateScrollBars();
        viewport()->update();
        return;
    }
    if (page > 0) {
        // The page in view is clamped in case the final document has fewer pages than were shown;
        // pageChanged is emitted only when that clamp moved it.
        m_page = std::min(page, pageCount());
        updateScrollBars();
        viewport()->update();
        pageStatus();
        if (m_page != page)
            emit pageChanged(m_page);
    } else {
        gotoPage(1);
    }
}

void PageViewer::cancel()
{
    // Only production can be cancelled; a print in progress is not affected.
    if (m_producing)
        m_cancel = true;
}

void PageViewer::setDocument(std::shared_ptr<const Document> doc)
{
    m_doc = std::move(doc);
    // Resetting m_page first keeps gotoPage(1) from being ignored as "the same page".
    m_page = 0;
    m_cachePage = 0;
    if (pageCount() > 0)
        gotoPage(1);
    else {
        updateScrollBars();
        viewport()->update();
    }
}

void PageViewer::firstPage() { gotoPage(1); }
void PageViewer::priorPage() { gotoPage(m_page - 1); }
void PageViewer::nextPage() { gotoPage(m_page + 1); }
void PageViewer::lastPage() { gotoPage(pageCount()); }

void PageViewer::gotoPage(int page)
{
    if (pageCount() == 0)
        return;
    // Out-of-range pages are clamped, so priorPage on page 1 or nextPage on the last page changes
    // nothing.
    page = std::clamp(page, 1, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    updateScrollBars();
    // A new page is always shown from its top.
    verticalScrollBar()->setValue(0);
    viewport()->update();
    pageStatus();
    emit pageChanged(m_page);
}

void PageViewer::pageStatus()
{
    if (m_page <= 0)
        return;
    // While printing (busy but not producing) the status is left to the print job.
    if (m_producing)
        setStatus(m_knownCount > 0 ? QStringLiteral("Página %1 de %2").arg(m_page).arg(m_knownCount)
                                   : QStringLiteral("Página %1 de …").arg(m_page));
    else if (!m_busy)
        setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
}

double PageViewer::pixelsPerMm() const
{
    const Document* d = m_doc.get();
    // Fitting uses the first page's size, or A4 portrait when there is no document; the result is
    // a scale in screen pixels per millimetre.
    const double w = d && !d->pages.empty() ? d->pages.front().width : 210;
    const double h = d && !d->pages.empty() ? d->pages.front().height : 297;
    // The 10-pixel floor keeps the scale positive in a tiny viewport.
    const double availW = std::max(10, viewport()->width() - 2 * kPageSpacing);
    const double availH = std::max(10, viewport()->height() - 2 * kPageSpacing);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        return availW / w;
    case ZoomSetting::WholePage:
        return std::min(availW / w, availH / h);
    default:
        // For example, 100% at 96 dpi is 96/25.4, about 3.78 pixels per millimetre.
        return m_percent / 100.0 * logicalDpiX() / 25.4;
    }
}

int PageViewer::zoomPercentage() const { return qRound(pixelsPerMm() * 25.4 / logicalDpiX() * 100.0); }

void PageViewer::setZoomSetting(ZoomSetting z)
{
    m_zoomSetting = z;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged();
}

void PageViewer::setZoomPercentage(int percent)
{
    m_percent = std::clamp(percent, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

QSize PageViewer::pageSizePx() const
{
    if (!m_doc || m_page <= 0)
        return {};
    const Page& p = m_doc->pages[static_cast<size_t>(m_page - 1)];
    const double k = pixelsPerMm();
    // The current page's own size is scaled by the factor fitted to the first page.
    return QSize(qRound(p.width * k), qRound(p.height * k));
}

void PageViewer::updateScrollBars()
{
    const QSize page = pageSizePx();
    const int contentW = page.isEmpty() ? 0 : page.width() + 2 * kPageSpacing;
    const int contentH = page.isEmpty() ? 0 : page.height() + 2 * kPageSpacing;
    const QSize vp = viewport()->size();
    // The scroll maximum is the content size less the viewport, and 0 when the page fits.
    horizontalScrollBar()->setRange(0, std::max(0, contentW - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, contentH - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
}

int PageViewer::verticalScrollPosition() const { return verticalScrollBar()->value(); }
void PageViewer::setVerticalScrollPosition(int pos) { verticalScrollBar()->setValue(pos); }
// This gives maximum plus page step: the content height when the content is taller than the
// viewport, otherwise the viewport height.
int PageViewer::verticalScrollRange() const { return verticalScrollBar()->maximum() + verticalScrollBar()->pageStep(); }
int PageViewer::clientHeight() const { return viewport()->height(); }
int PageViewer::verticalScrollStep() const { return verticalScrollBar()->singleStep(); }
int PageViewer::horizontalScrollPosition() const { return horizontalScrollBar()->value(); }
void PageViewer::setHorizontalScrollPosition(int pos) { horizontalScrollBar()->setValue(pos); }
int PageViewer::horizontalScrollRange() const
{
    return horizontalScrollBar()->maximum() + horizontalScrollBar()->pageStep();
}
int PageViewer::clientWidth() const { return viewport()->width(); }
int PageViewer::horizontalScrollStep() const { return horizontalScrollBar()->singleStep(); }

void PageViewer::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The fitted zooms depend on the viewport size, so the scroll ranges must follow a resize.
    updateScrollBars();
}

void PageViewer::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (!m_doc || m_page <= 0)
        return;
    const Page& page = m_doc->pages[static_cast<size_t>(m_page - 1)];
    const double k = pixelsPerMm();
    const QSize size = pageSizePx();
    // centred when narrower than the window
    int x = kPageSpacing - horizontalScrollBar()->value();
    // When the page and its margins fit, the horizontal range is 0 and the page is centred
    // instead.
    if (size.width() + 2 * kPageSpacing < viewport()->width())
        x = (viewport()->width() - size.width()) / 2;
    const int y = kPageSpacing - verticalScrollBar()->value();
    const QRect pageRect(QPoint(x, y), size);
    p.fillRect(pageRect, palette().color(QPalette::Base));

    // Drawn with the screen's own pixels (sharp on high-density screens). A page too large to
    // draw whole at once is drawn around the part in view, again when scrolling leaves it.
    const qreal dpr = viewport()->devicePixelRatioF();
    // The visible part of the page, in page pixels from its top-left corner.
    const QRect visible = pageRect.intersected(viewport()->rect()).translated(-pageRect.topLeft());
    if (!visible.isEmpty()) {
        // The cache is redrawn when the page, zoom or pixel ratio changes, or when scrolling
        // leaves the cached part.
        if (m_cache.isNull() || m_cachePage != m_page || m_cacheScale != k || m_cacheDpr != dpr ||
            !m_cacheRect.contains(visible)) {
            QRect region(QPoint(0, 0), size);
            // An A4 page at 4 px/mm with a ratio of 2 is 840×1188×4 ≈ 4e6 device pixels, drawn
            // whole. At 8 px/mm it is about 16e6, so only the region around the view is drawn.
            if (double(size.width()) * size.height() * dpr * dpr > kWholePagePixels) {
                const int mx = viewport()->width() / 2, my = viewport()->height() / 2;
                // Half a viewport of margin on each side lets small scrolls reuse the cache.
                region = visible.adjusted(-mx, -my, mx, my).intersected(region);
            }
            // The region is widened to whole device pixels: the origin is rounded down and the
            // size rounded up.
            const QRect device(QPoint(qFloor(region.x() * dpr), qFloor(region.y() * dpr)),
                               QSize(qCeil(region.width() * dpr), qCeil(region.height() * dpr)));
            // k×25.4×dpr is the page's device pixels per inch.
            m_cache = renderPageRegion(page, k * 25.4 * dpr, device);
            // With the ratio set, drawImage places the image in logical pixels.
            m_cache.setDevicePixelRatio(dpr);
            m_cachePage = m_page;
            m_cacheScale = k;
            m_cacheDpr = dpr;
            m_cacheRect = region;
        }
        p.drawImage(pageRect.topLeft() + m_cacheRect.topLeft(), m_cache);
    }
    p.setPen(palette().color(QPalette::Shadow));
    // The shadow frame is drawn one pixel outside the page.
    p.drawRect(QRect(QPoint(x - 1, y - 1), size + QSize(1, 1)));
}

bool PageViewer::scrollKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrlOnly =
        (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // This is the highest vertical scroll value.
    const int bottom = verticalScrollRange() - clientHeight();
    switch (key) {
    case Qt::Key_PageUp:
        if (v->value() <= 0) {
            if (m_page > 1) {
                priorPage();
                // priorPage has reset the scroll to the top and recomputed the range, so this
                // jumps to the bottom of the prior page.
                v->setValue(verticalScrollRange() - clientHeight());
            }
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        return true;
    case Qt::Key_PageDown:
        if (v->value() >= bottom) {
            // On the last page, Page Down at the bottom does nothing but still counts as handled.
            if (m_page < pageCount()) {
                nextPage();
                v->setValue(0);
            }
        } else {
            v->setValue(v->value() + 10 * v->singleStep());
        }
        return true;
    case Qt::Key_Home:
        if (ctrlOnly)
            firstPage();
        else
            v->setValue(0);
        return true;
    case Qt::Key_End:
        if (ctrlOnly)
            lastPage();
        else
            v->setValue(bottom);
        return true;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        return true;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        return true;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        return true;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        return true;
    default:
        return false;
    }
}

void PageViewer::keyPressEvent(QKeyEvent* e)
{
    if (!scrollKey(e->key(), e->modifiers()))
        QAbstractScrollArea::keyPressEvent(e);
}

void PageViewer::hideEvent(QHideEvent* e)
{
    QAbstractScrollArea::hideEvent(e);
    // Closed (not minimised): nobody is left to see the pages.
    if (!e->spontaneous())
        cancel();
}

bool PageViewer::print()
{
    if (m_busy || !m_report)
        return false;
    ensureMeasurer();
    // m_busy blocks produce() and a second print. The Done guard clears it again if printReport
    // throws.
    m_busy = true;
    struct Done {
        PageViewer* v;
        ~Done() { v->m_busy = false; }
    } done{this};
    PrintJob job;
    job.parent = this;
    job.dialog = printDialog;
    job.currentPage = m_page;
    job.pageCount = pageCount();
    job.status = [this](const QString& s) {
        setStatus(s);
        // User input is excluded, so clicks and keys cannot act while the status is repainted
        // during printing.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const bool printed = printReport(*m_report, *m_measurer, m_options, job);
    // m_busy is cleared before pageStatus, which writes "Página x de y" only when the viewer is
    // not busy.
    m_busy = false;
    pageStatus();
    return printed;
}

} // namespace report
