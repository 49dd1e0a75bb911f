// Tests of the SQLite driver: declared types through the plant's mapping rules, the translator
// and hooks plugging in, and server messages as database errors.
#include "platform/db/field_type.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_driver.h"
#include "temp_database.h"

#include <QFile>

#include <sqlite3.h>

#include <functional>

#include <gtest/gtest.h>

using namespace db;

// The main connection's mapping rules: fractional decimals to double; whole numbers of up to 2,
// 3-4 and 5-8 digits to 8-, 16- and 32-bit integers; date-times to timestamps.
static std::vector<TypeMapRule> plantRules()
{
    // The four numbers read as a precision range and then a scale range, with -1 matching
    // anything. NUMBER(5,2) has scale 2 and falls in the first rule. NUMBER(4) falls in 3-4 with
    // scale 0, so it becomes Int16.
    return {
        {SourceType::FmtBcd, 0, 38, 1, 38, FieldType::Double},
        {SourceType::Bcd, 0, 2, 0, 0, FieldType::Int8},
        {SourceType::Bcd, 3, 4, 0, 0, FieldType::Int16},
        {SourceType::Bcd, 5, 8, 0, 0, FieldType::Int32},
        {SourceType::DateTime, -1, -1, -1, -1, FieldType::TimeStamp},
    };
}

TEST(TypeMapping, DeclaredTypesThroughThePlantRules)
{
    const std::pair<const char*, FieldType> cases[] = {
        {"NUMBER(5,2)", FieldType::Double}, {"NUMBER(38,10)", FieldType::Double},
        {"NUMBER(1)", FieldType::Int8},     {"NUMBER(2,0)", FieldType::Int8},
        {"NUMBER(3)", FieldType::Int16},    {"NUMBER(4)", FieldType::Int16},
        {"NUMBER(5)", FieldType::Int32},    {"NUMBER(8)", FieldType::Int32},
        {"NUMBER(9)", FieldType::Bcd},                                     // 9 digits and more stay exact
        {"NUMBER(18)", FieldType::Bcd},     {"NUMBER", FieldType::Double}, // no precision: floating decimal
        {"DATE", FieldType::TimeStamp},     {"VARCHAR2(83)", FieldType::WideString},
        {"BLOB", FieldType::Blob},
    };
    for (const auto& [decl, expected] : cases)
        EXPECT_EQ(mapColumnType(sqlite::columnInfoFromDeclType(QString::fromLatin1(decl)), plantRules()), expected)
            << decl;
    // The size comes from the number in parentheses.
    EXPECT_EQ(sqlite::columnInfoFromDeclType(u"VARCHAR2(83)"_qs).size, 83);
}

TEST(TypeMapping, ValuesArriveInTheMappedKinds)
{
    dbtest::TempDatabase tdb;
    // There is one column per mapped kind. D has 12 digits, beyond every rule, yet its value still
    // arrives as Int64.
    tdb.exec("CREATE TABLE T (A NUMBER(2), B NUMBER(4), C NUMBER(8), D NUMBER(12), E NUMBER(5,1), F DATE, G "
             "VARCHAR2(5), H BLOB);"
             "INSERT INTO T VALUES (12, 1234, 12345678, 123456789012, 5.8, '2026-12-14 10:00:00', 'ação', x'0102');");
    auto conn = tdb.connect();
    // The rules must be set before the query opens, because fields are typed when it opens.
    conn->setTypeMapRules(plantRules());
    Query q(conn.get());
    q.setSql({u"SELECT * FROM T"_qs});
    q.open();
    const std::pair<const char*, VarType> kinds[] = {
        {"A", VarType::Int8},   {"B", VarType::Int16}, {"C", VarType::Int32},   {"D", VarType::Int64},
        {"E", VarType::Double}, {"F", VarType::Date},  {"G", VarType::UString}, {"H", VarType::Bytes},
    };
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(q.fieldByName(QString::fromLatin1(name)).value().type(), kind) << name;
    EXPECT_EQ(q.fieldByName(u"D"_qs).asLargeInt(), 123456789012LL);
    EXPECT_EQ(q.fieldByName(u"G"_qs).asString(), u"ação"_qs);
    EXPECT_EQ(q.fieldByName(u"H"_qs).asBytes(), QByteArray("\x01\x02", 2));
}

namespace {
// A translator that upper-cases nothing but names the result column and types it.
class NamingTranslator : public sqlite::StatementTranslator {
public:
    // The SQL is returned unchanged. Only column 0's name and declared type are overridden, and
    // each call is counted so the test can check how often the driver translates.
    sqlite::Translation translate(sqlite3*, const QString& sql) override
    {
        ++calls;
        sqlite::Translation t;
        t.sql = sql;
        t.columnNames = {u"Data"_qs};
        t.columnTypes = {u"DATE"_qs};
        // A bound empty text is then read as NULL, as checked after the second open.
        t.emptyTextIsNull = true;
        return t;
    }
    int calls = 0;
};
} // namespace

