#include "format_settings.h"

#include <QLocale>

namespace db {

FormatSettings FormatSettings::fromSystemLocale()
{
    const QLocale loc = QLocale::system();
    FormatSettings fs;
    fs.decimalSeparator = loc.decimalPoint().isEmpty() ? QChar(u'.') : loc.decimalPoint().at(0);
    fs.thousandSeparator = loc.groupSeparator().isEmpty() ? QChar(u',') : loc.groupSeparator().at(0);
    // Qt's short format uses M for months and m for minutes; the platform's tokens use m and n.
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

FormatSettings& FormatSettings::current()
{
    static FormatSettings settings;
    return settings;
}

} // namespace db
