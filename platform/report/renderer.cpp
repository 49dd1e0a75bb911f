// The renderers: painting one page of the model with QPainter (fonts, alignment, frames, and
// white fills over empty paper left out), the PDF writer, the printer sink and page images.
#include "renderer.h"

#include "platform/io/atomic_file.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QDir>
#include <QImageWriter>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace report {

namespace {

constexpr double kRasterDpi = 1200.0;

QFont qfontOf(const Font& f)
{
    QFont q(f.family);
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

Qt::Alignment qalign(HAlign a)
{
    switch (a) {
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

bool isWhite(const QColor& c)
{
    return c.isValid() && c.alpha() == 255 && c.red() == 255 && c.green() == 255 && c.blue() == 255;
}

// What has been drawn on the page so far, on a coarse grid of cells: a white fill over cells
// where nothing lies yet changes nothing on white paper, so it is left out. The inside of a
// white frame counts as empty; only its outline lies there.
class Coverage {
public:
    Coverage(double widthMm, double heightMm)
        : m_cols(std::max(1, int(std::ceil(widthMm / kCell)))),
          m_rows(std::max(1, int(std::ceil(heightMm / kCell)))),
          m_cells(size_t(m_cols) * size_t(m_rows), false)
    {
    }

    void mark(const QRectF& mm)
    {
        forCells(mm, [&](size_t i) {
            m_cells[i] = true;
            return false;
        });
    }
    void markOutline(const QRectF& mm, double pen)
    {
        const double h = pen / 2;
        mark(QRectF(mm.left() - h, mm.top() - h, mm.width() + pen, pen));
        mark(QRectF(mm.left() - h, mm.bottom() - h, mm.width() + pen, pen));
        mark(QRectF(mm.left() - h, mm.top() - h, pen, mm.height() + pen));
        mark(QRectF(mm.right() - h, mm.top() - h, pen, mm.height() + pen));
    }
    bool any(const QRectF& mm) const
    {
        return forCells(mm, [&](size_t i) { return bool(m_cells[i]); });
    }

private:
    static constexpr double kCell = 4.0; // mm

    // Calls f for every cell the rectangle touches (edges included) until f returns true.
    template <typename F> bool forCells(const QRectF& mm, F f) const
    {
        const QRectF r = mm.normalized();
        const int c0 = std::clamp(int(std::floor(r.left() / kCell)), 0, m_cols - 1);
        const int c1 = std::clamp(int(std::floor(r.right() / kCell)), 0, m_cols - 1);
        const int r0 = std::clamp(int(std::floor(r.top() / kCell)), 0, m_rows - 1);
        const int r1 = std::clamp(int(std::floor(r.bottom() / kCell)), 0, m_rows - 1);
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                if (f(size_t(y) * size_t(m_cols) + size_t(x)))
                    return true;
        return false;
    }

    int m_cols, m_rows;
    std::vector<bool> m_cells;
};

// Lines of text laid out once and drawn again wherever they come back: destinations, statuses,
// pH values and labels repeat on every page, and shaping a line costs more than drawing it.
// Each line is laid out as QPainter::drawText lays out one top-aligned line (the painter's
// font, resolved for its device; one line at the rectangle's top, placed by its advance), so
// the output is the same. Two generations of at most kGeneration lines each: a line still in
// use when the newer one fills up moves over, the rest are dropped, so memory stays bounded
// (a register day finds 86 % of its lines with 512 a generation, 87 % with 2,048).
class LineCache {
public:
    void draw(QPainter& p, const QRectF& rect, HAlign align, const QString& text, const Font& font)
    {
        const QTextLayout& layout = lineOf(p, text, font);
        const QTextLine line = layout.lineAt(0);
        double x = rect.x();
        if (align == HAlign::Right)
            x += rect.width() - line.horizontalAdvance();
        else if (align == HAlign::Center)
            x += (rect.width() - line.horizontalAdvance()) / 2;
        line.draw(&p, QPointF(x, rect.y()));
    }

private:
    static constexpr qsizetype kGeneration = 512;
    struct Key {
        QString text;
        Font font;
        int dpi;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) noexcept { return qHashMulti(seed, k.text, k.font, k.dpi); }
    using Lines = QHash<Key, std::shared_ptr<QTextLayout>>;

    const QTextLayout& lineOf(QPainter& p, const QString& text, const Font& font)
    {
        Key key{text, font, p.device() ? p.device()->logicalDpiY() : 0};
        if (auto it = m_newer.constFind(key); it != m_newer.constEnd())
            return **it;
        std::shared_ptr<QTextLayout> layout;
        if (auto it = m_older.find(key); it != m_older.end()) {
            layout = std::move(*it);
            m_older.erase(it);
        } else {
            layout = std::make_shared<QTextLayout>(text, p.font(), p.device());
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(p.layoutDirection());
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            QTextLine line = layout->createLine();
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
            layout->endLayout();
        }
        if (m_newer.size() >= kGeneration) {
            m_older = std::move(m_newer);
            m_newer = Lines();
        }
        return **m_newer.insert(std::move(key), std::move(layout));
    }

    Lines m_newer, m_older;
};

// Texts that the cached line draws as QPainter::drawText would: one line, no decoration drawn
// apart from the glyphs (underlines go through drawText).
bool drawnAsCachedLine(const Primitive& prim)
{
    return !prim.font.underline && !prim.text.contains(u'\n') && !prim.text.contains(u'\t') &&
           !prim.text.contains(u'&');
}

LineCache& lineCache()
{
    thread_local LineCache cache;
    return cache;
}

} // namespace

void paintPage(QPainter& p, const Page& page, double k)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    auto r = [k](const QRectF& mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    std::optional<Font> lastFont;
    Coverage drawn(page.width, page.height);
    // A fill, unless it is white over nothing; what it leaves on the page is marked.
    auto fillOf = [&](const Primitive& prim) -> QColor {
        if (!prim.fill.isValid() || (isWhite(prim.fill) && !drawn.any(prim.rect)))
            return {};
        if (!isWhite(prim.fill))
            drawn.mark(prim.rect);
        return prim.fill;
    };
    for (const Primitive& prim : page.primitives) {
        switch (prim.kind) {
        case PrimitiveKind::Rect: {
            // One rectangle with its outline and its fill.
            const QColor fill = fillOf(prim);
            const bool outline = prim.penWidth > 0;
            if (!fill.isValid() && !outline)
                break;
            if (outline) {
                QPen pen(prim.color);
                pen.setWidthF(prim.penWidth * k);
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
                drawn.markOutline(prim.rect, prim.penWidth);
            } else {
                p.setPen(Qt::NoPen);
            }
            p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
            p.drawRect(r(prim.rect));
            break;
        }
        case PrimitiveKind::Line: {
            drawn.mark(QRectF(prim.rect.topLeft(), prim.rect.bottomRight())
                           .normalized()
                           .adjusted(-prim.penWidth, -prim.penWidth, prim.penWidth, prim.penWidth));
            QPen pen(prim.color);
            pen.setWidthF(prim.penWidth * k);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(prim.rect.left() * k, prim.rect.top() * k),
                       QPointF(prim.rect.right() * k, prim.rect.bottom() * k));
            break;
        }
        case PrimitiveKind::Image:
            drawn.mark(prim.rect);
            p.drawImage(r(prim.rect), prim.image);
            break;
        case PrimitiveKind::Text: {
            const QRectF rect = r(prim.rect);
            if (const QColor fill = fillOf(prim); fill.isValid())
                p.fillRect(rect, fill);
            drawn.mark(prim.rect);
            if (!lastFont || !(*lastFont == prim.font)) {
                p.setFont(qfontOf(prim.font));
                lastFont = prim.font;
            }
            p.setPen(prim.color);
            const int flags = int(qalign(prim.align)) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
            auto draw = [&] {
                if (drawnAsCachedLine(prim))
                    lineCache().draw(p, rect, prim.align, prim.text, prim.font);
                else
                    p.drawText(rect, flags, prim.text);
            };
            if (prim.clip) {
                p.save();
                p.setClipRect(rect, Qt::IntersectClip);
                draw();
                p.restore();
                lastFont.reset();
            } else {
                draw();
            }
            break;
        }
        }
    }
    p.restore();
}

void applyPageLayout(QPagedPaintDevice& device, const PageSetup& setup)
{
    // A standard paper keeps its exact size in points (A4: 595.28 x 841.89)
    const QSizeF mm(setup.paperWidth, setup.paperHeight);
    const QPageSize::PageSizeId id = QPageSize::id(mm, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    const QPageSize size = id != QPageSize::Custom
                               ? QPageSize(id)
                               : QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(size,
                       setup.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

static void pageRange(const Document& doc, int& from, int& to)
{
    if (from <= 0)
        from = 1;
    if (to <= 0 || to > doc.pageCount())
        to = doc.pageCount();
}

void writePdf(const Document& doc, const QString& fileName, int from, int to)
{
    pageRange(doc, from, to);
    io::AtomicFile file(fileName);
    file.create();
    {
        QPdfWriter writer(&file);
        writer.setResolution(static_cast<int>(kRasterDpi));
        writer.setTitle(doc.title.isEmpty() ? doc.name : doc.title);
        writer.setCreator(QStringLiteral("R10"));
        applyPageLayout(writer, doc.setup);
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("Não foi possível gravar o arquivo " + fileName.toStdString());
        const double k = writer.resolution() / 25.4;
        for (int i = from; i <= to; ++i) {
            if (i > from)
                writer.newPage();
            paintPage(painter, doc.pages[static_cast<size_t>(i - 1)], k);
        }
        if (!painter.end())
            throw std::runtime_error("Não foi possível gravar o arquivo " + fileName.toStdString());
    }
    file.commit();
}

PrintSink::PrintSink(QPrinter& printer, int from, int to, std::function<void(int, int)> progress)
    : m_printer(printer), m_from(from > 0 ? from : 1), m_to(to), m_progress(std::move(progress))
{
}

PrintSink::~PrintSink()
{
    // Not ended: the production failed, so the print job is cancelled. Printed to a PDF file,
    // what was written so far is a broken document: it goes too.
    if (m_painter && m_painter->isActive()) {
        m_printer.abort();
        m_painter->end();
        if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty())
            QFile::remove(m_printer.outputFileName());
    }
}

void PrintSink::begin(const Document& header, int pageCount)
{
    m_count = pageCount;
    m_printed = 0;
    // A printer prints a job named as the report's; printed to a PDF file, the job's name becomes
    // the file's title, so the document's own title goes there.
    const bool toPdf = m_printer.outputFormat() == QPrinter::PdfFormat;
    m_printer.setDocName(toPdf && !header.title.isEmpty() ? header.title : header.name);
    applyPageLayout(m_printer, header.setup);
    m_printer.setFullPage(true);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&m_printer))
        throw std::runtime_error("Não foi possível iniciar a impressão");
    m_k = m_printer.resolution() / 25.4;
}

void PrintSink::page(const Page& page)
{
    if (!m_painter || page.number < m_from || (m_to > 0 && page.number > m_to))
        return;
    if (m_progress)
        m_progress(page.number, m_count);
    if (m_printed > 0)
        m_printer.newPage();
    paintPage(*m_painter, page, m_k);
    ++m_printed;
}

void PrintSink::end()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void printDocument(const Document& doc, QPrinter& printer, int from, int to,
                   const std::function<void(int, int)>& progress)
{
    pageRange(doc, from, to);
    PrintSink sink(printer, from, to, progress);
    sink.begin(doc, doc.pageCount());
    for (int i = from; i <= to; ++i)
        sink.page(doc.pages[static_cast<size_t>(i - 1)]);
    sink.end();
}

QImage renderPageImage(const Page& page, double dpi)
{
    const double pxPerMm = dpi / 25.4;
    return renderPageRegion(page, dpi,
                            QRect(0, 0, qMax(1, qRound(page.width * pxPerMm)), qMax(1, qRound(page.height * pxPerMm))));
}

QImage renderPageRegion(const Page& page, double dpi, const QRect& region)
{
    QImage img(region.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    // Text is laid out at 1200 dpi and the drawing scaled down, so widths match the PDF.
    const int refDpm = qRound(kRasterDpi / 0.0254);
    img.setDotsPerMeterX(refDpm);
    img.setDotsPerMeterY(refDpm);
    {
        QPainter p(&img);
        p.translate(-region.x(), -region.y());
        p.scale(dpi / kRasterDpi, dpi / kRasterDpi);
        paintPage(p, page, kRasterDpi / 25.4);
    }
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

QStringList writePngs(const Document& doc, const QString& folder, const QString& prefix, double dpi)
{
    // All pages are written before any is put in place: a failure leaves none of this run.
    std::vector<std::unique_ptr<io::AtomicFile>> files;
    QStringList names;
    for (const Page& page : doc.pages) {
        const QString name = QDir(folder).filePath(prefix + QString::number(page.number) + QStringLiteral(".png"));
        auto& file = files.emplace_back(std::make_unique<io::AtomicFile>(name));
        file->create();
        QImageWriter writer(file.get(), "png");
        if (!writer.write(renderPageImage(page, dpi)))
            throw std::runtime_error("Não foi possível gravar o arquivo " + name.toStdString() + ": " +
                                     writer.errorString().toStdString());
        file->finish();
        names << name;
    }
    for (auto& file : files)
        file->commit();
    return names;
}

bool isCompletePdf(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // the trailer: startxref, the table's offset, %%EOF at the very end
    const qsizetype start = data.lastIndexOf("startxref");
    if (start < 0 || !data.mid(start).trimmed().endsWith("%%EOF"))
        return false;
    bool ok = false;
    const qsizetype xref = data.mid(start + 9, data.indexOf("%%EOF", start) - start - 9).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= start || !data.mid(xref).startsWith("xref"))
        return false;
    // the table: every object in use starts where the table says (a lost piece moves them all)
    QList<QByteArray> lines = data.mid(xref, start - xref).split('\n');
    qsizetype i = 1;
    while (i < lines.size()) {
        const QList<QByteArray> head = lines[i].trimmed().split(' ');
        if (head.size() != 2)
            break;
        const long long first = head[0].toLongLong(), count = head[1].toLongLong();
        ++i;
        for (long long n = 0; n < count; ++n, ++i) {
            if (i >= lines.size())
                return false;
            const QList<QByteArray> entry = lines[i].trimmed().split(' ');
            if (entry.size() != 3)
                return false;
            if (entry[2] != "n")
                continue;
            const qsizetype at = entry[0].toLongLong();
            const QByteArray expected =
                QByteArray::number(first + n) + ' ' + QByteArray::number(entry[1].toInt()) + " obj";
            if (at <= 0 || at >= xref || data.mid(at, expected.size()) != expected)
                return false;
        }
    }
    return i > 1 && lines.size() > i && lines[i].trimmed().startsWith("trailer");
}

} // namespace report