TEST(SqliteDriver, TranslatorAndHooksPlugIn)
{
    dbtest::TempDatabase tdb;
    auto translator = std::make_shared<NamingTranslator>();
    tdb.driver->setTranslator(translator);
    QString hookedUser;
    // The hook runs when the connection opens and records the session user as the driver passes
    // it.
    tdb.driver->addConnectionHook([&](sqlite3*, const sqlite::SessionInfo& info) { hookedUser = info.user; });
    auto conn = tdb.connect();
    Query q(conn.get());
    q.setSql({u"SELECT :v"_qs});
    // The text is bound as is. Only the translator's DATE type makes the column read back as a
    // date-time.
    q.paramByName(u"V"_qs).setValue(Variant::fromString(u"2026-12-14 00:00:00"_qs));
    q.open();
    EXPECT_EQ(hookedUser, u"tester"_qs);
    EXPECT_EQ(translator->calls, 1);
    EXPECT_EQ(q.field(0).name(), u"Data"_qs);
    EXPECT_EQ(q.field(0).type(), FieldType::DateTime);
    EXPECT_EQ(q.field(0).asDateTime(), 46370.0);

    q.close();
    q.paramByName(u"V"_qs).setValue(Variant::fromString(QString()));
    q.open();
    EXPECT_TRUE(q.field(0).isNull()); // a bound empty text is NULL
    // The hook saw "tester", but the connection reports the session user upper-cased.
    EXPECT_EQ(conn->sessionUser(), u"TESTER"_qs);
}

TEST(SqliteDriver, ServerMessagesBecomeDatabaseErrors)
{
    dbtest::TempDatabase tdb;
    auto conn = tdb.connect();
    Query q(conn.get());
    q.setSql({u"SELECT * FROM NO_SUCH_TABLE"_qs});
    try {
        q.open();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(u"no such table"_qs)) << e.message().toStdString();
    }
    // A text holding two statements is refused rather than running only the first.
    q.setSql({u"SELECT 1; SELECT 2"_qs});
    EXPECT_THROW(q.open(), DatabaseError);
}

// What a user meets when the file itself is the trouble: each becomes a Portuguese text that
// names the file and what to do, SQLite's own text after it for the technician.
TEST(SqliteDriver, FileFailuresNameTheFileAndWhatToDo)
{
    struct Case {
        const char* name;
        std::function<QString(dbtest::TempDatabase&)> prepare; // returns the database to open
        const char* portuguese;
        const char* sqlite;
    };
    // holder is set only by the locked case. It is closed after each case so the lock does not
    // leak into later cases or block removal of the temporary files.
    sqlite3* holder = nullptr;
    const Case cases[] = {
        {"locked by another program",
         [&](dbtest::TempDatabase& t) {
             t.exec("CREATE TABLE T (A)");
             sqlite3_open(t.path().toUtf8().constData(), &holder);
             // A second connection holding an exclusive transaction makes the read below fail as
             // locked.
             sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
             return t.path();
         },
         "está em uso por outro programa. Tente de novo em instantes.", "database is locked"},
        {"not a database",
         [](dbtest::TempDatabase& t) {
             QFile f(t.path());
             f.open(QIODevice::WriteOnly);
             // 8192 bytes of 'x' leave no SQLite header, so opening or reading reports "file is
             // not a database".
             f.write(QByteArray(8192, 'x'));
             return t.path();
         },
         "não é um banco de dados. Confira o arquivo do banco informado.", "file is not a database"},
        {"damaged",
         [](dbtest::TempDatabase& t) {
             // 2000 rows of 100-character hex text spread the table over many pages, so COUNT(*)
             // and MAX(A) must read the overwritten ones.
             t.exec("CREATE TABLE T (A TEXT); WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
                    "WHERE i < 2000) INSERT INTO T SELECT hex(randomblob(50)) FROM r;");
             QFile f(t.path());
             f.open(QIODevice::ReadWrite);
             f.seek(4096); // the table's root page and the two after it: no b-tree page there any more
             f.write(QByteArray(4096 * 3, '\xff'));
             return t.path();
         },
         "está danificado. Use a última cópia de segurança", "database disk image is malformed"},
        {"cannot be opened", [](dbtest::TempDatabase& t) { return t.dir.filePath(u"sem-pasta/planta.db"_qs); },
         "Não foi possível abrir o banco de dados", "unable to open database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary database, so one case's damage does not reach the next.
        dbtest::TempDatabase tdb;
        const QString file = c.prepare(tdb);
        auto conn = tdb.connect();
        conn->setDatabase(file);
        try {
            conn->open();
            // A zero busy timeout makes the locked case fail at once instead of waiting for the
            // lock.
            sqlite3_busy_timeout(sqlite::sqliteHandle(*conn->session()), 0);
            Query q(conn.get());
            q.setSql({u"SELECT COUNT(*), MAX(A) FROM T"_qs});
            q.open();
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            const QString m = e.message();
            // Each message quotes the file path, holds the case's Portuguese text and ends with
            // SQLite's own text in "(SQLite: ...)".
            EXPECT_TRUE(m.contains(u'"' + file + u'"')) << m.toStdString();
            EXPECT_TRUE(m.contains(QString::fromUtf8(c.portuguese))) << m.toStdString();
            EXPECT_TRUE(m.endsWith(QStringLiteral("(SQLite: %1)").arg(QString::fromUtf8(c.sqlite)))) << m.toStdString();
        }
        if (holder) {
            sqlite3_close(holder);
            holder = nullptr;
        }
    }
    // an error of the statement itself keeps SQLite's words (they name what is wrong in it)
    EXPECT_EQ(sqlite::errorMessage(SQLITE_ERROR, u"x.db"_qs, u"no such column: B"_qs), u"no such column: B"_qs);
}
