#include "page_model.h"

#include <cmath>

namespace report {

static QString mm(double v)
{
    double r = std::round(v * 10.0) / 10.0;
    if (r == 0.0)
        r = 0.0; // no "-0.0"
    return QString::number(r, 'f', 1);
}

static QString quoted(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

static QString colour(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

static QString box(const QRectF& r)
{
    return mm(r.x()) + QLatin1Char(' ') + mm(r.y()) + QLatin1Char(' ') + mm(r.width()) + QLatin1Char(' ') + mm(r.height());
}

QString dumpPage(const Page& page)
{
    QString out = QStringLiteral("page %1 %2x%3\n").arg(page.number).arg(mm(page.width), mm(page.height));
    for (const Primitive& p : page.primitives) {
        switch (p.kind) {
        case PrimitiveKind::Text: {
            static const char* aligns[] = {"left", "center", "right"};
            out += QStringLiteral("text ") + box(p.rect) + QLatin1Char(' ') + quoted(p.font.key()) + QLatin1Char(' ')
                + QLatin1String(aligns[static_cast<int>(p.align)]) + QLatin1Char(' ') + colour(p.color);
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
            out += QStringLiteral("line ") + mm(p.rect.left()) + QLatin1Char(' ') + mm(p.rect.top()) + QLatin1Char(' ')
                + mm(p.rect.right()) + QLatin1Char(' ') + mm(p.rect.bottom()) + QStringLiteral(" pen ") + mm(p.penWidth)
                + QLatin1Char(' ') + colour(p.color) + QLatin1Char('\n');
            break;
        case PrimitiveKind::Image:
            out += QStringLiteral("image ") + box(p.rect) + QStringLiteral(" %1x%2\n").arg(p.image.width()).arg(p.image.height());
            break;
        }
    }
    return out;
}

QString dumpDocument(const Document& doc)
{
    QString out;
    for (const Page& p : doc.pages)
        out += dumpPage(p);
    return out;
}

} // namespace report
