// Runs the SQL logic files in sql/ (format in sql_logic_file.h): Oracle text in, the rows it
// yields on the plant fixture (or the error it raises) out. Each file runs on a fresh database
// file with the fixture loaded; its blocks run in order and share that database.

#include "oracle_fixture.h"
#include "sql_logic_file.h"

#include "platform/db/db_error.h"
#include "tests/local_time_zone.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cctype>

#include <gtest/gtest.h>

using namespace oracle_test;

namespace {

void runFile(const QString& file)
{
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
                              << " rows from\n"
                              << r.translation.sql.toStdString();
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
                    << "translation:\n"
                    << r.translation.sql.toStdString();
            } catch (const db::DatabaseError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        } else {
            ADD_FAILURE() << "unknown directive " << b.directive.toStdString();
        }
    }
}

class SqlLogicTest : public ::testing::TestWithParam<std::string> { };

TEST_P(SqlLogicTest, File) { runFile(QString::fromStdString(GetParam())); }

// The files about dates once more under each local time zone of a plant machine: a DATE has
// no zone, so the rows are the same in all of them.
class SqlLogicUnderZone : public ::testing::TestWithParam<const char*> { };

TEST_P(SqlLogicUnderZone, DateFiles)
{
    teste::FusoHorarioLocal fuso(GetParam());
    for (const QString& f : QDir(QStringLiteral(ORACLE_SQL_TEST_DIR))
                                .entryList({QStringLiteral("dates*.test")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(GetParam());
        runFile(f);
    }
}

std::vector<std::string> testFiles()
{
    std::vector<std::string> out;
    for (const QString& f :
         QDir(QStringLiteral(ORACLE_SQL_TEST_DIR)).entryList({QStringLiteral("*.test")}, QDir::Files, QDir::Name))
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

INSTANTIATE_TEST_SUITE_P(Zones, SqlLogicUnderZone, ::testing::ValuesIn(teste::kFusosHorarios),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string n = p.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
