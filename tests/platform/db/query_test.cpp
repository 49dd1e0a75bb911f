// Tests of the query: finding parameter names, binding by name, changing the text, unbound
// parameters, rows affected and field types, and a failure half-way through the rows.
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace db;

// Each name appears once, spelled as its first occurrence (":Id", ":ID" and ":id" give only "Id").
// Text in single quotes, including a doubled quote as in 'it''s :x', text in double quotes and
// both comment forms is skipped. The ":" of ":=" and of a "::" cast starts no name.
TEST(ParseParamNames, FindsNamesOutsideLiteralsIdentifiersAndComments)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b", {u"A"_qs, u"b"_qs}},
        {"WHERE X = :Id OR Y = :ID OR Z = :id", {u"Id"_qs}}, // one parameter, many places
        {"SELECT ':NOT_ME', \":nor_me\" FROM DUAL WHERE A = :yes", {u"yes"_qs}},
        {"SELECT 'it''s :x' FROM T WHERE A = :a", {u"a"_qs}},
        {"/* :c1 */ SELECT 1 -- :c2\n FROM T WHERE A=:real", {u"real"_qs}},
        {"BEGIN x := :v; END;", {u"v"_qs}},
        {"SELECT a::int FROM t", {}},
        {"BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;", {u"empresa"_qs}},
    };
    for (const auto& [sql, names] : cases)
        EXPECT_EQ(parseParamNames(QString::fromUtf8(sql)), names) << sql;
}

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row 3 leaves VALOR and QUANDO NULL; the two dates are stored as text.
        tdb.exec("CREATE TABLE T (ID NUMBER(10), NOME VARCHAR2(30), VALOR NUMBER(5,2), QUANDO DATE);"
                 "INSERT INTO T VALUES (1, 'um', 5.5, '2026-12-14 00:00:00');"
                 "INSERT INTO T VALUES (2, 'dois', 6.25, '2026-12-14 08:30:00');"
                 "INSERT INTO T VALUES (3, 'três', NULL, NULL);");
        conn = tdb.connect();
    }
    dbtest::TempDatabase tdb;
    std::unique_ptr<Connection> conn;
};

TEST_F(QueryTest, BindsByNameRegardlessOfCaseAndRepeated)
{
    Query q(conn.get());
    q.addLine(u"SELECT NOME FROM T"_qs);
    q.addLine(u"WHERE ID = :Id OR ID = :ID + 1 OR ID = :id + 2"_qs);
    // The three spellings are one case-insensitive parameter.
    ASSERT_EQ(q.paramCount(), 1);
    // A single value fills all three places: ID = 1, ID = 1 + 1 and ID = 1 + 2 select rows 1, 2
    // and 3, so every name comes back in ID order.
    q.paramByName(u"iD"_qs).setAsInteger(1);
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.fieldByName(u"nome"_qs).asString();
    EXPECT_EQ(names, (QStringList{u"um"_qs, u"dois"_qs, u"três"_qs}));
    // An unknown parameter name throws instead of creating a parameter.
    EXPECT_THROW(q.paramByName(u"missing"_qs), DatabaseError);
}

TEST_F(QueryTest, ChangingLinesKeepsValuesOfRemainingParameters)
{
    Query q(conn.get());
    q.setSql({u"SELECT COUNT(*) C FROM T WHERE ID >= :MIN"_qs});
    q.paramByName(u"MIN"_qs).setAsInteger(2);
    // Adding a line re-parses the text; MIN must still be 2 for the count below.
    q.addLine(u"AND ID <= :MAX"_qs);
    q.paramByName(u"max"_qs).setAsInteger(2);
    q.open();
    // With MIN = 2 and MAX = 2 only row 2 qualifies, so the count is 1.
    EXPECT_EQ(q.field(0).asInteger(), 1);
    // Removing the second line drops MAX and leaves MIN as the only parameter.
    q.deleteLine(1);
    EXPECT_EQ(q.paramCount(), 1);
    EXPECT_FALSE(q.active()); // changing the text closes the query
}

TEST_F(QueryTest, UnboundParameterIsAnErrorBeforeAnythingRuns)
{
    Query q(conn.get());
    q.setSql({u"DELETE FROM T WHERE ID = :ID"_qs});
    // statementCount is read before and after to show that the unbound check throws before any
    // statement reaches the connection.
    const auto before = conn->statementCount();
    EXPECT_THROW(q.execSql(), DatabaseError);
    EXPECT_EQ(conn->statementCount(), before);
}

TEST_F(QueryTest, ExecuteGivesRowsAffectedAndFieldsAreTypedByDeclaration)
{
    Query del(conn.get());
    del.setSql({u"UPDATE T SET NOME = NOME WHERE ID > :X"_qs});
    del.paramByName(u"X"_qs).setAsInteger(1);
    // ID > 1 matches rows 2 and 3. Both count as affected even though NOME is set to itself.
    EXPECT_EQ(del.execSql(), 2);

    Query q(conn.get());
    q.setSql({u"SELECT ID, NOME, VALOR, QUANDO, ID * 2 DOBRO FROM T ORDER BY ID"_qs});
    q.open();
    // With no mapping rules on this connection, a declared NUMBER column is Bcd. The computed ID *
    // 2 has no declared type and comes back as Double.
    EXPECT_EQ(q.fieldByName(u"ID"_qs).type(), FieldType::Bcd);
    EXPECT_EQ(q.fieldByName(u"NOME"_qs).type(), FieldType::WideString);
    EXPECT_EQ(q.fieldByName(u"NOME"_qs).size(), 30);
    EXPECT_EQ(q.fieldByName(u"VALOR"_qs).type(), FieldType::Bcd);
    EXPECT_EQ(q.fieldByName(u"QUANDO"_qs).type(), FieldType::DateTime);
    EXPECT_EQ(q.fieldByName(u"DOBRO"_qs).type(), FieldType::Double);
    q.next();
    // The whole part is the day count for row 2's date, the same one the other tests pair with a
    // midnight value. 08:30 adds 8.5 / 24 ≈ 0.354 of a day.
    EXPECT_DOUBLE_EQ(q.fieldByName(u"QUANDO"_qs).asDateTime(), 46370.0 + 8.5 / 24);
    EXPECT_DOUBLE_EQ(q.fieldByName(u"VALOR"_qs).asFloat(), 6.25);
    // A Bcd field holding a whole number gives an Int64 value.
    EXPECT_EQ(q.fieldByName(u"ID"_qs).value().type(), VarType::Int64);
    EXPECT_THROW(q.fieldByName(u"NOPE"_qs), DatabaseError);
}

// A statement that fails half-way through its rows: the error reaches the caller and the
// query is left closed with its driver statement released (the sanitizer build checks leaks).
TEST_F(QueryTest, FailureHalfWayReleasesTheStatement)
{
    // Row 1 is valid JSON and row 2 is not. json_extract therefore fails only when the second row
    // is stepped, so open() succeeds and next() throws.
    tdb.exec("CREATE TABLE J (X TEXT); INSERT INTO J VALUES ('[1]'); INSERT INTO J VALUES ('not json');");
    Query q(conn.get());
    q.setSql({u"SELECT json_extract(X, '$[0]') V FROM J"_qs});
    q.open();
    EXPECT_THROW(q.next(), DatabaseError);
    EXPECT_FALSE(q.active());
    q.open(); // usable again afterwards
    EXPECT_TRUE(q.active());
}
