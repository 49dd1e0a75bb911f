#pragma once
// Renderers of the page model, all through QPainter: PDF files, printers and images. Every
// renderer draws in device units of a known resolution with fonts at their real point size,
// so text lands where the measurer put it (pages for the screen are drawn at 1200 dpi logical
// resolution and scaled down, which keeps text widths as in the PDF).

#include "page_model.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace report {

// Draws one page. The painter's device has unitsPerMm device units per millimetre (before any
// world transform) and its logical resolution is unitsPerMm * 25.4 dpi.
void paintPage(QPainter& painter, const Page& page, double unitsPerMm);

// The page layout of a document: its page size in millimetres, zero margins.
void applyPageLayout(QPagedPaintDevice& device, const PageSetup& setup);

// Writes every page (or pages from..to, 1-based, inclusive) to a PDF file with the fonts
// embedded as subsets. The file appears whole or not at all (io::AtomicFile). Throws
// std::runtime_error when the file cannot be written.
void writePdf(const Document& doc, const QString& fileName, int fromPage = 0, int toPage = 0);

// Draws streamed pages on a printer set up by the caller as they come: pages from..to
// (1-based, inclusive; 0 = all). begin() starts the print job (std::runtime_error when it
// cannot), end() finishes it; a sink destroyed before end() ends what it began.
class PrintSink : public PageSink {
public:
    PrintSink(QPrinter& printer, int fromPage = 0, int toPage = 0,
              std::function<void(int page, int count)> progress = {});
    ~PrintSink() override;
    void begin(const Document& header, int pageCount) override;
    void page(const Page& page) override;
    void end() override;
    int pagesPrinted() const { return m_printed; }

private:
    QPrinter& m_printer;
    int m_from, m_to, m_count = 0, m_printed = 0;
    std::function<void(int, int)> m_progress;
    std::unique_ptr<QPainter> m_painter;
    double m_k = 1;
};

// Prints pages from..to (1-based, inclusive; 0 = all) on a printer set up by the caller.
// progress (optional) gets the page being printed. Throws std::runtime_error on failure.
void printDocument(const Document& doc, QPrinter& printer, int fromPage = 0, int toPage = 0,
                   const std::function<void(int page, int count)>& progress = {});

// One page as an image at the given resolution, white background.
QImage renderPageImage(const Page& page, double dpi);

// The part `region` of that image (in its pixels) alone: the screen draws what is in view.
QImage renderPageRegion(const Page& page, double dpi, const QRect& region);

// Writes one PNG per page into folder (made when missing), named prefix + page number + ".png";
// the names are taken as they are, never as patterns. Either every page is written or none.
// Returns the files written. Throws std::runtime_error when a file cannot be written.
QStringList writePngs(const Document& doc, const QString& folder, const QString& prefix, double dpi);

// Whether a PDF file is whole: its trailer is at the end and every object its cross-reference
// table lists starts where the table says. A PDF writer that loses its write errors (a printer
// writing to a file) leaves a file that fails this check when any piece was not written.
bool isCompletePdf(const QString& fileName);

} // namespace report
