// Display formats: numbers by format sections (digit placeholders, thousands, literal text)
// and the formatting of a data value by its field's display format.
#include "format.h"

#include "platform/db/date_time.h"

#include <QStringList>

#include <cmath>

namespace report {

namespace {

// Splits at semicolons outside quotes.
QStringList sections(const QString& format)
{
    // Splits on every semicolon outside single or double quotes; the quote marks stay in each
    // section so applySection can treat quoted text as literal. There is always at least one
    // section: an empty format gives one empty section, and "a;;b" gives three with the middle one
    // empty.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Puts sep before each digit whose count of remaining digits is a multiple of three: for
// "1234567", n is 7, so separators go before i=1 (6 left) and i=4 (3 left), giving "1,234,567".
// Empty input gives empty output.
QString groupDigits(const QString& digits, QChar sep)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

// Formats the absolute value only; formatFloat decides whether a minus sign is added. The picture
// runs from the first placeholder outside quotes to the last one, so the prefix and suffix are
// whatever lies outside that span.
QString applySection(const QString& section, double value, const db::FormatSettings& fs)
{
    // Read the picture: literal text before the first placeholder, the placeholders, literal after.
    int firstPh = -1, lastPh = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        // The comma and the point count as placeholders too, so "#,##0.00" is read as one unbroken
        // picture.
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
        }
    }
    // Drops the quote marks and keeps the text between them unchanged.
    auto literal = [](const QString& s) {
        QString out;
        QChar q;
        for (QChar c : s) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == u'"' || c == u'\'') {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    // A section with no placeholder prints only its literal text and ignores the value, as in a
    // zero section such as "Nil".
    if (firstPh < 0)
        return literal(section);
    const QString prefix = literal(section.left(firstPh));
    const QString suffix = literal(section.mid(lastPh + 1));
    const QString picture = section.mid(firstPh, lastPh - firstPh + 1);

    const int dot = picture.indexOf(u'.');
    const QString intPart = dot < 0 ? picture : picture.left(dot);
    const QString fracPart = dot < 0 ? QString() : picture.mid(dot + 1);
    // For "#,##0.0#": intPart is "#,##0" (thousands on, minInt 1) and fracPart is "0#" (minFrac 1,
    // maxFrac 2).
    const bool thousands = intPart.contains(u',');
    const int minInt = static_cast<int>(intPart.count(u'0'));
    const int minFrac = static_cast<int>(fracPart.count(u'0'));
    const int maxFrac = minFrac + static_cast<int>(fracPart.count(u'#'));

    // Round half away from zero at maxFrac digits, then write.
    const double scale = std::pow(10.0, maxFrac);
    // The small relative nudge makes binary values stored just under a half round up. For example,
    // 2.675 at scale 100 is 267.4999…, plus 2.675e-7 gives 267.5000003, which rounds to 268, so
    // the result is 2.68.
    double rounded = std::round(std::fabs(value) * scale + 1e-9 * std::fabs(value) * scale) / scale;
    QString digits = QString::number(rounded, 'f', maxFrac);
    QString ip = digits, fp;
    if (maxFrac > 0) {
        // The text is split by position: maxFrac digits after one '.', which QString::number
        // always writes with 'f'.
        ip = digits.left(digits.size() - maxFrac - 1);
        fp = digits.right(maxFrac);
        // Trailing zeros are dropped down to minFrac: "2.50" with minFrac 1 becomes "2.5".
        while (fp.size() > minFrac && fp.endsWith(u'0'))
            fp.chop(1);
    }
    // With no '0' in the integer part, a lone zero disappears, so "#.##" prints 0.5 as ".5".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(u'0');
    // Grouping comes after zero padding, so padded zeros are grouped as well.
    if (thousands)
        ip = groupDigits(ip, fs.thousandSeparator);
    QString out = prefix + ip;
    // The decimal separator appears only when fraction digits remain, so "#.##" prints 3 as "3".
    if (!fp.isEmpty())
        out += fs.decimalSeparator + fp;
    return out + suffix;
}

} // namespace

QString formatFloat(const QString& format, double value, const db::FormatSettings& fs)
{
    if (format.isEmpty())
        return db::Variant::fromDouble(value).toText(fs);
    const QStringList secs = sections(format);
    // The negative and zero sections get the value without its sign, so a negative section must
    // write its own minus as literal text.
    if (value < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return applySection(secs[1], value, fs);
    if (value == 0 && secs.size() >= 3 && !secs[2].isEmpty())
        return applySection(secs[2], value, fs);
    QString s = applySection(secs[0], value, fs);
    if (value < 0) {
        // a negative value that does not round to zero gets a minus sign
        bool nonzero = false;
        // Any digit other than 0 anywhere in the text counts, so -0.004 with "0.00" prints "0.00",
        // not "-0.00".
        for (QChar c : s)
            if (c.isDigit() && c != u'0')
                nonzero = true;
        if (nonzero)
            s.prepend(u'-');
    }
    return s;
}

QString formatValue(const db::Variant& value, const QString& displayFormat, bool blankWhenZero, bool isDateField,
                    const db::FormatSettings& fs)
{
    if (value.isEmptyOrNull())
        return {};
    // A string value in a date field is not treated as a date; it falls through to the text path.
    const bool isDate = value.type() == db::VarType::Date || (isDateField && !value.isString());
    if (isDate) {
        if (displayFormat.isEmpty())
            return db::Variant::fromDate(value.toDate()).toText(fs);
        return db::formatDateTime(displayFormat, value.toDate(), fs);
    }
    if (value.isNumeric()) {
        const double d = value.toDouble();
        // Blanking comes before formatting, so a zero section is never reached when blankWhenZero
        // is set.
        if (blankWhenZero && d == 0)
            return {};
        if (displayFormat.isEmpty())
            return value.toText(fs);
        return formatFloat(displayFormat, d, fs);
    }
    if (blankWhenZero && value.isString()) {
        // text holding a zero is blank too
        bool ok = false;
        const double d = value.toText(fs).trimmed().toDouble(&ok);
        if (ok && d == 0)
            return {};
    }
    return value.toText(fs);
}

} // namespace report
