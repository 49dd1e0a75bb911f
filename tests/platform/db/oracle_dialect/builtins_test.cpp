// Oracle's built-in functions and operators through the translator, on a session with the
// plant's language settings (comma as decimal character), with the results Oracle documents.
#include "oracle_fixture.h"

#include "platform/db/db_error.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace oracle_test;

namespace {

struct Case {
    const char* expression;
    const char* expected; // "NULL" for null
};

class Builtins : public ::testing::Test {
protected:
    void SetUp() override { db.run(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;")); }

    void check(const Case* begin, const Case* end)
    {
        for (const Case* c = begin; c != end; ++c) {
            const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c->expression));
            try {
                EXPECT_EQ(db.scalar(sql).toStdString(), c->expected) << c->expression;
            } catch (const db::DatabaseError& e) {
                ADD_FAILURE() << c->expression << ": " << e.message().toStdString();
            }
        }
    }

    OracleDb db;
};

TEST_F(Builtins, Substr)
{
    const Case cases[] = {
        {"SUBSTR('ABCDEFG', 3, 4)", "CDEF"}, {"SUBSTR('ABCDEFG', -5, 4)", "CDEF"}, // negative start counts from the end
        {"SUBSTR('ABCDEFG', 0, 2)", "AB"},                                         // start 0 counts as 1
        {"SUBSTR('ABCDEFG', 5)", "EFG"},     {"SUBSTR('ABC', 2, 100)", "BC"},      // a length past the end
        {"SUBSTR('ABC', 4)", "NULL"},                                              // '' is NULL
        {"SUBSTR('ABC', -4)", "NULL"},       {"SUBSTR('ABC', 1, 0)", "NULL"},
        {"SUBSTR('Ação', 2, 2)", "çã"}, // characters, not bytes
        {"SUBSTR(12345, 2, 3)", "234"},      {"SUBSTR(NULL, 1, 2)", "NULL"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(Builtins, DecodeAndNvl)
{
    const Case cases[] = {
        {"DECODE(NULL, NULL, 'nulo', 'outro')", "nulo"}, // NULL matches NULL
        {"DECODE(1, 1.0, 'um', 'outro')", "um"},         // numbers compare as numbers
        {"DECODE('2', 2, 'dois', 'outro')", "dois"},
        {"DECODE(2, 1, 'um')", "NULL"},
        {"DECODE(3, 1, 'a', 2, 'b', 'c')", "c"},
        {"DECODE(2, 1, 'a', 2, 'b', 'c')", "b"},
        {"DECODE(1, 1, 5, 'x')", "5"}, // a text result after a number is converted when returned
        {"NVL(NULL, 5)", "5"},
        {"NVL('', 'x')", "x"},
        {"NVL(0, 5)", "0"},
        {"NVL2(NULL, 'sim', 'nao')", "nao"},
        {"COALESCE(NULL, '', 'c')", "c"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(Builtins, ConcatenationAndDivision)
{
    const Case cases[] = {
        {"'a' || NULL || 'b'", "ab"}, // NULL acts as empty text
        {"NULL || NULL", "NULL"},     // and empty text is NULL
        {"1.5 || ''", "1,5"},         // numbers as the session writes them
        {"0.5 || 'x'", ",5x"},
        {"3*2 || ' kg'", "6 kg"}, // + - || on one level, * first
        {"'1' || 2 + 3", "15"},
        {"10/4 || ''", "2,5"},
        {"3/2", "1.5"}, // division is exact
        {"4/2", "2"},
        {"-7/2", "-3.5"},
        {"1/3", "0.333333333333333"},
        {"7 - 2 - 1", "4"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(Builtins, ToCharReplaceTrimCase)
{
    const Case cases[] = {
        {"TO_CHAR(2.675, 'FM999900D00')", "02,68"},
        {"TO_CHAR(5, '00')", " 05"},
        {"TO_CHAR(1234.5, 'FM999G999G999D90')", "1.234,50"},
        {"TO_CHAR(1.5)", "1,5"},
        {"TO_CHAR('abc')", "abc"},
        {"TO_CHAR(NULL)", "NULL"},
        {"TO_CHAR(12345, '999')", "####"},
        {"REPLACE(TO_CHAR(26.5, 'FM999900D00'), ',', ':')", "26:50"},
        {"REPLACE('aa', 'a')", "NULL"}, // '' after REPLACE is NULL
        {"REPLACE('abc', NULL)", "abc"},
        {"TRIM('  x  ')", "x"},
        {"TRIM('   ')", "NULL"},
        {"TRIM(' \tx ')", "\tx"}, // blanks only
        {"LTRIM('xxabc', 'x')", "abc"},
        {"UPPER('ação')", "AÇÃO"},
        {"LOWER('ÇÃO')", "ção"},
        {"LENGTH('ação')", "4"},
        {"ROUND(2.675, 2)", "2.68"},
        {"TRUNC(2.675, 2)", "2.67"},
        {"ROUND(-2.5)", "-3"},
        {"MOD(7, 3)", "1"},
        {"TO_NUMBER('1,5') * 2", "3"},
        {"ABS(-2)", "2"},
        {"CASE WHEN '10' = 10 THEN 1 ELSE 0 END", "1"}, // text compared with a number converts
        {"CASE WHEN 2 IN ('2', '3') THEN 1 ELSE 0 END", "1"},
        {"NVL('x', 5)", "x"}, // NVL takes the first argument's type
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(Builtins, LikeIsCaseSensitive)
{
    const Case cases[] = {
        {"CASE WHEN 'Abc' LIKE 'a%' THEN 1 ELSE 0 END", "0"},
        {"CASE WHEN 'Abc' LIKE 'A%' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN 'ção' LIKE '_ã_' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN 'a_c' LIKE 'a\\_c' ESCAPE '\\' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN 'abc' LIKE 'a\\_c' ESCAPE '\\' THEN 1 ELSE 0 END", "0"},
        {"CASE WHEN 'abc' NOT LIKE '%B%' THEN 1 ELSE 0 END", "1"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(Builtins, SysdateUserAndDates)
{
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YYYY') FROM DUAL")), year);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT USER FROM DUAL")), QStringLiteral("TAVRO"));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT TO_CHAR(TRUNC(TO_DATE('14/12/2026 10:30', 'DD/MM/YYYY HH24:MI'))) FROM DUAL")),
        QStringLiteral("14/12/2026"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(TO_DATE('14/12/2026'), 'DD-MON-YYYY') FROM DUAL")),
              QStringLiteral("14-DEC-2026"));
    // Date arithmetic in days.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(TO_DATE('28/02/2026') + 1.5, 'DD/MM/YYYY HH24:MI') FROM DUAL")),
              QStringLiteral("01/03/2026 12:00"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(1 + TO_DATE('01/01/2026') - 2) FROM DUAL")),
              QStringLiteral("31/12/2025"));
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "SELECT TO_DATE('15/12/2026 06:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('14/12/2026') FROM DUAL")),
              QStringLiteral("1.25"));
}

TEST_F(Builtins, ConversionFailuresAreErrors)
{
    const char* bad[][2] = {
        {"SELECT TO_NUMBER('abc') FROM DUAL", "ORA-01722"},
        {"SELECT TO_CHAR(5, '9X') FROM DUAL", "ORA-01481"},
        {"SELECT TO_DATE('32/01/2026') FROM DUAL", "ORA-01847"},
        {"SELECT 1 FROM DUAL WHERE 'a' LIKE 'a' ESCAPE 'xy'", "ORA-01425"},
    };
    for (const auto& b : bad) {
        try {
            db.run(QString::fromUtf8(b[0]));
            ADD_FAILURE() << b[0] << " ran";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(b[1]))) << b[0] << ": " << e.message().toStdString();
        }
    }
}

} // namespace
