#pragma once
// Formatting settings used when values are written as text or read from text: decimal and
// group separators, the short date format and the time format. One process-wide instance
// (current()) that the library configures at start-up; callers may pass their own.

#include <QChar>
#include <QString>

namespace db {

struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy"); // platform-style format tokens
    QString longTimeFormat = QStringLiteral("hh:nn:ss");

    // The settings of the system locale (QLocale::system()), short date format included.
    static FormatSettings fromSystemLocale();

    // The process-wide settings. Start-up of the library sets them.
    static FormatSettings& current();
};

} // namespace db
