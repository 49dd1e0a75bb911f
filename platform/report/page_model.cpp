// The page model's text dump (the form tests and the speed work compare byte for byte) and the
// consistency check of a produced document.
#include "page_model.h"

#include <cmath>

namespace report {

// std::round rounds half away from zero at 0.1 mm: 1.25 becomes 1.3.
static QString mm(double v)
{
    double r = std::round(v * 10.0) / 10.0;
    // -0.04 rounds to -0.0, which compares equal to 0.0, so assigning 0.0 removes the sign.
    if (r == 0.0)
        r = 0.0; // no "-0.0"
    return QString::number(r, 'f', 1);
}

static QString quoted(const QString& s)
{
    QString out = s;
    // Backslashes are escaped first, so the backslashes added before quotes are not doubled again.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The colour is written as #rrggbb; alpha is not written.
static QString colour(const QColor& c) { return c.name(QColor::HexRgb); }

static QString box(const QRectF& r)
{
    return mm(r.x()) + QLatin1Char(' ') + mm(r.y()) + QLatin1Char(' ') + mm(r.width()) + QLatin1Char(' ') +
           mm(r.height());
}

QString dumpPage(const Page& page)
{
    QString out = QStringLiteral("page %1 %2x%3\n").arg(page.number).arg(mm(page.width), mm(page.height));
    for (const Primitive& p : page.primitives) {
        switch (p.kind) {
        case PrimitiveKind::Text: {
            // Indexed by the HAlign value, so the order of this array must match the enum.
            static const char* aligns[] = {"left", "center", "right"};
            out += QStringLiteral("text ") + box(p.rect) + QLatin1Char(' ') + quoted(p.font.key()) + QLatin1Char(' ') +
                   QLatin1String(aligns[static_cast<int>(p.align)]) + QLatin1Char(' ') + colour(p.color);
            if (p.fill.isValid())
                out += QStringLiteral(" fill ") + colour(p.fill);
            if (p.clip)
                out += QStringLiteral(" clip");
            out += QLatin1Char(' ') + quoted(p.text) + QLatin1Char('\n');
            break;
        }
        case PrimitiveKind::Rect:
            out += QStringLiteral("rect ") + box(p.rect);
            if (p.fill.isValid())
                out += QStringLiteral(" fill ") + colour(p.fill);
            if (p.penWidth > 0)
                out += QStringLiteral(" pen ") + mm(p.penWidth) + QLatin1Char(' ') + colour(p.color);
            out += QLatin1Char('\n');
            break;
        case PrimitiveKind::Line:
            // A line's ends are rect.topLeft() and rect.bottomRight(); QRectF's right() and
            // bottom() are x+width and y+height, with no one-pixel offset.
            out += QStringLiteral("line ") + mm(p.rect.left()) + QLatin1Char(' ') + mm(p.rect.top()) +
                   QLatin1Char(' ') + mm(p.rect.right()) + QLatin1Char(' ') + mm(p.rect.bottom()) +
                   QStringLiteral(" pen ") + mm(p.penWidth) + QLatin1Char(' ') + colour(p.color) + QLatin1Char('\n');
            break;
        case PrimitiveKind::Image:
            // The image is written by its pixel size, not its contents.
            out += QStringLiteral("image ") + box(p.rect) +
                   QStringLiteral(" %1x%2\n").arg(p.image.width()).arg(p.image.height());
            break;
        }
    }
    return out;
}

QStringList checkDocument(const Document& doc)
{
    QStringList problems;
    const PageSetup& s = doc.setup;
    const QRectF printable(QPointF(s.marginLeft, s.marginTop),
                           QPointF(s.pageWidth() - s.marginRight, s.pageHeight() - s.marginBottom));
    // A slack of 0.05 mm on each side lets a primitive that ends on a margin, give or take
    // rounding, pass.
    const QRectF tolerant = printable.adjusted(-0.05, -0.05, 0.05, 0.05);
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        const Page& pg = doc.pages[i];
        // Pages must be numbered 1, 2, 3… in vector order.
        if (pg.number != static_cast<int>(i) + 1)
            problems << QStringLiteral("page %1 is numbered %2").arg(i + 1).arg(pg.number);
        for (const Primitive& p : pg.primitives) {
            // normalized() turns a line drawn right to left or bottom to top into positive sizes
            // before its corners are tested.
            const QRectF r = p.rect.normalized(); // a rule has no height: test its corners
            if (!tolerant.contains(r.topLeft()) || !tolerant.contains(r.bottomRight()))
                problems << QStringLiteral("page %1: outside the printable area: %2")
                                .arg(pg.number)
                                .arg(dumpPage(Page{0, 0, 0, {p}, {}}).section(QLatin1Char('\n'), 1, 1));
        }
        // Every pair of bands on the page is compared once.
        for (size_t a = 0; a < pg.bands.size(); ++a)
            for (size_t b = a + 1; b < pg.bands.size(); ++b) {
                const QRectF overlap = pg.bands[a].rect.intersected(pg.bands[b].rect);
                // An overlap counts only when both of its sides exceed 0.05 mm, so bands that
                // touch edge to edge pass.
                if (overlap.width() > 0.05 && overlap.height() > 0.05)
                    problems << QStringLiteral("page %1: bands %2 and %3 overlap")
                                    .arg(pg.number)
                                    .arg(pg.bands[a].band, pg.bands[b].band);
            }
    }
    return problems;
}

QString dumpDocument(const Document& doc)
{
    QString out;
    // Each page's dump starts with its own "page" line, which separates the pages.
    for (const Page& p : doc.pages)
        out += dumpPage(p);
    return out;
}

} // namespace report
