#pragma once
// Text measurement, the one place where fonts meet the layout. Production measures and breaks
// every text once, through this interface, in millimetres; renderers draw the lines as given.
// FixedMetricMeasurer needs no GUI (pagination tests); QtTextMeasurer uses the real fonts at a
// reference resolution of 1200 dpi, the resolution the renderers draw at.

#include "definition.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace report {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double textWidth(const Font& font, const QString& text) = 0; // mm
    virtual double lineHeight(const Font& font) = 0;                     // mm

    // Lines of text broken to fit width (at blanks; a word longer than the width is broken
    // between characters; line feeds always break). Results are cached.
    QStringList wrap(const Font& font, const QString& text, double width);
    // The longest beginning of text that fits width with "…" after it (blanks before the "…"
    // dropped); just "…" when no character fits. The text itself when it fits whole.
    QString elide(const Font& font, const QString& text, double width);
    // The largest size, in steps of 0.1 point from the font's size down to minSize, at which
    // text fits width; minSize when none does.
    double fittingSize(const Font& font, const QString& text, double width, double minSize);

private:
    QStringList doWrap(const Font& font, const QString& text, double width);
    struct WrapKey {
        Font font;
        double width;
        QString text;
        bool operator==(const WrapKey&) const = default;
    };
    friend size_t qHash(const WrapKey& k, size_t seed) noexcept { return qHashMulti(seed, k.font, k.width, k.text); }
    QHash<WrapKey, QStringList> m_wrapCache;
};

// Every character is half an em wide (bold: 0.55 em); a line is 1.2 em. Deterministic.
class FixedMetricMeasurer : public TextMeasurer {
public:
    double textWidth(const Font& font, const QString& text) override;
    double lineHeight(const Font& font) override;
};

class QtTextMeasurer : public TextMeasurer {
public:
    QtTextMeasurer(); // needs a QGuiApplication; checks how "Arial" resolves
    ~QtTextMeasurer() override;
    double textWidth(const Font& font, const QString& text) override;
    double lineHeight(const Font& font) override;

private:
    struct Metrics;
    Metrics& metrics(const Font& font);
    // Each font's metrics and the widths measured with it; the last font asked for is found
    // without hashing (a band's texts mostly share one).
    QHash<Font, std::shared_ptr<Metrics>> m_metrics;
    Font m_lastFont;
    Metrics* m_last = nullptr;
    qsizetype m_widthCount = 0;
};

struct FontResolution {
    QString requested;
    QString resolved; // the family the font system gives
    bool metricCompatible = false;
};
// How "Arial" resolves on this machine. Liberation Sans (or Arial itself) has Arial's metrics;
// any other family moves line breaks and page breaks.
FontResolution checkArialResolution();
// Runs the check once and warns on the error stream when the fallback is not metric compatible.
bool warnIfArialNotMetricCompatible();

} // namespace report
