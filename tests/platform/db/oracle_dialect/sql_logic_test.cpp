// Runs the SQL logic files in sql/: Oracle text in, the rows it yields on the plant fixture (or
// the error it raises) out. Each file runs on a fresh database file with the fixture loaded; its
// blocks run in order and share that database.
//
//   sqlite                  raw SQLite lines (fixture changes), up to a blank line
//   statement ok            Oracle text that must run without error
//   query [rowsort]         Oracle text; after "----" the column names, then the rows
//   error <text>            Oracle text whose translation or run fails with a message holding <text>
// Lines right after the directive of the form ":NAME kind value" bind parameters
// (kind: int, float, text, date, daycount, null). Values print as text, NULL as NULL, joined by "|".

#include "oracle_fixture.h"

#include "platform/db/db_error.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace oracle_test;

namespace {

struct Block {
    QString directive;
    int line = 0;
    std::vector<Bind> binds;
    QStringList text;
    QStringList expected;
};

std::vector<Block> readBlocks(const QString& path)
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
            bind.kind = kind == QLatin1String("int")       ? Bind::Int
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

class SqlLogicTest : public ::testing::TestWithParam<std::string> { };

TEST_P(SqlLogicTest, File)
{
    const QString file = QString::fromStdString(GetParam());
    const QString path = QStringLiteral(ORACLE_SQL_TEST_DIR "/") + file;
    OracleDb db;
    db.loadPlantFixture();
    for (const Block& b : readBlocks(path)) {
        const QString where = QStringLiteral("%1:%2").arg(file).arg(b.line);
        SCOPED_TRACE(where.toStdString());
        const QString text = b.text.join(u'\n');
        if (b.directive == QLatin1String("sqlite")) {
            db.exec(text);
        } else if (b.directive == QLatin1String("statement ok")) {
            try {
                db.run(text, b.binds);
            } catch (const db::DatabaseError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        } else if (b.directive.startsWith(QLatin1String("error"))) {
            const QString want = b.directive.mid(5).trimmed();
            try {
                const Result r = db.run(text, b.binds);
                ADD_FAILURE() << "expected an error holding \"" << want.toStdString() << "\"; got " << r.rows.size()
                              << " rows from\n" << r.translation.sql.toStdString();
            } catch (const db::DatabaseError& e) {
                EXPECT_TRUE(e.message().contains(want)) << e.message().toStdString();
            }
        } else if (b.directive.startsWith(QLatin1String("query"))) {
            try {
                const Result r = db.run(text, b.binds);
                QStringList got;
                QStringList names;
                for (const QString& n : r.translation.columnNames)
                    names << n;
                got << names.join(u'|');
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
                got << rows;
                EXPECT_EQ(want.join(u'\n').toStdString(), got.join(u'\n').toStdString())
                    << "translation:\n" << r.translation.sql.toStdString();
            } catch (const db::DatabaseError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        } else {
            ADD_FAILURE() << "unknown directive " << b.directive.toStdString();
        }
    }
}

std::vector<std::string> testFiles()
{
    std::vector<std::string> out;
    for (const QString& f : QDir(QStringLiteral(ORACLE_SQL_TEST_DIR)).entryList({QStringLiteral("*.test")}, QDir::Files, QDir::Name))
        out.push_back(f.toStdString());
    return out;
}

std::string fileTestName(const ::testing::TestParamInfo<std::string>& info)
{
    QString n = QString::fromStdString(info.param);
    n.chop(5);
    n.replace(u'-', u'_');
    return n.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, SqlLogicTest, ::testing::ValuesIn(testFiles()), fileTestName);

} // namespace
