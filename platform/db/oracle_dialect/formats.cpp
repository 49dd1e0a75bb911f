// The Decimal number type (exact digits, rounding and truncation), number format models, the
// canonical text of a number, and date format models for TO_CHAR and TO_DATE.
#include "platform/db/oracle_dialect/formats.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <cmath>

namespace db::oracle_dialect {

// ---- Decimal ------------------------------------------------------------------------------

namespace {

// Exact decimal numbers, Oracle number and date format models, and date conversions for TO_CHAR
// and TO_DATE. A Decimal is a sign plus two digit strings, intDigits and fracDigits; normalize
// keeps them free of leading integer zeros and trailing fraction zeros and clears the sign when
// the value is zero. fromDigits is the common constructor: fromDouble, parse, rounded and
// truncated all reduce a number to one digit run plus a decimal-point position and rebuild through
// it. formatNumber rounds the value to the format's fraction positions and then lays the digits
// out right to left. parseDateFormat splits a date format into elements that both formatDate and
// parseDate walk; dates are UTC QDateTimes made by oracleDate, and every failure is a
// ConversionError carrying Oracle's error text.
void normalize(Decimal& d)
{
    int lead = 0;
    while (lead < d.intDigits.size() && d.intDigits[lead] == u'0')
        ++lead;
    d.intDigits.remove(0, lead);
    while (!d.fracDigits.isEmpty() && d.fracDigits.back() == u'0')
        d.fracDigits.chop(1);
    if (d.isZero())
        d.negative = false;
}

// Builds a decimal from a digit string and the position of the decimal point in it.
Decimal fromDigits(bool negative, const QString& digits, int pointPos)
{
    // The point position may fall before, inside or past the digits: "12" with -1 gives 0.012,
    // with 4 gives 1200, and with 1 gives 1.2.
    Decimal d;
    d.negative = negative;
    QString all = digits;
    if (pointPos <= 0) {
        d.fracDigits = QString(-pointPos, u'0') + all;
    } else if (pointPos >= all.size()) {
        d.intDigits = all + QString(pointPos - static_cast<int>(all.size()), u'0');
    } else {
        d.intDigits = all.left(pointPos);
        d.fracDigits = all.mid(pointPos);
    }
    normalize(d);
    return d;
}

} // namespace

Decimal Decimal::fromInt(std::int64_t v)
{
    Decimal d;
    d.negative = v < 0;
    // Magnitude as unsigned, so that the smallest value works too.
    const std::uint64_t mag = v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    // Zero gets empty intDigits, the same form normalize leaves for zero.
    d.intDigits = mag == 0 ? QString() : QString::number(mag);
    return d;
}

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v))
        throw ConversionError(QStringLiteral("ORA-01426: numeric overflow"));
    // Zero returns a default Decimal, as rounded and truncated also do for a zero result.
    if (v == 0)
        return Decimal{};
    // Integral doubles below 1e15 are exact in an int64, so they skip the 15-digit text route;
    // 123.0 gives "123".
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return fromInt(static_cast<std::int64_t>(v));
    // 15 significant digits, as a NUMBER that came through a double holds them.
    const QString e = QString::number(std::fabs(v), 'e', 14); // d.ddddddddddddddde+XX
    // 0.125 gives "1.25000000000000e-01": the digits become "125000000000000" and the exponent is
    // -1.
    const int ePos = static_cast<int>(e.indexOf(u'e'));
    QString digits = e.left(ePos);
    digits.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    // The mantissa has one digit before its point, so the point sits at exponent + 1; for 0.125
    // that is 0, giving fraction "125" once normalize drops the trailing zeros.
    return fromDigits(v < 0, digits, exponent + 1);
}

