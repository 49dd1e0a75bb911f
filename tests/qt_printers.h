/*
 * Defines a stream operator for QString and GoogleTest PrintTo overloads for QString and
 * QStringList, each writing the text converted by toStdString, which is UTF-8.
 */
#pragma once
// Lets GoogleTest print Qt strings readably in failure messages.

#include <QString>
#include <QStringList>

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    // The index decides the separator, so a list of "a" and "b" prints as {"a", "b"} and an empty
    // list as {}.
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << '}';
}
