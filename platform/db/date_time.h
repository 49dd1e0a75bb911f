#pragma once
// Date-times as the original runtime counts them: days since 30 December 1899, time of day as the
// fraction. Conversions to Qt types happen at the edges only.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class QTimeZone;

namespace db {

struct FormatSettings;

// A day count is a calendar day and a wall-clock time, with no time zone: what is stored is
// what is shown, as in an Oracle DATE. No conversion here consults the machine's zone, so a
// day whose local midnight is skipped by daylight saving time is a day like any other.
double dayCountFromDateTime(const QDateTime& dt); // the date and time as dt shows them
double dayCountFromDate(const QDate& d);
double dayCountFromDateAndTime(const QDate& d, const QTime& t);
QDate dateFromDayCount(double dayCount); // invalid for a count no calendar reaches
// The wall-clock date and time of a day count, in a QDateTime fixed to UTC so that no
// daylight-saving rule moves it; read its date() and time(), never convert it to a zone.
QDateTime dateTimeFromDayCount(double dayCount);

// The UTC offset, in seconds, of a wall-clock date and time in `zone`, from the zone's rules (the
// time-zone database): what a clock of that zone showed beside that wall time. A wall time that a
// change of offset skips (the clock jumped over it) or repeats (the clock went back over it) takes
// the offset in force before the change: the skipped 00:30 of 04/11/2018 in America/Sao_Paulo is
// 00:30-03:00 (the instant the clock showed as 01:30-02:00); the repeated 23:30 of 16/02/2019
// there is 23:30-02:00, its first occurrence.
int utcOffsetOfWallTime(const QDate& date, const QTime& time, const QTimeZone& zone);

// Formats with platform-style tokens: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz,
// "/" and ":" stand for the settings' date and time separators; text in quotes is literal.
// "mm" directly after an "h"/"hh" token means minutes, as in the original runtime.
QString formatDateTime(const QString& format, double dayCount, const FormatSettings& fs);

// Parses text in the settings' short date format, optionally followed by a time
// ("hh:nn" or "hh:nn:ss"). Returns nothing when the text is not a valid date.
std::optional<double> parseDateTime(const QString& text, const FormatSettings& fs);

// The ISO form "YYYY-MM-DD HH:MM:SS" in which the embedded database stores dates.
QString isoTextFromDayCount(double dayCount);
std::optional<double> dayCountFromIsoText(const QString& text);

} // namespace db
