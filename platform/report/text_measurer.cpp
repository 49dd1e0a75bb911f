// Text measurement: wrapping, eliding and fitting a font size, the fixed-metric measurer, and
// the Qt measurer on a 1200-dpi reference device with the check that Arial resolves to a
// metric-compatible font.
#include "text_measurer.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace report {

namespace {
constexpr double kPointMm = 25.4 / 72.0;
constexpr double kReferenceDpi = 1200.0;
} // namespace

QStringList TextMeasurer::wrap(const Font& font, const QString& text, double width)
{
    WrapKey key{font, width, text};
    auto it = m_wrapCache.constFind(key);
    if (it != m_wrapCache.constEnd())
        return *it;
    QStringList lines = doWrap(font, text, width);
    if (m_wrapCache.size() > 200000)
        m_wrapCache.clear();
    m_wrapCache.insert(key, lines);
    return lines;
}

QString TextMeasurer::elide(const Font& font, const QString& text, double width)
{
    if (textWidth(font, text) <= width)
        return text;
    const QString mark = QStringLiteral("\u2026");
    // prefix widths grow with their length: the longest one that fits, by halving
    int lo = 0, hi = static_cast<int>(text.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (textWidth(font, text.left(mid) + mark) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    int n = lo;
    if (n > 0 && text.at(n - 1).isLowSurrogate())
        --n; // never split a character in two
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n) + mark;
}

double TextMeasurer::fittingSize(const Font& font, const QString& text, double width, double minSize)
{
    const double full = textWidth(font, text);
    if (full <= width || full <= 0)
        return font.size;
    // widths scale with the size; start from the proportional guess and step down to a fit
    Font f = font;
    double size = std::floor(font.size * width / full * 10.0) / 10.0;
    size = std::clamp(size, minSize, font.size);
    for (;;) {
        f.size = size;
        if (size <= minSize || textWidth(f, text) <= width)
            return size;
        size = std::max(minSize, std::round((size - 0.1) * 10.0) / 10.0);
    }
}

QStringList TextMeasurer::doWrap(const Font& font, const QString& text, double width)
{
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString para : paragraphs) {
        if (para.endsWith(QLatin1Char('\r')))
            para.chop(1);
        if (textWidth(font, para) <= width) {
            out << para;
            continue;
        }
        QString line;
        int i = 0;
        const int n = para.size();
        while (i < n) {
            // the next word with the blanks before it
            int j = i;
            while (j < n && para[j].isSpace())
                ++j;
            while (j < n && !para[j].isSpace())
                ++j;
            QString piece = para.mid(i, j - i);
            QString candidate = line + piece;
            if (textWidth(font, candidate) <= width) {
                line = candidate;
                i = j;
                continue;
            }
            if (!line.isEmpty()) {
                out << line;
                line.clear();
                // blanks at a break are dropped
                while (i < n && para[i].isSpace())
                    ++i;
                continue;
            }
            // a word wider than the line: break it between characters, at least one per line
            QString word = piece.trimmed();
            int k = 0;
            while (k < word.size()) {
                int m = 1;
                while (k + m < word.size() && textWidth(font, word.mid(k, m + 1)) <= width)
                    ++m;
                if (k + m >= word.size()) {
                    line = word.mid(k);
                    break;
                }
                out << word.mid(k, m);
                k += m;
            }
            i = j;
        }
        out << line;
    }
    return out;
}

double FixedMetricMeasurer::textWidth(const Font& font, const QString& text)
{
    const double em = font.size * kPointMm;
    return text.size() * em * (font.bold ? 0.55 : 0.5);
}

double FixedMetricMeasurer::lineHeight(const Font& font) { return font.size * kPointMm * 1.2; }

constexpr qsizetype kWidthsKept = 32768;

struct QtTextMeasurer::Metrics {
    QFont font;
    std::unique_ptr<QFontMetricsF> fm;
    double lineHeightMm = 0;
    QHash<QString, double> widths; // mm
};

// The reference device: fonts are measured as on a 1200-dpi page.
static QImage& referenceDevice()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = qRound(kReferenceDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

QtTextMeasurer::QtTextMeasurer() { warnIfArialNotMetricCompatible(); }

QtTextMeasurer::~QtTextMeasurer() = default;

QtTextMeasurer::Metrics& QtTextMeasurer::metrics(const Font& font)
{
    if (m_last && font == m_lastFont)
        return *m_last;
    auto it = m_metrics.find(font);
    if (it != m_metrics.end()) {
        m_lastFont = font;
        m_last = it->get();
        return **it;
    }
    auto m = std::make_shared<Metrics>();
    m->font = QFont(font.family);
    m->font.setPointSizeF(font.size);
    m->font.setBold(font.bold);
    m->font.setItalic(font.italic);
    m->font.setUnderline(font.underline);
    m->font.setHintingPreference(QFont::PreferNoHinting);
    m->fm = std::make_unique<QFontMetricsF>(m->font, &referenceDevice());
    m->lineHeightMm = m->fm->height() / kReferenceDpi * 25.4;
    m_metrics.insert(font, m);
    m_lastFont = font;
    m_last = m.get();
    return *m;
}

double QtTextMeasurer::textWidth(const Font& font, const QString& text)
{
    Metrics& m = metrics(font);
    auto it = m.widths.constFind(text);
    if (it != m.widths.constEnd())
        return *it;
    const double w = m.fm->horizontalAdvance(text) / kReferenceDpi * 25.4;
    // Bounded: a long run measures texts that never come back (sequence numbers, ids), and a
    // register day's repeated texts are measured again at little cost after a clear.
    if (m_widthCount >= kWidthsKept) {
        for (auto& f : m_metrics)
            f->widths.clear();
        m_widthCount = 0;
    }
    m.widths.insert(text, w);
    ++m_widthCount;
    return w;
}

double QtTextMeasurer::lineHeight(const Font& font) { return metrics(font).lineHeightMm; }

FontResolution checkArialResolution()
{
    FontResolution r;
    r.requested = QStringLiteral("Arial");
    QFont f(r.requested);
    f.setPointSizeF(10);
    r.resolved = QFontInfo(f).family();
    r.metricCompatible = r.resolved.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
                         r.resolved.compare(QLatin1String("Liberation Sans"), Qt::CaseInsensitive) == 0 ||
                         r.resolved.compare(QLatin1String("Arimo"), Qt::CaseInsensitive) == 0;
    return r;
}

bool warnIfArialNotMetricCompatible()
{
    static const bool ok = [] {
        const FontResolution r = checkArialResolution();
        if (!r.metricCompatible) {
            std::fprintf(stderr,
                         "\n*** WARNING: the font \"Arial\" resolves to \"%s\", which does not have Arial's metrics.\n"
                         "*** Line breaks and page breaks of every report will differ. Install fonts-liberation\n"
                         "*** (Liberation Sans) so that \"Arial\" resolves to a metric-compatible font.\n\n",
                         qPrintable(r.resolved));
        }
        return r.metricCompatible;
    }();
    return ok;
}

} // namespace report
