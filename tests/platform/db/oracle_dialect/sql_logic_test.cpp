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
    OracleDb db;
    db.loadPlantFixture();
    SqlLogicDatabase embedded;
    embedded.sqlite = [&](const QString& text) { db.exec(text); };
    embedded.statement = [&](const QString& text, const std::vector<Bind>& binds) {
        const Result r = db.run(text, binds);
        return QStringLiteral("got %1 rows from\n%2").arg(r.rows.size()).arg(r.translation.sql);
    };
    embedded.query = [&](const QString& text, const std::vector<Bind>& binds) {
        const Result r = db.run(text, binds);
        const QStringList columns(r.translation.columnNames.begin(), r.translation.columnNames.end());
        return QueryRows{columns, r.rows, QStringLiteral("translation:\n") + r.translation.sql};
    };
    embedded.errorMatches = [](const QString& want, const QString& message) { return message.contains(want); };
    runSqlLogicFile(QStringLiteral(ORACLE_SQL_TEST_DIR "/") + file, file, embedded);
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

INSTANTIATE_TEST_SUITE_P(Files, SqlLogicTest, ::testing::ValuesIn(sqlLogicFiles(QStringLiteral(ORACLE_SQL_TEST_DIR))),
                         sqlLogicTestName);

INSTANTIATE_TEST_SUITE_P(Zones, SqlLogicUnderZone, ::testing::ValuesIn(teste::kFusosHorarios),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string n = p.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
