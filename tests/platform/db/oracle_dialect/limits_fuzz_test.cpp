// Hostile statements: nesting and chains far beyond what a person writes, and a seeded random
// generator over the dialect with a fixed budget. Every statement ends in a result or an error,
// never in a crash (the sanitizer build runs this too).
#include "oracle_fixture.h"

#include "platform/db/db_error.h"
#include "platform/db/oracle_dialect/parser.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace db::oracle_dialect;
using oracle_test::OracleDb;

namespace {

QString repeat(const QString& s, int n) { return s.repeated(n); }

// Nesting and chains: up to the limits they run, past them a clear error.
TEST(DialectLimits, DeepNestingAndLongChainsGiveAResultOrAnError)
{
    OracleDb db;
    struct Case {
        const char* name;
        QString sql;
        QString error; // empty: the statement runs and gives "expected"; "*": any error
        QString expected;
    };
    // The embedded database's own parser takes about 100 levels; the dialect's limits keep its
    // own recursion bounded beyond that, so deep statements end in an error from one or the other.
    const int n = kMaxNesting - 3; // the statement's own levels: the query, the select item
    const std::vector<Case> cases = {
        {"20 parentheses",
         u"SELECT "_qs + repeat(u"("_qs, 20) + u"1"_qs + repeat(u")"_qs, 20) + u" X FROM DUAL"_qs,
         {},
         u"1"_qs},
        {"parentheses at the limit",
         u"SELECT "_qs + repeat(u"("_qs, n) + u"1"_qs + repeat(u")"_qs, n) + u" X FROM DUAL"_qs,
         u"*"_qs,
         {}},
        {"10000 parentheses",
         u"SELECT "_qs + repeat(u"("_qs, 10000) + u"1"_qs + repeat(u")"_qs, 10000) + u" X FROM DUAL"_qs,
         u"nested too deeply"_qs,
         {}},
        {"unclosed parentheses",
         u"SELECT "_qs + repeat(u"("_qs, 50000) + u" FROM DUAL"_qs,
         u"nested too deeply"_qs,
         {}},
        {"nested calls",
         u"SELECT "_qs + repeat(u"NVL("_qs, 5000) + u"1"_qs + repeat(u",2)"_qs, 5000) + u" X FROM DUAL"_qs,
         u"nested too deeply"_qs,
         {}},
        {"signs", u"SELECT "_qs + repeat(u"- "_qs, 20000) + u"1 X FROM DUAL"_qs, u"nested too deeply"_qs, {}},
        {"NOTs",
         u"SELECT 1 X FROM DUAL WHERE "_qs + repeat(u"NOT "_qs, 20000) + u"1 = 1"_qs,
         u"nested too deeply"_qs,
         {}},
        {"subqueries",
         u"SELECT "_qs + repeat(u"(SELECT "_qs, 3000) + u"1"_qs + repeat(u" FROM DUAL)"_qs, 3000) + u" X FROM DUAL"_qs,
         u"nested too deeply"_qs,
         {}},
        {"a sum of 40 terms", u"SELECT 1"_qs + repeat(u"+1"_qs, 39) + u" X FROM DUAL"_qs, {}, u"40"_qs},
        {"a sum at the limit",
         u"SELECT 1"_qs + repeat(u"+1"_qs, kMaxExpressionDepth - 1) + u" X FROM DUAL"_qs,
         u"*"_qs,
         {}},
        {"a sum of 20000 terms", u"SELECT 1"_qs + repeat(u"+1"_qs, 19999) + u" X FROM DUAL"_qs, u"too long"_qs, {}},
        {"an OR chain of 20000 terms",
         u"SELECT 1 X FROM DUAL WHERE 1 = 0"_qs + repeat(u" OR 1 = 0"_qs, 19999),
         u"too long"_qs,
         {}},
        {"a || chain of 10000 terms",
         u"SELECT 'a'"_qs + repeat(u" || 'a'"_qs, 9999) + u" X FROM DUAL"_qs,
         u"too long"_qs,
         {}},
        {"a 20000-character literal out of place",
         u"SELECT 1 X FROM DUAL '"_qs + QString(20000, u'x') + u"'"_qs,
         u"not properly ended near 'xxxxxxxxxx"_qs,
         {}},
        {"an IN list of 1000",
         u"SELECT COUNT(*) X FROM DUAL WHERE 5 IN (1"_qs + repeat(u",5"_qs, 999) + u")"_qs,
         {},
         u"1"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const auto r = db.run(c.sql);
            EXPECT_TRUE(c.error.isEmpty()) << "ran, expected an error";
            ASSERT_EQ(r.rows.size(), 1);
            EXPECT_EQ(r.rows.front(), c.expected);
        } catch (const db::DatabaseError& e) {
            EXPECT_FALSE(c.error.isEmpty()) << e.message().left(300).toStdString();
            EXPECT_TRUE(c.error == u"*" || e.message().contains(c.error)) << e.message().left(300).toStdString();
            if (c.error != u"*") {
                EXPECT_LT(e.message().size(), 300) << "the statement's text is echoed in the error";
            }
        }
    }
}

// Numbers and dates at the edges of their ranges: Oracle's result or Oracle's error, never an
// overflow (the sanitizer build reports one).
TEST(DialectLimits, NumbersAndDatesOutOfRangeGiveOraclesErrors)
{
    OracleDb db;
    db.loadPlantFixture();
    // a corrupt date far out of range in a plant table
    db.exec(u"UPDATE TAVRO_PEC__LOTE_ABATE SET DATA = 1e300 WHERE ID_LOTE_ABATE = 20"_qs);
    db.exec(u"UPDATE TAVRO_PEC__LOTE_ABATE SET DATA = -9e18 WHERE ID_LOTE_ABATE = 21"_qs);
    struct Case {
        QString sql;
        QString expected; // a row, or the start of the error
    };
    const std::vector<Case> cases = {
        {u"SELECT ROUND(1.5, 2147483647) X FROM DUAL"_qs, u"1.5"_qs},
        {u"SELECT ROUND(1.5, -2147483648) X FROM DUAL"_qs, u"0"_qs},
        {u"SELECT ROUND(1234.5678, 1e300) X FROM DUAL"_qs, u"1234.5678"_qs},
        {u"SELECT TRUNC(1.5, 2147483647) X FROM DUAL"_qs, u"1.5"_qs},
        {u"SELECT ROUND(15.5, -1) X FROM DUAL"_qs, u"20"_qs},
        {u"SELECT TO_CHAR(DATE '2026-12-14' + 1, 'DD/MM/YYYY') X FROM DUAL"_qs, u"15/12/2026"_qs},
        {u"SELECT DATE '9999-12-31' + 1 X FROM DUAL"_qs, u"ORA-01841"_qs},
        {u"SELECT DATE '2026-12-14' + 1e308 X FROM DUAL"_qs, u"ORA-01841"_qs},
        {u"SELECT DATE '2026-12-14' - 1e308 X FROM DUAL"_qs, u"ORA-01841"_qs},
        {u"SELECT L.DATA + 1 X FROM TAVRO_PEC.LOTE_ABATE L WHERE L.ID_LOTE_ABATE = 20"_qs, u"ORA-01841"_qs},
        {u"SELECT TO_CHAR(L.DATA, 'DD/MM/YYYY') X FROM TAVRO_PEC.LOTE_ABATE L WHERE L.ID_LOTE_ABATE = 21"_qs,
         u"ORA-01841"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            const auto r = db.run(c.sql);
            ASSERT_EQ(r.rows.size(), 1);
            EXPECT_EQ(r.rows.front(), c.expected);
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << e.message().toStdString();
        }
    }
}

// The statements of the dialect's own test files, as seeds for the generator.
QStringList corpus()
{
    QStringList out;
    const QDir dir(QStringLiteral(ORACLE_SQL_TEST_DIR));
    for (const QString& name : dir.entryList({QStringLiteral("*.test")})) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // a block: "query" or "statement ..." then the text up to "----" or a blank line
        QString current;
        bool inText = false;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (line.startsWith(u"query") || line.startsWith(u"statement") || line.startsWith(u"error")) {
                inText = true;
                current.clear();
            } else if (inText && (line.startsWith(u"----") || line.trimmed().isEmpty())) {
                if (!current.trimmed().isEmpty())
                    out << current;
                inText = false;
            } else if (inText) {
                current += line + u'\n';
            }
        }
    }
    return out;
}

