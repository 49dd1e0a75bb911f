#pragma once
// The SQL logic files in sql/: blocks of a directive, bind lines and Oracle text, with the
// expected rows after "----". Read and run by the embedded database's test and by the site suite
// that runs the same files on a real Oracle: each supplies how its database runs a block, the
// walk over the blocks and the comparison of rows are here.
//
//   sqlite                  raw SQLite lines (fixture changes), up to a blank line
//   statement ok            Oracle text that must run without error
//   query [rowsort]         Oracle text; after "----" the column names, then the rows
//   error <text>            Oracle text whose translation or run fails with a message holding <text>
// Lines right after the directive of the form ":NAME kind value" bind parameters
// (kind: int, float, text, date, daycount, null). Values print as text, NULL as NULL, joined by "|".
// A text line "@name" stands for the report's stored statement reports/ph_register/sql/name.sql,
// as the report sends it; "@name :PARAM IN (1,2) ..." composes it as the window does for a run:
// each " = :PARAM" (any letter case) becomes " IN (1,2)".

#include "platform/db/db_error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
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

// The text a line "@name [:PARAM IN (list)]..." stands for (see above).
inline QStringList storedStatement(const QString& line)
{
    static const QRegularExpression reference(QStringLiteral("^@(\\w+)((?:\\s+:\\w+\\s+IN\\s+\\([^)]*\\))*)\\s*$"));
    static const QRegularExpression inList(QStringLiteral(":(\\w+)\\s+IN\\s+(\\([^)]*\\))"));
    const QRegularExpressionMatch m = reference.match(line);
    EXPECT_TRUE(m.hasMatch()) << "bad statement reference " << line.toStdString();
    QFile f(QStringLiteral(R10_TEST_SOURCE_DIR "/reports/ph_register/sql/%1.sql").arg(m.captured(1)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    for (auto it = inList.globalMatch(m.captured(2)); it.hasNext();) {
        const QRegularExpressionMatch p = it.next();
        text.replace(QRegularExpression(QStringLiteral(" = :") + p.captured(1) + QStringLiteral("\\b"),
                                        QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral(" IN ") + p.captured(2));
    }
    return text.split(u'\n');
}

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
            else if (inExpected)
                b.expected << lines[i];
            else if (lines[i].startsWith(u'@'))
                b.text << storedStatement(lines[i]);
            else
                b.text << lines[i];
            ++i;
        }
        blocks.push_back(std::move(b));
    }
    return blocks;
}

// A query's result as the files write it: the column names, then one line per row with the
// values joined by "|". `note` is shown when the rows differ (the statement actually run).
struct QueryRows {
    QStringList columns;
    QStringList rows;
    QString note;
};

// How one database runs the blocks. Each function throws db::DatabaseError when the database
// refuses the text.
struct SqlLogicDatabase {
    std::function<void(const QString& text)> sqlite;
    // Runs a statement; returns what it yielded, for the message when an error was expected.
    std::function<QString(const QString& text, const std::vector<Bind>& binds)> statement;
    std::function<QueryRows(const QString& text, const std::vector<Bind>& binds)> query;
    // Whether an error's message is the one an "error <text>" block expects.
    std::function<bool(const QString& want, const QString& message)> errorMatches;
};

// Runs every block of the file at `path` in order on `database`; `label` names the file in
// the failure messages (with the block's line).
inline void runSqlLogicFile(const QString& path, const QString& label, const SqlLogicDatabase& database)
{
    for (const Block& b : readBlocks(path)) {
        SCOPED_TRACE(QStringLiteral("%1:%2").arg(label).arg(b.line).toStdString());
        const QString text = b.text.join(u'\n');
        try {
            if (b.directive == QLatin1String("sqlite")) {
                database.sqlite(text);
            } else if (b.directive == QLatin1String("statement ok")) {
                database.statement(text, b.binds);
            } else if (b.directive.startsWith(QLatin1String("error"))) {
                const QString want = b.directive.mid(5).trimmed();
                QString got;
                try {
                    got = database.statement(text, b.binds);
                } catch (const db::DatabaseError& e) {
                    EXPECT_TRUE(database.errorMatches(want, e.message())) << e.message().toStdString();
                    continue;
                }
                ADD_FAILURE() << "expected an error holding \"" << want.toStdString() << "\"; " << got.toStdString();
            } else if (b.directive.startsWith(QLatin1String("query"))) {
                const QueryRows r = database.query(text, b.binds);
                QStringList rows = r.rows;
                QStringList want = b.expected;
                if (b.directive.contains(QLatin1String("rowsort"))) {
                    rows.sort();
                    if (!want.isEmpty()) {
                        const QString header = want.takeFirst();
                        want.sort();
                        want.prepend(header);
                    }
                }
                EXPECT_EQ(want.join(u'\n').toStdString(),
                          (QStringList{r.columns.join(u'|')} + rows).join(u'\n').toStdString())
                    << r.note.toStdString();
            } else {
                ADD_FAILURE() << "unknown directive " << b.directive.toStdString();
            }
        } catch (const db::DatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

// The files of a folder, as test parameters, and their test names (the file name without
// ".test", "-" as "_").
inline std::vector<std::string> sqlLogicFiles(const QString& folder)
{
    std::vector<std::string> out;
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.test")}, QDir::Files, QDir::Name))
        out.push_back(f.toStdString());
    return out;
}

inline std::string sqlLogicTestName(const ::testing::TestParamInfo<std::string>& info)
{
    QString n = QString::fromStdString(info.param);
    n.chop(5);
    n.replace(u'-', u'_');
    return n.toStdString();
}

} // namespace oracle_test
