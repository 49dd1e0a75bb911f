#pragma once
// Formatting settings used when values are written as text or read from text: decimal and
// group separators, the short date format and the time format. One process-wide instance
// (current()) that the library configures at start-up; callers may pass their own.

#include <QChar>
#include <QLocale>
#include <QString>

namespace db {

struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy"); // platform-style format tokens
    QString longTimeFormat = QStringLiteral("hh:nn:ss");

    // The settings of a locale, short date format included.
    static FormatSettings fromLocale(const QLocale& locale);
    static FormatSettings fromSystemLocale() { return fromLocale(QLocale::system()); }

    // The library's own settings: numbers as the system locale writes them, dates always as
    // dd/mm/yyyy with "/" whatever the locale's own date format and separator (15.12.2026 under
    // de_DE), so every date the library prints or reads means the same day everywhere.
    static FormatSettings library(const QLocale& locale = QLocale::system());

    // The process-wide settings. Start-up of the library sets them.
    static FormatSettings& current();
};

} // namespace db
