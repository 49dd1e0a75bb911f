// Day counts (days since 30 December 1899, the time as the fraction) to and from Qt dates, the
// date-time format patterns and the parsing of dates in the short date format, and the ISO text
// the embedded database stores.
#include "date_time.h"

#include "format_settings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <vector>

namespace db {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86'400'000;

// Splits a day count into the date and the milliseconds of the day. Negative counts keep the
// original runtime's rule: the integral part is the day, the absolute fraction the time.
void split(double dayCount, QDate& date, qint64& ms)
{
    // A count no calendar reaches (a corrupt value) gives no date rather than an overflow.
    if (!std::isfinite(dayCount) || std::fabs(dayCount) > 1e9) {
        date = QDate();
        ms = 0;
        return;
    }
    double whole = std::trunc(dayCount);
    ms = std::llround(std::fabs(dayCount - whole) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += dayCount < 0 ? -1 : 1;
    }
    date = kEpoch.addDays(static_cast<qint64>(whole));
}

} // namespace

double dayCountFromDate(const QDate& d) { return double(kEpoch.daysTo(d)); }

// From a date and a time of day, without building a QDateTime: a local QDateTime consults the
// time-zone files on every construction, which made reading dates dominate fetching rows.
double dayCountFromDateAndTime(const QDate& d, const QTime& t)
{
    const double days = dayCountFromDate(d);
    const double frac = double(t.msecsSinceStartOfDay()) / double(kMsPerDay);
    return days >= 0 ? days + frac : days - frac;
}

double dayCountFromDateTime(const QDateTime& dt) { return dayCountFromDateAndTime(dt.date(), dt.time()); }

QDate dateFromDayCount(double dayCount)
{
    QDate date;
    qint64 ms = 0;
    split(dayCount, date, ms);
    return date;
}

QDateTime dateTimeFromDayCount(double dayCount)
{
    QDate date;
    qint64 ms = 0;
    split(dayCount, date, ms);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), QTimeZone::utc());
}

int utcOffsetOfWallTime(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    // The wall time read as UTC; an instant that shows it in the zone is that minus the offset.
    const qint64 wall = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
    // Every instant that can show this wall time lies within a day of it (offsets stay within
    // -12 h and +14 h): the periods of constant offset across that span, in order.
    constexpr qint64 kSpan = 26 * 3600;
    auto at = [](qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()); };
    struct Period {
        qint64 start; // first instant, seconds since the epoch
        int offset;
    };
    std::vector<Period> periods{{wall - kSpan, zone.offsetFromUtc(at(wall - kSpan))}};
    for (const QTimeZone::OffsetData& t : zone.transitions(at(wall - kSpan + 1), at(wall + kSpan)))
        if (t.atUtc.isValid() && t.offsetFromUtc != periods.back().offset)
            periods.push_back({t.atUtc.toSecsSinceEpoch(), t.offsetFromUtc});
    int skippedFrom = periods.front().offset;
    for (size_t i = 0; i < periods.size(); ++i) {
        const qint64 instant = wall - periods[i].offset;
        const bool beforeEnd = i + 1 == periods.size() || instant < periods[i + 1].start;
        if (instant >= periods[i].start && beforeEnd)
            return periods[i].offset; // the first period whose clock shows the wall time
        if (!beforeEnd)
            skippedFrom = periods[i].offset; // the clock left this period before the wall time
    }
    return skippedFrom;
}

