#pragma once
// The SQL logic files in sql/: blocks of a directive, bind lines and Oracle text, with the
// expected rows after "----". Read by the embedded database's test and by the site suite that
// runs the same files on a real Oracle.
//
//   sqlite                  raw SQLite lines (fixture changes), up to a blank line
//   statement ok            Oracle text that must run without error
//   query [rowsort]         Oracle text; after "----" the column names, then the rows
//   error <text>            Oracle text whose translation or run fails with a message holding <text>
// Lines right after the directive of the form ":NAME kind value" bind parameters
// (kind: int, float, text, date, daycount, null). Values print as text, NULL as NULL, joined by "|".

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace oracle_test {

// A value bound to a named parameter.
struct Bind {
    QString name;
    enum Kind { Int, Float, Text, Date, DayCount, Null } kind = Null;
    QString value;
};

struct Block {
    QString directive;
    int line = 0;
    std::vector<Bind> binds;
    QStringList text;
    QStringList expected;
};

inline std::vector<Block> readBlocks(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    std::vector<Block> blocks;
    int i = 0;
    while (i < lines.size()) {
        const QString line = lines[i];
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) {
            ++i;
            continue;
        }
        Block b;
        b.directive = line.trimmed();
        b.line = i + 1;
        ++i;
        while (i < lines.size() && lines[i].startsWith(u':')) {
            const QStringList parts = lines[i].mid(1).split(u' ');
            Bind bind;
            bind.name = parts.value(0);
            const QString kind = parts.value(1);
            bind.value = parts.mid(2).join(u' ');
            bind.kind = kind == QLatin1String("int")        ? Bind::Int
                        : kind == QLatin1String("float")    ? Bind::Float
                        : kind == QLatin1String("text")     ? Bind::Text
                        : kind == QLatin1String("date")     ? Bind::Date
                        : kind == QLatin1String("daycount") ? Bind::DayCount
                                                            : Bind::Null;
            b.binds.push_back(bind);
            ++i;
        }
        bool inExpected = false;
        while (i < lines.size() && !lines[i].trimmed().isEmpty()) {
            if (lines[i] == QLatin1String("----"))
                inExpected = true;
            else
                (inExpected ? b.expected : b.text) << lines[i];
            ++i;
        }
        blocks.push_back(std::move(b));
    }
    return blocks;
}

} // namespace oracle_test