// Random statements: seeds mutated by token, and token soup from the dialect's words, with
// numbers at the edges of their ranges. Fixed seed and fixed count: the same run every time;
// R10_FUZZ_ITERATIONS runs longer by hand.
TEST(DialectFuzz, RandomStatementsEndInAResultOrAnError)
{
    OracleDb db;
    db.loadPlantFixture();
    // a runaway statement (a join of large products) is stopped, not waited for
    static int steps = 0;
    sqlite3_progress_handler(
        db.handle(), 10000, [](void*) -> int { return ++steps > 200; }, nullptr);

    const QStringList seeds = corpus();
    ASSERT_GT(seeds.size(), 20);
    static const QStringList words = {
        u"SELECT"_qs,
        u"FROM"_qs,
        u"DUAL"_qs,
        u"WHERE"_qs,
        u"AND"_qs,
        u"OR"_qs,
        u"NOT"_qs,
        u"("_qs,
        u")"_qs,
        u","_qs,
        u"+"_qs,
        u"-"_qs,
        u"*"_qs,
        u"/"_qs,
        u"||"_qs,
        u"="_qs,
        u"<>"_qs,
        u"<"_qs,
        u"(+)"_qs,
        u"IS NULL"_qs,
        u"IN"_qs,
        u"BETWEEN"_qs,
        u"LIKE"_qs,
        u"CASE WHEN"_qs,
        u"THEN"_qs,
        u"ELSE"_qs,
        u"END"_qs,
        u"NVL("_qs,
        u"DECODE("_qs,
        u"TO_CHAR("_qs,
        u"TO_NUMBER("_qs,
        u"TO_DATE("_qs,
        u"ROUND("_qs,
        u"TRUNC("_qs,
        u"SUBSTR("_qs,
        u"INSTR("_qs,
        u"LPAD("_qs,
        u"RPAD("_qs,
        u"ADD_MONTHS("_qs,
        u"MONTHS_BETWEEN("_qs,
        u"LAST_DAY("_qs,
        u"MOD("_qs,
        u"POWER("_qs,
        u"TAVRO.HORAS("_qs,
        u"LENGTH("_qs,
        u"COUNT(*)"_qs,
        u"SUM("_qs,
        u"MAX("_qs,
        u"SYSDATE"_qs,
        u"USER"_qs,
        u"ROWNUM"_qs,
        u"1"_qs,
        u"0"_qs,
        u"-1"_qs,
        u"1.5"_qs,
        u"1e308"_qs,
        u"-1e308"_qs,
        u"1e-308"_qs,
        u"2147483647"_qs,
        u"-2147483648"_qs,
        u"9223372036854775807"_qs,
        u"99999999999999999999999"_qs,
        u"'a'"_qs,
        u"''"_qs,
        u"'31/12/9999'"_qs,
        u"'01/01/0001'"_qs,
        u"'DD/MM/YYYY HH24:MI:SS'"_qs,
        u"'999G999D99'"_qs,
        u"'FM9990D00'"_qs,
        u"'x'''"_qs,
        u":P"_qs,
        u"\"A\""_qs,
        u"DATE '9999-12-31'"_qs,
        u"DATE '0001-01-01'"_qs,
        u"UNION"_qs,
        u"ORDER BY"_qs,
        u"GROUP BY"_qs,
        u"DISTINCT"_qs,
        u"/*"_qs,
        u"*/"_qs,
        u"--"_qs,
        u"'"_qs,
        u"\""_qs,
        u";"_qs,
        u"BEGIN"_qs,
        u"END;"_qs,
        u"SET ROLE"_qs,
        u"IDENTIFIED BY"_qs,
        u"INSERT INTO"_qs,
        u"VALUES"_qs,
        u"DELETE"_qs,
        u"TAVRO_MAT.CAMARA"_qs,
        u"C"_qs,
        u"C.ID_CAMARA"_qs,
        u"ção"_qs,
        u"\U0001F600"_qs,
        u"\t"_qs,
        u"\n"_qs,
    };
    const int iterations =
        qEnvironmentVariableIsSet("R10_FUZZ_ITERATIONS") ? qEnvironmentVariableIntValue("R10_FUZZ_ITERATIONS") : 3000;
    QRandomGenerator rng(20261215);
    int ran = 0, refused = 0;
    for (int i = 0; i < iterations; ++i) {
        QString sql;
        const int shape = rng.bounded(10);
        if (shape < 5) {
            // a seed with token edits
            QStringList toks =
                seeds[rng.bounded(seeds.size())].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            const int edits = rng.bounded(4);
            for (int k = 0; k < edits && !toks.isEmpty(); ++k) {
                const int at = rng.bounded(toks.size());
                switch (rng.bounded(4)) {
                case 0:
                    toks.removeAt(at);
                    break;
                case 1:
                    toks.insert(at, words[rng.bounded(words.size())]);
                    break;
                case 2:
                    toks[at] = words[rng.bounded(words.size())];
                    break;
                default:
                    toks.insert(at, toks[rng.bounded(toks.size())]);
                    break;
                }
            }
            sql = toks.join(u' ');
        } else if (shape < 8) {
            QStringList toks{u"SELECT"_qs};
            const int len = 1 + rng.bounded(30);
            for (int k = 0; k < len; ++k)
                toks << words[rng.bounded(words.size())];
            if (rng.bounded(2))
                toks << u"FROM DUAL"_qs;
            sql = toks.join(u' ');
        } else if (shape < 9) {
            // a seed with a character cut or doubled
            sql = seeds[rng.bounded(seeds.size())];
            const int at = rng.bounded(qMax(1, int(sql.size())));
            sql = rng.bounded(2) ? sql.remove(at, 1 + rng.bounded(5)) : sql.insert(at, sql.mid(at, 1 + rng.bounded(5)));
        } else {
            // nesting and chains of random size around the limits
            const int n = rng.bounded(2 * kMaxExpressionDepth);
            const QString item = words[rng.bounded(words.size())];
            switch (rng.bounded(3)) {
            case 0:
                sql = u"SELECT "_qs + repeat(u"("_qs, n) + item + repeat(u")"_qs, n) + u" FROM DUAL"_qs;
                break;
            case 1:
                sql = u"SELECT 1"_qs + repeat(u" + "_qs + item, n) + u" FROM DUAL"_qs;
                break;
            default:
                sql = u"SELECT 1 FROM DUAL WHERE 1=1"_qs + repeat(u" OR "_qs + item + u" = 1"_qs, n);
                break;
            }
        }
        steps = 0;
        try {
            db.run(sql, {{u"P"_qs, oracle_test::Bind::Float, u"1"_qs}});
            ++ran;
        } catch (const db::DatabaseError&) {
            ++refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a database error: " << e.what() << "\n" << sql.left(500).toStdString();
        }
    }
    EXPECT_GT(ran, iterations / 100) << "the generator makes too few valid statements to reach the functions";
    EXPECT_GT(refused, 0);
}

} // namespace
