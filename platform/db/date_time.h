#pragma once
// Date-times as the platform counts them: days since 30 December 1899, time of day as the
// fraction. Conversions to Qt types happen at the edges only.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

struct FormatSettings;

double dayCountFromDateTime(const QDateTime& dt);
double dayCountFromDate(const QDate& d);
QDateTime dateTimeFromDayCount(double dayCount); // local time, no time-zone conversion

// Formats with platform-style tokens: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz,
// "/" and ":" stand for the settings' date and time separators; text in quotes is literal.
// "mm" directly after an "h"/"hh" token means minutes, as on the platform.
QString formatDateTime(const QString& format, double dayCount, const FormatSettings& fs);

// Parses text in the settings' short date format, optionally followed by a time
// ("hh:nn" or "hh:nn:ss"). Returns nothing when the text is not a valid date.
std::optional<double> parseDateTime(const QString& text, const FormatSettings& fs);

// The ISO form "YYYY-MM-DD HH:MM:SS" in which the embedded database stores dates.
QString isoTextFromDayCount(double dayCount);
std::optional<double> dayCountFromIsoText(const QString& text);

} // namespace db
