#pragma once
// The page viewer of the preview window: shows the pages of a report as they are produced,
// moves between them, zooms (page width, whole page, a percentage), scrolls, reports its status
// (progress while producing or printing) and prints the report through the print dialog.

#include "page_model.h"
#include "print_job.h"
#include "production.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <memory>

namespace report {

enum class ZoomSetting { PageWidth, WholePage, Percentage };

class PageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageViewer(QWidget* parent = nullptr);
    ~PageViewer() override;

    // The report the viewer produces and prints. Not owned.
    void setReport(Report* report);
    Report* report() const { return m_report; }
    // Measurer for production; default: the viewer's own QtTextMeasurer. Not owned.
    void setMeasurer(TextMeasurer* measurer) { m_measurer = measurer; }
    void setProductionOptions(const ProductionOptions& o) { m_options = o; }

    // Produces the report for the screen. Page 1 is shown as soon as it is finished and later
    // pages can be visited as they come, with the page count shown as "…" until it is known;
    // the widget keeps handling input meanwhile. Errors of production (events, data sets) reach
    // the caller; the viewer then shows no pages. cancel() (also hiding the viewer's window)
    // stops production at the next page: produce() then returns with no pages.
    void produce();
    void cancel();
    // Shows pages produced elsewhere.
    void setDocument(std::shared_ptr<const Document> doc);
    std::shared_ptr<const Document> document() const { return m_doc; }
    bool busy() const { return m_busy; }

    // Navigation. Page numbers are 1-based; gotoPage clamps to the pages there are.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int page);
    int absolutePageNo() const { return m_page; }
    // Pages that can be shown: while producing, those finished so far.
    int pageCount() const { return m_producing ? m_finished : (m_doc ? m_doc->pageCount() : 0); }
    // The page count is known (production has ended, or the report learnt it in a first pass).
    bool pageCountKnown() const { return !m_producing || m_knownCount > 0; }

    // Zoom. zoomPercentage() is the percentage in effect (also for the fitted settings).
    void setZoomSetting(ZoomSetting z);
    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomPercentage(int percent); // switches to Percentage
    int zoomPercentage() const;

    // Scrolling in pixels: position, range (the whole content), visible size and step.
    int verticalScrollPosition() const;
    void setVerticalScrollPosition(int pos);
    int verticalScrollRange() const;
    int clientHeight() const;
    int verticalScrollStep() const;
    int horizontalScrollPosition() const;
    void setHorizontalScrollPosition(int pos);
    int horizontalScrollRange() const;
    int clientWidth() const;
    int horizontalScrollStep() const;

    // The viewer's keys, also for a page field beside it: Page Up/Down scroll by ten steps
    // and, at the top/bottom edge, move to the prior page's bottom / the next page's top;
    // Home/End scroll to the top/bottom, with Ctrl alone the first/last page; the arrows scroll
    // one step. Returns whether the key is one of these.
    bool scrollKey(int key, Qt::KeyboardModifiers modifiers);

    QString statusText() const { return m_status; }

    // Prints: asks the print dialog (page range, the current page offered), produces the report
    // again for the printer and prints the pages chosen. Ignored while busy. Returns whether
    // anything was printed. Errors of production or printing reach the caller.
    bool print();
    // Stands in for the print dialog (tests, unattended runs): gets the printer, the current
    // page and the page count; returns false to cancel.
    PrintDialogFunction printDialog;

    static constexpr int kPageSpacing = 30; // pixels round the page
    // Above this many screen pixels a page is drawn around the part in view only.
    static constexpr double kWholePagePixels = 6e6;

signals:
    void pageChanged(int page);
    // While producing: a page is finished and can be visited.
    void pagesFinished(int count);
    void statusChanged(const QString& text);
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void setStatus(const QString& s);
    double pixelsPerMm() const;
    QSize pageSizePx() const;
    void updateScrollBars();
    void pageStatus();
    void ensureMeasurer();

    Report* m_report = nullptr;
    TextMeasurer* m_measurer = nullptr;
    std::unique_ptr<TextMeasurer> m_ownMeasurer;
    ProductionOptions m_options;
    std::shared_ptr<const Document> m_doc;
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percent = 100;
    bool m_busy = false;
    bool m_producing = false;
    bool m_cancel = false;
    int m_finished = 0;   // while producing: pages finished so far
    int m_knownCount = 0; // while producing: the count learnt in a first pass, 0 until then
    QString m_status;
    // the current page (or the part of it around the view) drawn at the current zoom and the
    // screen's pixel ratio; m_cacheRect is that part in page pixels
    QImage m_cache;
    int m_cachePage = 0;
    double m_cacheScale = 0;
    qreal m_cacheDpr = 0;
    QRect m_cacheRect;
};

} // namespace report
