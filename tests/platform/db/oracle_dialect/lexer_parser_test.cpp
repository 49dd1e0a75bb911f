// Lexing and parsing of the subset, and the errors for text outside it.
#include "platform/db/db_error.h"
#include "platform/db/oracle_dialect/lexer.h"
#include "platform/db/oracle_dialect/parser.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace db::oracle_dialect;

namespace {

// Plain identifiers and parameters are upper-cased, and the colon is dropped from a parameter. A
// quoted identifier keeps its case without the quotes, '' inside a string becomes one quote, and
// comments vanish. The list ends with an End token whose text is empty.
TEST(Lexer, TokensCommentsLiteralsAndPositions)
{
    const auto t =
        tokenize(QStringLiteral("select /* a */ x.\"Data\", 'it''s' -- note\n , :Empresa, 1.5, .5 || q (+)"));
    std::vector<std::pair<TokenKind, QString>> got;
    for (const Token& tok : t)
        got.emplace_back(tok.kind, tok.text);
    const std::vector<std::pair<TokenKind, QString>> want = {
        {TokenKind::Identifier, QStringLiteral("SELECT")}, {TokenKind::Identifier, QStringLiteral("X")},
        {TokenKind::Operator, QStringLiteral(".")},        {TokenKind::QuotedIdentifier, QStringLiteral("Data")},
        {TokenKind::Operator, QStringLiteral(",")},        {TokenKind::String, QStringLiteral("it's")},
        {TokenKind::Operator, QStringLiteral(",")},        {TokenKind::Parameter, QStringLiteral("EMPRESA")},
        {TokenKind::Operator, QStringLiteral(",")},        {TokenKind::Number, QStringLiteral("1.5")},
        {TokenKind::Operator, QStringLiteral(",")},        {TokenKind::Number, QStringLiteral(".5")},
        {TokenKind::Operator, QStringLiteral("||")},       {TokenKind::Identifier, QStringLiteral("Q")},
        {TokenKind::Operator, QStringLiteral("(")},        {TokenKind::Operator, QStringLiteral("+")},
        {TokenKind::Operator, QStringLiteral(")")},        {TokenKind::End, QString()},
    };
    EXPECT_EQ(got, want);
    // The comma after the line comment stands on line 2, column 2.
    EXPECT_EQ(t[6].line, 2);
    EXPECT_EQ(t[6].column, 2);
}

TEST(Lexer, ErrorsNameThePosition)
{
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"select 'abc from dual", "ORA-01756: quoted string not properly terminated at line 1, column 8"},
        {"select 1 /* open", "ORA-01756: unterminated comment at line 1, column 10"},
        {"select \"\" from dual", "ORA-01741: illegal zero-length identifier at line 1, column 8"},
        {"select a\n from b where c ? 1", "ORA-00911: invalid character '?' at line 2, column 17"},
        {"select \"abc from dual", "ORA-01740"},
    };
    for (const auto& c : cases) {
        try {
            tokenize(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

TEST(Parser, PrecedenceAndMarkers)
{
    // + - || on one level, left to right; * binds tighter; AND before OR.
    const auto p = parseStatement(
        QStringLiteral("SELECT 3*2 || ' kg', a.x FROM t a WHERE a.x = b.y ( + ) OR NOT a.z = 1 AND c = 2"));
    // branches holds the SELECTs of a compound query, and the first one is the whole query here.
    const Select& s = *p.statement.query->branches.front();
    const Expr& concat = *s.items[0].expr;
    ASSERT_EQ(concat.kind, ExprKind::Binary);
    EXPECT_EQ(concat.op, QStringLiteral("||"));
    EXPECT_EQ(concat.args[0]->op, QStringLiteral("*"));
    const Expr& where = *s.where;
    EXPECT_EQ(where.op, QStringLiteral("OR"));
    // The (+) marker is recognized even with spaces inside the parentheses, and it marks the right
    // side of a.x = b.y.
    EXPECT_TRUE(where.args[0]->args[1]->outerMark);
    EXPECT_EQ(where.args[1]->op, QStringLiteral("AND"));
    // NOT binds tighter than AND, so it is the left argument of AND rather than wrapping the whole
    // AND.
    EXPECT_EQ(where.args[1]->args[0]->kind, ExprKind::Unary);
}

TEST(Parser, StatementKinds)
{
    // DELETE without FROM is accepted.
    EXPECT_EQ(parseStatement(QStringLiteral("DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave")).statement.kind,
              Statement::Kind::Delete);
    EXPECT_EQ(parseStatement(QStringLiteral("INSERT INTO T (A) VALUES (1)")).statement.kind, Statement::Kind::Insert);
    // A block yields one entry in calls for each procedure call it contains.
    const auto block =
        parseStatement(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); TAVRO.SET_NLS_PARAMETERS; END;"));
    ASSERT_EQ(block.statement.kind, Statement::Kind::Block);
    EXPECT_EQ(block.statement.calls.size(), 2u);
    // SET ROLE keeps the role name and the password as written.
    const auto role = parseStatement(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY 9Ab3xYz"));
    EXPECT_EQ(role.statement.role.name, QStringLiteral("TAVRO_USER"));
    EXPECT_EQ(role.statement.password, QStringLiteral("9Ab3xYz"));
}

TEST(Parser, InListLimit)
{
    QStringList items;
    // Exactly kMaxInListExpressions values must parse. Adding one more must fail with ORA-01795.
    for (int i = 0; i < kMaxInListExpressions; ++i)
        items << QString::number(i);
    EXPECT_NO_THROW(parseStatement(QStringLiteral("SELECT 1 FROM DUAL WHERE 1 IN (%1)").arg(items.join(u','))));
    items << QStringLiteral("1000");
    try {
        parseStatement(QStringLiteral("SELECT 1 FROM DUAL WHERE 1 IN (%1)").arg(items.join(u',')));
        ADD_FAILURE() << "1001 expressions accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01795"))) << e.message().toStdString();
    }
}

// A list or a chain past its limit is refused where the limit is passed: what follows is never
// read, so a statement made huge (a million values, thousands of UNION ALL) fails at once. Each
// case ends in a fault the parser would report instead had it read on.
TEST(Parser, LimitsAreRefusedWhereTheyArePassed)
{
    // values(n) builds "0,1,...,n-1", and queries(n) joins n single-row SELECTs with UNION ALL.
    const auto values = [](int n) {
        QStringList v;
        for (int i = 0; i < n; ++i)
            v << QString::number(i);
        return v.join(u',');
    };
    const auto queries = [](int n) {
        QStringList q;
        for (int i = 0; i < n; ++i)
            q << QStringLiteral("SELECT %1 FROM DUAL").arg(i);
        return q.join(QStringLiteral(" UNION ALL "));
    };
    // Each case is either one at the limit, which must parse, or one past it whose tail would be a
    // syntax error. The limit error must be reported before that syntax error is reached.
    const struct {
        QString sql;
        const char* error; // empty: parses
    } cases[] = {
        {QStringLiteral("SELECT 1 FROM DUAL WHERE 1 IN (%1)").arg(values(kMaxInListExpressions)), ""},
        {QStringLiteral("SELECT 1 FROM DUAL WHERE 1 IN (%1, 1 +) ").arg(values(kMaxInListExpressions)),
         "ORA-01795: maximum number of expressions in a list is 1000"},
        {QStringLiteral("SELECT 1 FROM DUAL WHERE 1 IN (%1 +").arg(values(20000)), "ORA-01795"},
        // a million values: refused as the text is read, before its tokens fill the memory
        {QStringLiteral("SELECT 1 FROM DUAL WHERE 1 IN (%1").arg(values(1000000)),
         "statement too long (more than 100000 words, numbers and signs) at line 1, column "},
        {queries(kMaxCompoundTerms), ""},
        {queries(kMaxCompoundTerms + 1) + QStringLiteral(" WHERE"),
         "too many terms in compound SELECT (more than 500 queries joined by UNION, INTERSECT or MINUS)"},
        {queries(10000), "too many terms in compound SELECT"},
    };
    // A case that parses must expect no error. A case that throws must expect a non-empty message
    // prefix, which *c.error checks first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.left(60).toStdString());
        try {
            parseStatement(c.sql);
            EXPECT_STREQ(c.error, "");
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(*c.error && e.message().startsWith(QString::fromUtf8(c.error))) << e.message().toStdString();
        }
    }
}