QString formatDateTime(const QString& format, double days, const FormatSettings& fs)
{
    QDate d;
    qint64 ms = 0;
    split(days, d, ms);
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(ms));
    const QLocale loc;
    QString out;
    bool lastWasHour = false;
    const int n = int(format.size());
    for (int i = 0; i < n;) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && format[i + run].toLower() == lc)
            ++run;
        if (c == u'"' || c == u'\'') {
            const int end = int(format.indexOf(c, i + 1));
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        switch (lc.unicode()) {
        case 'd':
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += QStringLiteral("%1").arg(d.day(), 2, 10, QChar(u'0'));
            else if (run == 3)
                out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'm':
            if (lastWasHour && run <= 2) {
                out +=
                    run == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QChar(u'0'));
            } else if (run == 1)
                out += QString::number(d.month());
            else if (run == 2)
                out += QStringLiteral("%1").arg(d.month(), 2, 10, QChar(u'0'));
            else if (run == 3)
                out += loc.monthName(d.month(), QLocale::ShortFormat);
            else
                out += loc.monthName(d.month(), QLocale::LongFormat);
            break;
        case 'y':
            if (run <= 2)
                out += QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar(u'0'));
            else
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
            break;
        case 'h':
            out += run == 1 ? QString::number(t.hour()) : QStringLiteral("%1").arg(t.hour(), 2, 10, QChar(u'0'));
            break;
        case 'n':
            out += run == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QChar(u'0'));
            break;
        case 's':
            out += run == 1 ? QString::number(t.second()) : QStringLiteral("%1").arg(t.second(), 2, 10, QChar(u'0'));
            break;
        case 'z':
            out += run < 3 ? QString::number(t.msec()) : QStringLiteral("%1").arg(t.msec(), 3, 10, QChar(u'0'));
            break;
        case '/':
            out += QString(fs.dateSeparator).repeated(run);
            break;
        case ':':
            out += QString(fs.timeSeparator).repeated(run);
            break;
        default:
            out += format.mid(i, run);
            break;
        }
        if (lc == u'h')
            lastWasHour = true;
        else if (lc.isLetter())
            lastWasHour = false;
        i += run;
    }
    return out;
}

std::optional<double> parseDateTime(const QString& text, const FormatSettings& fs)
{
    // Date parts in the order the short date format gives them.
    QString order;
    for (QChar c : fs.shortDateFormat.toLower()) {
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
            order += c;
    }
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    const QString sep = QRegularExpression::escape(QString(fs.dateSeparator));
    const QString tsep = QRegularExpression::escape(QString(fs.timeSeparator));
    const QString pattern =
        QStringLiteral("^\\s*(\\d{1,4})%1(\\d{1,2})%1(\\d{1,4})(?:\\s+(\\d{1,2})%2(\\d{1,2})(?:%2(\\d{1,2}))?)?\\s*$")
            .arg(sep, tsep);
    const QRegularExpression re(pattern);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const int v = m.captured(i + 1).toInt();
        if (order[i] == u'd')
            day = v;
        else if (order[i] == u'm')
            month = v;
        else {
            year = v;
            if (m.captured(i + 1).size() <= 2)
                year += year < 50 ? 2000 : 1900; // two-digit years as the original runtime's century window
        }
    }
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    QTime t(0, 0, 0);
    if (m.capturedLength(4) > 0) {
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0);
        if (!t.isValid())
            return std::nullopt;
    }
    return dayCountFromDateAndTime(d, t);
}

QString isoTextFromDayCount(double days)
{
    QDate d;
    qint64 ms = 0;
    split(days, d, ms);
    return d.toString(QStringLiteral("yyyy-MM-dd ")) +
           QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("HH:mm:ss"));
}

std::optional<double> dayCountFromIsoText(const QString& text)
{
    // The form the embedded database stores, "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", read without a
    // regular expression: a period's report reads hundreds of thousands of them.
    const qsizetype n = text.size();
    if (n == 10 || n == 19) {
        bool shaped = text[4] == u'-' && text[7] == u'-' &&
                      (n == 10 || ((text[10] == u' ' || text[10] == u'T') && text[13] == u':' && text[16] == u':'));
        int v[6] = {0, 0, 0, 0, 0, 0};
        const int start[6] = {0, 5, 8, 11, 14, 17}, width[6] = {4, 2, 2, 2, 2, 2};
        for (int k = 0; shaped && k < (n == 10 ? 3 : 6); ++k)
            for (int j = 0; shaped && j < width[k]; ++j) {
                const char16_t c = text[start[k] + j].unicode();
                shaped = c >= u'0' && c <= u'9';
                v[k] = v[k] * 10 + (c - u'0');
            }
        if (shaped) {
            const QDate d(v[0], v[1], v[2]);
            const QTime t(v[3], v[4], v[5]);
            if (!d.isValid() || !t.isValid())
                return std::nullopt;
            return dayCountFromDateAndTime(d, t);
        }
    }
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    QTime t(0, 0, 0);
    if (m.capturedLength(4) > 0) {
        int ms = 0;
        if (m.capturedLength(7) > 0)
            ms = m.captured(7).leftJustified(3, u'0').toInt();
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0,
                  ms);
        if (!t.isValid())
            return std::nullopt;
    }
    return dayCountFromDateAndTime(d, t);
}

} // namespace db
