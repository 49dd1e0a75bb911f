#pragma once
// Oracle's conversions between numbers, dates and text: TO_CHAR with number format models
// (FM, 0, 9, D, G, '.', ','), the canonical text of a number, and date format models for
// TO_CHAR and TO_DATE. Dates travel as ISO text "YYYY-MM-DD HH:MM:SS".

#include "platform/db/oracle_dialect/oracle_session.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace db::oracle_dialect {

// A conversion failure; its message is Oracle's ("ORA-01481: invalid number format model").
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message) : std::runtime_error(message.toStdString()) { }
};

// An exact decimal value: the number as Oracle's NUMBER holds it. Doubles keep 15 significant
// digits, so a stored 2.675 is 2.675 and not 2.67499999...
struct Decimal {
    bool negative = false;
    QString intDigits;  // no leading zeros; empty for zero
    QString fracDigits; // no trailing zeros

    static Decimal fromInt(std::int64_t v);
    static Decimal fromDouble(double v);
    // Parses "12", "-1.5", ".5", "1e3"; the decimal character may be given too.
    static std::optional<Decimal> parse(const QString& text, QChar decimalChar = u'.');
    bool isZero() const { return intDigits.isEmpty() && fracDigits.isEmpty(); }
    // Rounded half away from zero to `places` decimals (places may be negative).
    Decimal rounded(int places) const;
    Decimal truncated(int places) const;
    double toDouble() const;
};

// TO_CHAR(number) without a format: "1,5", ".5", "-3" under the session's decimal character.
QString numberText(const Decimal& d, const OracleSession& s);

// TO_CHAR(number, format).
QString formatNumber(const Decimal& d, const QString& format, const OracleSession& s);

// A DATE as Oracle holds it: a day and a wall-clock time, without a time zone (what is stored
// is what is shown). Kept in a QDateTime fixed to UTC so that no daylight-saving rule of the
// machine applies: every day has 24 hours and every midnight exists. Every date of the dialect
// is made here.
QDateTime oracleDate(const QDate& day, const QTime& time = QTime(0, 0));

// Date-times as the embedded database stores them.
QString isoText(const QDateTime& dt);
std::optional<QDateTime> parseIsoText(const QString& text);
// Oracle's date range as day counts (days since 30 December 1899): 1 January 4712 BC to the
// end of 31 December 9999. Throws ConversionError (ORA-01841) outside it.
inline constexpr double kMinDayCount = -2415019.0; // Julian day 0, 4713 BC
inline constexpr double kMaxDayCount = 2958466.0;  // 10000-01-01
QDateTime dateTimeFromDayCount(double dayCount);
// Throws ConversionError (ORA-01841) for a date outside Oracle's range (after arithmetic).
void checkDateRange(const QDateTime& dt);

// TO_CHAR(date, format) and TO_DATE(text, format).
QString formatDate(const QDateTime& dt, const QString& format);
QDateTime parseDate(const QString& text, const QString& format);

} // namespace db::oracle_dialect