// Each refused construct names itself, and where shown, the token and its position; for example,
// JOIN starts at column 17.
TEST(Parser, ConstructsOutsideTheSubsetNameThemselvesAndTheirPlace)
{
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT * FROM a JOIN b ON a.x = b.x",
         "unsupported SQL construct: JOIN syntax (JOIN); write the join in WHERE at line 1, column 17"},
        {"SELECT * FROM a LEFT OUTER JOIN b ON 1 = 1", "JOIN syntax (LEFT)"},
        {"SELECT level FROM dual CONNECT BY level < 3", "hierarchical query (CONNECT) at line 1, column 24"},
        {"WITH x AS (SELECT 1 FROM dual) SELECT * FROM x", "unsupported SQL construct: WITH statement"},
        {"UPDATE t SET a = 1", "unsupported SQL construct: UPDATE statement at line 1, column 1"},
        {"SELECT * FROM t FOR UPDATE", "FOR UPDATE"},
        {"SELECT CAST(1 AS NUMBER) FROM dual", "unsupported SQL construct: CAST"},
        {"SELECT 1 FROM dual WHERE 1 = ANY (SELECT 1 FROM dual)", "ANY comparison"},
        {"SELECT TRIM(LEADING 'x' FROM 'xa') FROM dual", "TRIM with LEADING"},
        {"SELECT SUM(x) OVER (ORDER BY x ROWS 2 PRECEDING) FROM t", "window frame (ROWS)"},
        {"SELECT 1 FROM t@remote", "database link"},
        {"BEGIN x := 1; END;", "PL/SQL assignment"},
        {"SELECT 1 FROM dual dual2 extra", "ORA-00933"},
        {"SELECT 1 FROM", "table name expected, found end of statement"},
        {"SELECT (1, 2) FROM dual", "expression list"},
        {"SELECT f(a => 1) FROM dual", "named argument"},
        {"GRANT x TO y", "GRANT statement"},
        {"SELECT TIMESTAMP '2026-01-01 00:00:00' FROM dual", "TIMESTAMP literal"},
    };
    for (const auto& c : cases) {
        try {
            parseStatement(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql << " parsed";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.sql << "\n  " << e.message().toStdString();
        }
    }
}

} // namespace