std::optional<Decimal> Decimal::parse(const QString& text, QChar decimalChar)
{
    // Surrounding whitespace is ignored, and a single leading sign is accepted; a second sign
    // later fails the digit check.
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int exponent = 0;
    const int ePos = static_cast<int>(t.indexOf(QRegularExpression(QStringLiteral("[eE]"))));
    if (ePos >= 0) {
        bool ok = false;
        // An exponent with no digits, as in "1e", fails toInt and rejects the whole text.
        exponent = t.mid(ePos + 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        t = t.left(ePos);
    }
    QString intPart = t;
    QString fracPart;
    // The session's decimal character is tried first, and '.' is also taken, so with ',' both
    // "1,5" and "1.5" parse as 1.5.
    int point = static_cast<int>(t.indexOf(decimalChar));
    if (point < 0 && decimalChar != u'.')
        point = static_cast<int>(t.indexOf(u'.'));
    if (point >= 0) {
        intPart = t.left(point);
        fracPart = t.mid(point + 1);
    }
    // A text that is only a sign or only a decimal point has no digits and is rejected.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return std::nullopt;
    for (QChar c : intPart + fracPart) {
        // Only ASCII digits pass, so group separators, a second point and non-Latin digits all
        // reject the text.
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    // "1.5e2" gives the digits "15" with the point at 1 + 2 = 3, i.e. 150.
    return fromDigits(negative, intPart + fracPart, static_cast<int>(intPart.size()) + exponent);
}

// places counts digits after the point and may be negative; the magnitude rounds half up, so the
// sign is kept and halves go away from zero.
Decimal Decimal::rounded(int places) const
{
    QString digits = intDigits + fracDigits;
    const int pointPos = static_cast<int>(intDigits.size());
    // 123.456 rounded to 1: digits "123456", point 3, keep 4; digit '5' rounds up, giving "1235",
    // i.e. 123.5.
    const int keep = pointPos + places; // digits kept
    if (keep >= digits.size())
        return *this;
    // With keep below zero every digit is dropped, so 5 rounded to -2 is 0; at keep 0, 5 rounded
    // to -1 still looks at its '5' and becomes 10.
    if (keep < 0)
        return Decimal{};
    const bool up = digits[keep] >= u'5';
    digits.truncate(keep);
    int newPoint = pointPos;
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // A carry through all nines adds a digit on the left: 999.96 rounded to 1 becomes "9999",
        // then "0000" with a carry, then "10000" with point 4, i.e. 1000.0.
        if (i < 0) {
            digits.prepend(u'1');
            ++newPoint;
        }
    }
    // Digits dropped left of the point come back as zeros.
    if (newPoint > digits.size())
        digits += QString(newPoint - static_cast<int>(digits.size()), u'0');
    return fromDigits(negative, digits, newPoint);
}

// Drops digits past the given place without rounding; negative places cut integer digits, and
// their places come back as zeros.
Decimal Decimal::truncated(int places) const
{
    QString digits = intDigits + fracDigits;
    const int pointPos = static_cast<int>(intDigits.size());
    const int keep = pointPos + places;
    if (keep >= digits.size())
        return *this;
    // At keep 0 or less nothing is left, so 0.75 truncated to 0 is 0.
    if (keep <= 0)
        return Decimal{};
    digits.truncate(keep);
    // 123.9 truncated to -1 keeps "12" and pads it to "120" so the point stays at 3.
    if (pointPos > digits.size())
        digits += QString(pointPos - static_cast<int>(digits.size()), u'0');
    return fromDigits(negative, digits, pointPos);
}

double Decimal::toDouble() const
{
    QString s = (negative ? QStringLiteral("-") : QString()) + (intDigits.isEmpty() ? QStringLiteral("0") : intDigits);
    if (!fracDigits.isEmpty())
        s += u'.' + fracDigits;
    return s.toDouble();
}

// No leading zero is written before a fraction: 0.5 gives "" + decimalChar + "5", i.e. ".5", and
// -0.5 gives "-.5".
QString numberText(const Decimal& d, const OracleSession& s)
{
    if (d.isZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += d.intDigits;
    if (!d.fracDigits.isEmpty())
        out += s.decimalChar + d.fracDigits;
    return out;
}

// ---- number format models -----------------------------------------------------------------

QString formatNumber(const Decimal& value, const QString& format, const OracleSession& s)
{
    QString fmt = format;
    bool fm = false;
    // FM is recognised only as the format's first two letters; it is stripped before the elements
    // are checked.
    if (fmt.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        fm = true;
        fmt = fmt.mid(2);
    }
    // The error quotes the format as given, FM included.
    const auto invalid = [&] {
        return ConversionError(QStringLiteral("ORA-01481: invalid number format model \"%1\"").arg(format));
    };
    if (fmt.isEmpty())
        throw invalid();
    // Elements: '9', '0', 'D'/'.' (decimal), 'G'/',' (group).
    QString intFmt;
    QString fracFmt;
    QChar decimalOut;
    bool seenDecimal = false;
    for (QChar c : fmt) {
        const QChar u = c.toUpper();
        if (u == u'9' || u == u'0') {
            (seenDecimal ? fracFmt : intFmt) += u;
        } else if (u == u'D' || u == u'.') {
            if (seenDecimal)
                throw invalid();
            seenDecimal = true;
            // 'D' writes the session's decimal character, while '.' always writes a period.
            decimalOut = u == u'D' ? s.decimalChar : u'.';
        } else if (u == u'G' || u == u',') {
            // A group separator must follow at least one digit and come before the decimal, so
            // "G99" and "9.9,9" are both rejected.
            if (seenDecimal || intFmt.isEmpty())
                throw invalid();
            intFmt += u;
        } else {
            throw invalid();
        }
    }
    const int fracPositions = static_cast<int>(fracFmt.size());
    // The value is rounded to the fraction positions before the integer digits are counted, so a
    // carry such as 9.96 with "9.9" becoming 10.0 can overflow the format.
    const Decimal r = value.rounded(fracPositions);

    int intPositions = 0;
    int firstZero = -1; // index among digit positions, from the left
    for (QChar c : intFmt) {
        if (c == u'9' || c == u'0') {
            if (c == u'0' && firstZero < 0)
                firstZero = intPositions;
            ++intPositions;
        }
    }
    // The width counts the format without FM plus one place for the sign: 1234 with "999" gives
    // "####".
    const int width = static_cast<int>(fmt.size()) + 1; // the sign's place in front
    if (r.intDigits.size() > intPositions)
        return QString(width, u'#');

    int shown = static_cast<int>(r.intDigits.size());
    // A '0' element forces digits from its position on: with "9099", 5 shows as three digits,
    // "005".
    if (firstZero >= 0)
        shown = std::max(shown, intPositions - firstZero);
    // Zero with no fraction positions prints "0", but with a fraction it leaves the integer blank:
    // 0.5 with "99.99" gives "   .50".
    if (shown == 0 && fracPositions == 0 && intPositions > 0)
        shown = 1; // zero prints as "0"
    const QString digits = QString(shown - static_cast<int>(r.intDigits.size()), u'0') + r.intDigits;

    // Integer part, right to left.
    QString intOut;
    // Each digit position takes the next digit from the right or a space; a separator shows only
    // if a digit was placed to its left: 1234 with "9G999" gives "1,234", and 234 gives "  234".
    int pos = 0; // digit positions filled from the right
    for (int i = static_cast<int>(intFmt.size()) - 1; i >= 0; --i) {
        const QChar c = intFmt[i];
        if (c == u'9' || c == u'0') {
            intOut.prepend(pos < shown ? digits[shown - 1 - pos] : QChar(u' '));
            ++pos;
        } else {
            // A group separator shows when a digit stands to its left.
            const QChar sep = c == u'G' ? s.groupChar : u',';
            intOut.prepend(pos < shown ? sep : QChar(u' '));
        }
    }
    // The leading space guarantees a blank before the first shown character, so the minus sign
    // below always has a place.
    QString out = QStringLiteral(" ") + intOut;
    if (r.negative) {
        int firstShown = 0;
        while (firstShown < out.size() && out[firstShown] == u' ')
            ++firstShown;
        // The minus goes just before the first shown character; if no integer digit shows, it
        // lands next to the decimal, so -0.5 with "99.99" gives "  -.50".
        out[firstShown - 1] = u'-';
    }
    if (seenDecimal) {
        // Rounding may leave fewer fraction digits than positions, so the rest are filled with
        // zeros.
        QString frac = r.fracDigits + QString(fracPositions - static_cast<int>(r.fracDigits.size()), u'0');
        if (fm) {
            // FM drops trailing zeros that stand in '9' positions.
            int keep = fracPositions;
            // Zeros standing in '0' positions are kept: 1.5 with "FM99.90" gives "1.50", with
            // "FM99.99" gives "1.5", and 1 with "FM99.99" gives "1.".
            while (keep > 0 && fracFmt[keep - 1] == u'9' && frac[keep - 1] == u'0')
                --keep;
            frac.truncate(keep);
        }
        out += decimalOut + frac;
    }
    // FM removes the blank fill and the sign's place around the number.
    if (fm)
        out = out.trimmed();
    return out;
}

// ---- dates -------------------------------------------------------------------------------

void checkDateRange(const QDateTime& dt)
{
    const int year = dt.date().year();
    // An invalid QDateTime is rejected as well as any year outside -4712 to 9999.
    if (!dt.isValid() || year < -4712 || year > 9999)
        throw ConversionError(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
}

// Dates are kept in UTC so that no time-zone offset or daylight-saving gap shifts a stored time.
QDateTime oracleDate(const QDate& day, const QTime& time) { return QDateTime(day, time, QTimeZone::utc()); }

QString isoText(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

std::optional<QDateTime> parseIsoText(const QString& text)
{
    // The time, the seconds and a fraction of a second are each optional; the fraction is matched
    // but dropped.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // An absent time part captures an empty string, which toInt reads as 0, so a bare date gives
    // midnight.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The regular expression checks only the digit counts; an impossible day or hour such as a
    // 31st in a 30-day month or hour 25 is rejected here.
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return oracleDate(d, t);
}

QDateTime dateTimeFromDayCount(double dayCount)
{
    // Oracle's dates run from 4712 BC to 9999 AD; a day count beyond them (a corrupt value)
    // is the error Oracle gives, not an overflow in the arithmetic below.
    if (!std::isfinite(dayCount) || dayCount < kMinDayCount || dayCount >= kMaxDayCount)
        throw ConversionError(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    // The integer part counts days from the epoch day in the code, and the fraction is the time of
    // day: a fraction of 0.5 is 43200 seconds, i.e. noon.
    const double days = std::floor(dayCount);
    // Rounding to the nearest second can reach 86400, which addSecs carries into the next day.
    const qint64 secs = std::llround((dayCount - days) * 86400.0);
    return oracleDate(QDate(1899, 12, 30).addDays(static_cast<qint64>(days))).addSecs(secs);
}

namespace {

// The English names are indexed by month - 1, and day names by QDate::dayOfWeek() - 1, where
// Monday is 1.
const char* const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                               "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kDays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

// AM stands for all four spellings AM, PM, A.M. and P.M.; the written text tells them apart.
enum class Elem {
    Literal,
    YYYY,
    YYY,
    YY,
    Y,
    RRRR,
    RR,
    MM,
    MONTH,
    MON,
    DD,
    DDD,
    D,
    DAY,
    DY,
    HH24,
    HH12,
    MI,
    SS,
    AM,
    FM,
    FX
};

struct FormatElem {
    Elem kind;
    QString text; // literal text, or the element as written (its letter case)
};

std::vector<FormatElem> parseDateFormat(const QString& format)
{
    // The first match wins, so each name comes before any shorter name it starts with: YYYY before
    // YYY, YY and Y; MONTH before MON; HH24 and HH12 before HH; DDD before DD before D; A.M.
    // before AM. HH alone reads as HH12.
    static const std::pair<const char*, Elem> table[] = {
        {"YYYY", Elem::YYYY}, {"RRRR", Elem::RRRR}, {"MONTH", Elem::MONTH}, {"HH24", Elem::HH24}, {"HH12", Elem::HH12},
        {"YYY", Elem::YYY},   {"MON", Elem::MON},   {"DAY", Elem::DAY},     {"DDD", Elem::DDD},   {"A.M.", Elem::AM},
        {"P.M.", Elem::AM},   {"YY", Elem::YY},     {"RR", Elem::RR},       {"MM", Elem::MM},     {"DD", Elem::DD},
        {"DY", Elem::DY},     {"HH", Elem::HH12},   {"MI", Elem::MI},       {"SS", Elem::SS},     {"AM", Elem::AM},
        {"PM", Elem::AM},     {"FM", Elem::FM},     {"FX", Elem::FX},       {"Y", Elem::Y},       {"D", Elem::D},
    };
    std::vector<FormatElem> out;
    int i = 0;
    const int n = static_cast<int>(format.size());
    while (i < n) {
        const QChar c = format[i];
        if (c == u'"') {
            // A double-quoted run is copied as a literal without its quotes; a quote that is never
            // closed rejects the format.
            const int e = static_cast<int>(format.indexOf(u'"', i + 1));
            if (e < 0)
                throw ConversionError(QStringLiteral("ORA-01821: date format not recognized"));
            out.push_back({Elem::Literal, format.mid(i + 1, e - i - 1)});
            i = e + 1;
            continue;
        }
        // Each of these punctuation characters is a one-character literal.
        if (QStringLiteral(" /-,.;:").contains(c)) {
            out.push_back({Elem::Literal, QString(c)});
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& [name, kind] : table) {
            const int len = static_cast<int>(qstrlen(name));
            // Matching ignores letter case, but the element keeps its written text so that names
            // can follow its case.
            if (format.mid(i, len).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                out.push_back({kind, format.mid(i, len)});
                i += len;
                found = true;
                break;
            }
        }
        if (!found)
            throw ConversionError(QStringLiteral("ORA-01821: date format not recognized"));
    }
    return out;
}

// A name in the letter case of the element: "MON" -> "DEC", "Mon" -> "Dec", "mon" -> "dec".
QString cased(const QString& name, const QString& written)
{
    if (written.size() >= 2 && written[0].isUpper() && written[1].isLower())
        return name.left(1).toUpper() + name.mid(1).toLower();
    if (!written.isEmpty() && written[0].isLower())
        return name.toLower();
    return name.toUpper();
}

} // namespace

QString formatDate(const QDateTime& dt, const QString& format)
{
    const auto elems = parseDateFormat(format);
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool fm = false;
    QString out;
    // Numbers are zero-padded to the element's width unless FM is on.
    auto num = [&](int v, int width) {
        QString s = QString::number(v);
        if (!fm && s.size() < width)
            s = QString(width - s.size(), u'0') + s;
        return s;
    };
    for (const FormatElem& e : elems) {
        switch (e.kind) {
        case Elem::Literal:
            out += e.text;
            break;
        case Elem::FM:
            // FM toggles, so a second FM turns the padding back on for the elements after it.
            fm = !fm;
            break;
        case Elem::FX:
            break;
        case Elem::YYYY:
        case Elem::RRRR:
            out += num(d.year(), 4);
            break;
        case Elem::YYY:
            out += num(d.year() % 1000, 3);
            break;
        case Elem::YY:
        case Elem::RR:
            out += num(d.year() % 100, 2);
            break;
        case Elem::Y:
            out += QString::number(d.year() % 10);
            break;
        case Elem::MM:
            out += num(d.month(), 2);
            break;
        case Elem::DD:
            out += num(d.day(), 2);
            break;
        case Elem::DDD:
            out += num(d.dayOfYear(), 3);
            break;
        case Elem::D:
            // dayOfWeek runs Monday 1 to Sunday 7, so % 7 + 1 gives Sunday 1 and Monday 2.
            out += QString::number(d.dayOfWeek() % 7 + 1);
            break;
        case Elem::MONTH: {
            QString m = cased(QString::fromLatin1(kMonths[d.month() - 1]), e.text);
            // Full month and day names are padded to nine characters, the length of the longest
            // name, unless FM is on.
            out += fm ? m : m.leftJustified(9);
            break;
        }
        case Elem::MON:
            out += cased(QString::fromLatin1(kMonths[d.month() - 1]).left(3), e.text);
            break;
        case Elem::DAY: {
            QString m = cased(QString::fromLatin1(kDays[d.dayOfWeek() - 1]), e.text);
            out += fm ? m : m.leftJustified(9);
            break;
        }
        case Elem::DY:
            out += cased(QString::fromLatin1(kDays[d.dayOfWeek() - 1]).left(3), e.text);
            break;
        case Elem::HH24:
            out += num(t.hour(), 2);
            break;
        case Elem::HH12:
            // Hour 0 prints as 12 and hour 13 as 1.
            out += num(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2);
            break;
        case Elem::MI:
            out += num(t.minute(), 2);
            break;
        case Elem::SS:
            out += num(t.second(), 2);
            break;
        case Elem::AM: {
            const bool pm = t.hour() >= 12;
            QString m = e.text.contains(u'.') ? (pm ? QStringLiteral("P.M.") : QStringLiteral("A.M."))
                                              : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
            // The dotted form follows the element as written, and a lower-case first letter gives
            // lower-case output.
            out += e.text[0].isLower() ? m.toLower() : m;
            break;
        }
        }
    }
    return out;
}

QDateTime parseDate(const QString& text, const QString& format)
{
    const auto elems = parseDateFormat(format);
    // Parts the format leaves out come from SYSDATE: the year and month of the local day.
    const QDate today = QDate::currentDate();
    // Day 1 and midnight are the defaults for parts the format leaves out.
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, hasAmPm = false;
    int i = 0;
    const int n = static_cast<int>(text.size());
    auto skipSpaces = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    // At most maxDigits digits are read, so a run of digits with no separators splits by element
    // width, as with YYYYMMDD.
    auto readNumber = [&](int maxDigits) {
        skipSpaces();
        int start = i;
        while (i < n && i - start < maxDigits && text[i].isDigit())
            ++i;
        if (i == start)
            throw ConversionError(
                QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected"));
        return text.mid(start, i - start).toInt();
    };
    auto readMonthName = [&](bool full) {
        skipSpaces();
        for (int m = 0; m < 12; ++m) {
            const QString name = QString::fromLatin1(kMonths[m]);
            const QString want = full ? name : name.left(3);
            if (text.mid(i, want.size()).compare(want, Qt::CaseInsensitive) == 0) {
                i += static_cast<int>(want.size());
                return m + 1;
            }
            // A full month element also accepts the three-letter abbreviation; the full name of
            // each month is tried before its abbreviation.
            if (full && text.mid(i, 3).compare(name.left(3), Qt::CaseInsensitive) == 0) {
                i += 3;
                return m + 1;
            }
        }
        throw ConversionError(QStringLiteral("ORA-01843: not a valid month"));
    };
    for (const FormatElem& e : elems) {
        if (e.kind == Elem::FM || e.kind == Elem::FX)
            continue;
        skipSpaces();
        // Once the input is used up, the remaining elements are skipped rather than rejected.
        if (i >= n)
            break; // missing trailing elements keep their defaults
        switch (e.kind) {
        case Elem::Literal:
            // Any punctuation of the input stands for the format's punctuation.
            while (i < n && !text[i].isLetterOrNumber())
                ++i;
            break;
        case Elem::YYYY:
        case Elem::RRRR: {
            const int start = i;
            year = readNumber(4);
            // Two or fewer digits are completed with a fixed pivot: 49 becomes 2049 and 50 becomes
            // 1950.
            if (e.kind == Elem::RRRR && i - start <= 2)
                year += year < 50 ? 2000 : 1900;
            break;
        }
        case Elem::YYY:
            // YYY, YY and Y keep the leading digits of the current year and replace the rest.
            year = today.year() / 1000 * 1000 + readNumber(3);
            break;
        case Elem::YY:
            year = today.year() / 100 * 100 + readNumber(2);
            break;
        case Elem::RR: {
            const int start = i;
            const int v = readNumber(4);
            year = i - start <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v;
            break;
        }
        case Elem::Y:
            year = today.year() / 10 * 10 + readNumber(1);
            break;
        case Elem::MM:
            month = readNumber(2);
            if (month < 1 || month > 12)
                throw ConversionError(QStringLiteral("ORA-01843: not a valid month"));
            break;
        case Elem::MON:
            month = readMonthName(false);
            break;
        case Elem::MONTH:
            month = readMonthName(true);
            break;
        case Elem::DD:
            day = readNumber(2);
            break;
        case Elem::DDD: {
            const int doy = readNumber(3);
            // The day of the year is counted in the year read so far, so a year element must come
            // before DDD; otherwise the current year is used.
            const QDate d = QDate(year, 1, 1).addDays(doy - 1);
            month = d.month();
            day = d.day();
            break;
        }
        case Elem::D:
            // The day-of-week number and name are read and skipped; they are not checked against
            // the date.
            readNumber(1);
            break;
        case Elem::DAY:
        case Elem::DY:
            while (i < n && text[i].isLetter())
                ++i;
            break;
        case Elem::HH24:
            hour = readNumber(2);
            if (hour > 23)
                throw ConversionError(QStringLiteral("ORA-01850: hour must be between 0 and 23"));
            break;
        case Elem::HH12:
            hour = readNumber(2);
            if (hour < 1 || hour > 12)
                throw ConversionError(QStringLiteral("ORA-01849: hour must be between 1 and 12"));
            break;
        case Elem::MI:
            minute = readNumber(2);
            if (minute > 59)
                throw ConversionError(QStringLiteral("ORA-01851: minutes must be between 0 and 59"));
            break;
        case Elem::SS:
            second = readNumber(2);
            if (second > 59)
                throw ConversionError(QStringLiteral("ORA-01852: seconds must be between 0 and 59"));
            break;
        case Elem::AM: {
            hasAmPm = true;
            const QString w = text.mid(i, 4).toUpper();
            pm = w.startsWith(QLatin1String("PM")) || w.startsWith(QLatin1String("P.M."));
            if (!pm && !w.startsWith(QLatin1String("AM")) && !w.startsWith(QLatin1String("A.M.")))
                throw ConversionError(QStringLiteral("ORA-01855: AM/A.M. or PM/P.M. required"));
            // The input is advanced past the form it actually used, four characters for the dotted
            // form and two otherwise.
            i += w.startsWith(QLatin1String("A.M.")) || w.startsWith(QLatin1String("P.M.")) ? 4 : 2;
            break;
        }
        case Elem::FM:
        case Elem::FX:
            break;
        }
    }
    skipSpaces();
    // Anything left after the last element, other than spaces, is an error.
    if (i < n)
        throw ConversionError(
            QStringLiteral("ORA-01830: date format picture ends before converting entire input string"));
    if (hasAmPm)
        hour = hour % 12 + (pm ? 12 : 0);
    if (month < 1 || month > 12)
        throw ConversionError(QStringLiteral("ORA-01843: not a valid month"));
    const QDate first(year, month, 1);
    // Unlike checkDateRange, parsed years must lie between 1 and 9999.
    if (!first.isValid() || year < 1 || year > 9999)
        throw ConversionError(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    // DD is read without a range check, so the day is checked here against the length of the month
    // once year and month are final.
    if (day < 1 || day > first.daysInMonth())
        throw ConversionError(QStringLiteral("ORA-01847: day of month must be between 1 and last day of month"));
    return oracleDate(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace db::oracle_dialect
