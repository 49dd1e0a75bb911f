#pragma once
// The page model: what production hands to the renderers. Pages of positioned primitives in
// millimetres from the page's top-left corner. Text arrives already broken into lines, one
// primitive per line, so no renderer wraps text again.

#include "definition.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace report {

enum class PrimitiveKind { Text, Rect, Line, Image };

struct Primitive {
    PrimitiveKind kind = PrimitiveKind::Text;
    QRectF rect; // mm; for lines the two ends are rect.topLeft() and rect.bottomRight()
    // Text: one line, aligned horizontally in rect, top-aligned; clipped to rect when clip.
    QString text;
    Font font;
    HAlign align = HAlign::Left;
    bool clip = false;
    // Pen colour (text colour for text); fill for rectangles and text backgrounds.
    QColor color = Qt::black;
    QColor fill;         // invalid: no fill
    double penWidth = 0; // mm; 0: no outline (rectangles)
    QImage image;        // shared with the definition, so every page draws one object
    // Page numbers are written once the page count is known.
    int variable = -1; // a SystemVariableKind, or -1
};

// Where a printing of a band (or the part of one beside its sub-reports) landed: its height and
// the horizontal extent of what it drew. Kept for checks; renderers ignore it.
struct BandBox {
    QString band;
    QRectF rect;
};

struct Page {
    int number = 0;               // 1-based
    double width = 0, height = 0; // mm
    std::vector<Primitive> primitives;
    std::vector<BandBox> bands;
};

struct Document {
    QString name;  // the print job name
    QString title; // the document's title (PDF metadata); empty: the name
    PageSetup setup;
    std::vector<Page> pages;
    int pageCount() const { return static_cast<int>(pages.size()); }
};

// Takes the pages of a streamed production one at a time (Production::run(PageSink&)).
class PageSink {
public:
    virtual ~PageSink() = default;
    // Before the first page: the document's name and page set-up (no pages) and the page count
    // (0 when the production did not need to learn it first).
    virtual void begin(const Document& header, int pageCount)
    {
        (void)header;
        (void)pageCount;
    }
    // Each page as it is finished, in order; the page is gone once this returns.
    virtual void page(const Page& page) = 0;
    // After the last page of a production that ended normally.
    virtual void end() { }
};

// A sink that keeps every page: the document a buffered production gives.
class DocumentSink : public PageSink {
public:
    std::shared_ptr<Document> document = std::make_shared<Document>();
    void begin(const Document& header, int) override
    {
        document->name = header.name;
        document->title = header.title;
        document->setup = header.setup;
        document->pages.clear();
    }
    void page(const Page& page) override { document->pages.push_back(page); }
};

// One line per primitive, millimetres to 0.1, stable for golden tests:
//   page 1 297.0x210.0
//   text 10.0 20.0 50.0 3.5 "Arial 8 b" left #000000 "Lote"
//   rect 0.0 0.0 100.0 5.0 fill #c0c0c0 pen 0.2 #000000
//   line 0.0 5.0 100.0 5.0 pen 0.3 #000000
//   image 0.0 1.1 45.0 16.4 120x40
QString dumpPage(const Page& page);
// Problems of a produced document, one line each (empty when sound): pages numbered 1..n,
// nothing outside the printable area, no two band boxes overlapping.
QStringList checkDocument(const Document& doc);
QString dumpDocument(const Document& doc);

} // namespace report
