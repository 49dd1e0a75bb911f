// Tests of the SQLite driver: declared types through the plant's mapping rules, the translator
// and hooks plugging in, and server messages as database errors.
#include "platform/db/field_type.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_driver.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace db;

// The main connection's mapping rules: fractional decimals to double; whole numbers of up to 2,
// 3-4 and 5-8 digits to 8-, 16- and 32-bit integers; date-times to timestamps.
static std::vector<TypeMapRule> plantRules()
{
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
    EXPECT_EQ(sqlite::columnInfoFromDeclType(u"VARCHAR2(83)"_qs).size, 83);
}

TEST(TypeMapping, ValuesArriveInTheMappedKinds)
{
    dbtest::TempDatabase tdb;
    tdb.exec("CREATE TABLE T (A NUMBER(2), B NUMBER(4), C NUMBER(8), D NUMBER(12), E NUMBER(5,1), F DATE, G "
             "VARCHAR2(5), H BLOB);"
             "INSERT INTO T VALUES (12, 1234, 12345678, 123456789012, 5.8, '2026-12-14 10:00:00', 'ação', x'0102');");
    auto conn = tdb.connect();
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
    sqlite::Translation translate(sqlite3*, const QString& sql) override
    {
        ++calls;
        sqlite::Translation t;
        t.sql = sql;
        t.columnNames = {u"Data"_qs};
        t.columnTypes = {u"DATE"_qs};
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
    tdb.driver->addConnectionHook([&](sqlite3*, const sqlite::SessionInfo& info) { hookedUser = info.user; });
    auto conn = tdb.connect();
    Query q(conn.get());
    q.setSql({u"SELECT :v"_qs});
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
    q.setSql({u"SELECT 1; SELECT 2"_qs});
    EXPECT_THROW(q.open(), DatabaseError);
}
