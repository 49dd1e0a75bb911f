#include "renderer.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <stdexcept>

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
    case HAlign::Center: return Qt::AlignHCenter;
    case HAlign::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

} // namespace

void paintPage(QPainter& p, const Page& page, double k)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    auto r = [k](const QRectF& mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    QString lastFontKey;
    for (const Primitive& prim : page.primitives) {
        switch (prim.kind) {
        case PrimitiveKind::Rect: {
            const QRectF rect = r(prim.rect);
            if (prim.fill.isValid())
                p.fillRect(rect, prim.fill);
            if (prim.penWidth > 0) {
                QPen pen(prim.color);
                pen.setWidthF(prim.penWidth * k);
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(rect);
            }
            break;
        }
        case PrimitiveKind::Line: {
            QPen pen(prim.color);
            pen.setWidthF(prim.penWidth * k);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(prim.rect.left() * k, prim.rect.top() * k), QPointF(prim.rect.right() * k, prim.rect.bottom() * k));
            break;
        }
        case PrimitiveKind::Image:
            p.drawImage(r(prim.rect), prim.image);
            break;
        case PrimitiveKind::Text: {
            const QRectF rect = r(prim.rect);
            if (prim.fill.isValid())
                p.fillRect(rect, prim.fill);
            const QString key = prim.font.key();
            if (key != lastFontKey) {
                p.setFont(qfontOf(prim.font));
                lastFontKey = key;
            }
            p.setPen(prim.color);
            const int flags = int(qalign(prim.align)) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
            if (prim.clip) {
                p.save();
                p.setClipRect(rect, Qt::IntersectClip);
                p.drawText(rect, flags, prim.text);
                p.restore();
                lastFontKey.clear();
            } else {
                p.drawText(rect, flags, prim.text);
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
    const QPageSize size = id != QPageSize::Custom ? QPageSize(id) : QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(size, setup.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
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
    QPdfWriter writer(fileName);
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

void printDocument(const Document& doc, QPrinter& printer, int from, int to, const std::function<void(int, int)>& progress)
{
    pageRange(doc, from, to);
    // A printer prints a job named as the report's; printed to a PDF file, the job's name becomes
    // the file's title, so the document's own title goes there.
    const bool toPdf = printer.outputFormat() == QPrinter::PdfFormat;
    printer.setDocName(toPdf && !doc.title.isEmpty() ? doc.title : doc.name);
    applyPageLayout(printer, doc.setup);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão");
    const double k = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        if (progress)
            progress(i, doc.pageCount());
        if (i > from)
            printer.newPage();
        paintPage(painter, doc.pages[static_cast<size_t>(i - 1)], k);
    }
    painter.end();
}

QImage renderPageImage(const Page& page, double dpi)
{
    const double pxPerMm = dpi / 25.4;
    return renderPageRegion(page, dpi, QRect(0, 0, qMax(1, qRound(page.width * pxPerMm)), qMax(1, qRound(page.height * pxPerMm))));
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

QStringList writePngs(const Document& doc, const QString& pattern, double dpi)
{
    QStringList files;
    for (const Page& page : doc.pages) {
        const QString name = pattern.contains(QLatin1String("%1")) ? pattern.arg(page.number) : pattern;
        if (!renderPageImage(page, dpi).save(name, "PNG"))
            throw std::runtime_error("Não foi possível gravar o arquivo " + name.toStdString());
        files << name;
    }
    return files;
}

} // namespace report
