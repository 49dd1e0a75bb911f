// The formatting settings from a locale, the library's own (dates dd/mm/yyyy whatever the
// locale) and the process-wide current instance.
#include "format_settings.h"

namespace db {

FormatSettings FormatSettings::fromLocale(const QLocale& loc)
{
    FormatSettings fs;
    fs.decimalSeparator = loc.decimalPoint().isEmpty() ? QChar(u'.') : loc.decimalPoint().at(0);
    fs.thousandSeparator = loc.groupSeparator().isEmpty() ? QChar(u',') : loc.groupSeparator().at(0);
    // Qt's short format uses M for months and m for minutes; the original runtime's tokens use m and n.
    QString qf = loc.dateFormat(QLocale::ShortFormat);
    QString f;
    for (QChar c : qf) {
        if (c == u'M')
            f += u'm';
        else if (c == u'/' || c == u'.' || c == u'-')
            f += u'/', fs.dateSeparator = c;
        else
            f += c;
    }
    fs.shortDateFormat = f;
    return fs;
}

FormatSettings FormatSettings::library(const QLocale& locale)
{
    FormatSettings fs = fromLocale(locale);
    fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.dateSeparator = u'/';
    return fs;
}

FormatSettings& FormatSettings::current()
{
    static FormatSettings settings;
    return settings;
}

} // namespace db
