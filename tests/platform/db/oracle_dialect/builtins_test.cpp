// Oracle's built-in functions and operators through the translator, on a session with the
// plant's language settings (comma as decimal character), with the results Oracle documents.
#include "oracle_fixture.h"

#include "platform/db/db_error.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace oracle_test;

namespace {

// One test row: check runs the expression as SELECT <expression> FROM DUAL and compares the text
// returned.
struct Case {
    const char* expression;
    const char* expected; // "NULL" for null
};

// SetUp calls the session procedure before every test. That gives the comma decimal character and
// the dot group character that the expected texts below rely on, such as "1,5" and " 1.234".
class Builtins : public ::testing::Test {
protected:
    void SetUp() override { db.run(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;")); }

    // An exception is recorded as a failure naming the expression, and the loop goes on, so one
    // bad case does not hide the rest.
    void check(const Case* begin, const Case* end)
    {
        for (const Case* c = begin; c != end; ++c) {
            // For example, "SUBSTR('ABC', 4)" becomes "SELECT SUBSTR('ABC', 4) FROM DUAL".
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
    // Example for a negative start: -5 on the 7 characters of 'ABCDEFG' starts at 7 - 5 + 1 = 3,
    // so four characters give "CDEF". Fractional positions lose their fraction: 1.9 becomes 1 and
    // 2.5 becomes 2, giving "AB". A start of 0.5 becomes 0, which counts as 1.
    const Case cases[] = {
        {"SUBSTR('ABCDEFG', 3, 4)", "CDEF"},
        {"SUBSTR('ABCDEFG', -5, 4)", "CDEF"}, // negative start counts from the end
        {"SUBSTR('ABCDEFG', 0, 2)", "AB"},    // start 0 counts as 1
        {"SUBSTR('ABCDEFG', 5)", "EFG"},
        {"SUBSTR('ABC', 2, 100)", "BC"}, // a length past the end
        {"SUBSTR('ABC', 4)", "NULL"},    // '' is NULL
        {"SUBSTR('ABC', -4)", "NULL"},
        {"SUBSTR('ABC', 1, 0)", "NULL"},
        {"SUBSTR('Ação', 2, 2)", "çã"}, // characters, not bytes
        {"SUBSTR(12345, 2, 3)", "234"},
        {"SUBSTR(NULL, 1, 2)", "NULL"},
        {"SUBSTR('Ação', -2)", "ão"},
        {"SUBSTR('Ação', -1, 5)", "o"},
        {"SUBSTR('Ação', 4, 1)", "o"},
        {"SUBSTR('Ação', 5)", "NULL"},
        {"SUBSTR('a😀ç', 2, 1)", "😀"}, // a character outside the BMP is one
        {"SUBSTR('a😀ç', -1)", "ç"},
        {"SUBSTR('ABC', 2, -1)", "NULL"},
        {"SUBSTR('', 1)", "NULL"},
        {"SUBSTR('ABCDE', 1.9, 2.5)", "AB"}, // positions without their fraction
        {"SUBSTR('ABCDE', -2.5)", "DE"},
        {"SUBSTR('ABC', 0.5)", "ABC"},
        {"SUBSTR('ABC', 1, 0.9)", "NULL"},
        {"SUBSTR('ABC', 1, 9007199254740993)", "ABC"},
        {"SUBSTR('ABC', 9007199254740993)", "NULL"},
        {"SUBSTR('ABC', 2, NULL)", "NULL"},
        {"SUBSTR('ABC', NULL)", "NULL"},
        {"SUBSTR(-1.5, 1, 2)", "-1"},
    };
    check(std::begin(cases), std::end(cases));
}

// Whole-number positions and plain UTF-8 text take a short way: for every start and length
// it gives what the general way (fractional positions, here x + 0.0) gives.
TEST_F(Builtins, SubstrOfTextLikeTheGeneralWay)
{
    // The texts include accented letters, a character outside the BMP, a one-character text, NULL,
    // and a text containing the decimal comma.
    const char* const texts[] = {"'ABCDEFG'", "'Ação çã'", "'a😀bç'", "'ñ'", "'x'", "NULL", "'1,5'"};
    for (const char* text : texts) {
        // Starts from -9 to 9 run before, inside and past the longest text, which has 7
        // characters. A count of -2 means the length argument is left out, while -1 and 0 are real
        // arguments that give NULL.
        for (int start = -9; start <= 9; ++start) {
            for (int count = -2; count <= 9; ++count) {
                const QString args = count == -2
                                         ? QStringLiteral("%1, %2").arg(QLatin1String(text)).arg(start)
                                         : QStringLiteral("%1, %2, %3").arg(QLatin1String(text)).arg(start).arg(count);
                // Adding 0.0 makes each position a fraction, which forces the general way. Both
                // calls must return the same text, NULL included.
                const QString general =
                    count == -2
                        ? QStringLiteral("%1, %2 + 0.0").arg(QLatin1String(text)).arg(start)
                        : QStringLiteral("%1, %2 + 0.0, %3 + 0.0").arg(QLatin1String(text)).arg(start).arg(count);
                EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUBSTR(%1) FROM DUAL").arg(args)),
                          db.scalar(QStringLiteral("SELECT SUBSTR(%1) FROM DUAL").arg(general)))
                    << args.toStdString();
            }
        }
    }
}

// TO_CHAR of integers with masks of '0' and '9' takes a short way; || joins integers as their
// digits. Both give what the general way (the same values as fractions, v + 0.0) gives.
TEST_F(Builtins, IntegersAsTextLikeTheGeneralWay)
{
    // The masks use leading zeros, nines, a zero inside the mask, FM written in three different
    // cases, and 18 nines, which is wide enough for the 15-digit values.
    const char* const masks[] = {"'0'",   "'00'",   "'0000'",   "'9'",    "'99'",     "'9990'",
                                 "'090'", "'FM00'", "'fm0000'", "'FM99'", "'Fm9990'", "'999999999999999999'"};
    const long long values[] = {0,
                                1,
                                5,
                                9,
                                10,
                                12,
                                99,
                                100,
                                123,
                                1234,
                                12345,
                                -1,
                                -5,
                                -12,
                                -99,
                                -100,
                                -1234,
                                999999999999999LL,
                                -999999999999999LL};
    for (const char* mask : masks) {
        for (long long v : values) {
            // A negative value is written in parentheses so it stays one operand when placed next
            // to || or + 0.0.
            const QString value = v < 0 ? QStringLiteral("(%1)").arg(v) : QString::number(v);
            const QString args = QStringLiteral("%1, %2").arg(value, QLatin1String(mask));
            // The left side passes an integer and can take the short way; the right side passes
            // the same value as a fraction and takes the general way.
            EXPECT_EQ(
                db.scalar(QStringLiteral("SELECT TO_CHAR(%1) FROM DUAL").arg(args)),
                db.scalar(QStringLiteral("SELECT TO_CHAR(%1 + 0.0, %2) FROM DUAL").arg(value, QLatin1String(mask))))
                << args.toStdString();
        }
    }
    for (long long v : values) {
        const QString value = v < 0 ? QStringLiteral("(%1)").arg(v) : QString::number(v);
        // The value appears twice in the concatenation so that both the integer and the fraction
        // are written out twice and compared.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT 'n' || %1 || '-' || %1 FROM DUAL").arg(value)),
                  db.scalar(QStringLiteral("SELECT 'n' || (%1 + 0.0) || '-' || (%1 + 0.0) FROM DUAL").arg(value)))
            << v;
    }
    // The width is one sign column plus one column per digit position. '00' is 3 wide, so 123
    // overflows into "###", and '999' with 12345 gives "####". The sign column is blank for a
    // positive value unless FM is used. scalar returns a bare number with '.', as in "2.5" from
    // TO_NUMBER, while TO_CHAR and || use the session's comma.
    const Case cases[] = {
        {"TO_CHAR(5, '00')", " 05"},
        {"TO_CHAR(-5, '00')", "-05"},
        {"TO_CHAR(123, '00')", "###"},
        {"TO_CHAR(123, 'FM00')", "###"}, // no room: '#'s, FM or not
        {"TO_CHAR(0, '99')", "  0"},
        {"TO_CHAR(0, '00')", " 00"},
        {"TO_CHAR(-7, '9990')", "   -7"},
        {"TO_CHAR(7, '0999')", " 0007"},
        {"TO_CHAR(12, 'FM0000')", "0012"},
        {"TO_CHAR(-12, 'fm0000')", "-0012"},
        {"TO_CHAR(0, 'FM99')", "0"},
        {"TO_CHAR(NULL, '00')", "NULL"},
        {"TO_CHAR(5, NULL)", "NULL"},
        {"TO_CHAR(5.5, '00')", " 06"},
        {"TO_CHAR(5, '0D0')", " 5,0"},
        {"TO_CHAR(1234, '9G999')", " 1.234"},
        {"'x' || 12 || NULL || -3", "x12-3"},
        {"12 || ''", "12"},
        {"TO_NUMBER(12) + 1", "13"},
        {"TO_NUMBER(-12)", "-12"},
        {"TO_NUMBER(NULL)", "NULL"},
        {"TO_NUMBER(' 2,50 ')", "2.5"},
        // integers past a double's exact range keep every digit
        {"'n' || 1234567890123456789", "n1234567890123456789"},
        {"'n' || (-1234567890123456789)", "n-1234567890123456789"},
        {"TO_CHAR(1234567890123456789, '999')", "####"},
        {"TO_CHAR(-1234567890123456789, 'FM0000000000000000000')", "-1234567890123456789"},
        {"TO_CHAR(1234567890123456789, '00000000000000000000')", " 01234567890123456789"},
        {"TO_NUMBER(999999999999999999)", "999999999999999999"},
    };
    check(std::begin(cases), std::end(cases));
    // A 19-digit integer passed through TO_NUMBER no longer comes back as plain digits, unlike the
    // 18 nines just above.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT TO_NUMBER(1234567890123456789) FROM DUAL")).startsWith(u"1.23456789"))
        << "19 digits leave the integers";
}

// TO_CHAR keeps its last answer: another value, format or session's decimal character is
// another answer.
TEST(BuiltinsSession, NumberTextFollowsValueFormatAndSession)
{
    // This is a fresh session without the NLS call, so the first results use '.' as the decimal
    // character.
    OracleDb db;
    // The same call appears twice, and 3 is set beside 3.0, so one query both reuses kept answers
    // and needs them kept apart by value and by format.
    const QString sql = QStringLiteral("SELECT TO_CHAR(2.5, 'FM0D0') || '/' || TO_CHAR(2.5, 'FM00D00') || '/' || "
                                       "TO_CHAR(2.5, 'FM0D0') || '/' || TO_CHAR(3, 'FM0D0') || '/' || "
                                       "TO_CHAR(3.0, 'FM0D0') || '/' || TO_CHAR(-2.5, 'FM0D0') FROM DUAL");
    EXPECT_EQ(db.scalar(sql), QStringLiteral("2.5/02.50/2.5/3.0/3.0/-2.5"));
    // After the session call, the same SQL must switch to commas, so no kept answer from before
    // the change may be reused.
    db.run(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(db.scalar(sql), QStringLiteral("2,5/02,50/2,5/3,0/3,0/-2,5"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(1234.5, '9G999D9') FROM DUAL")), QStringLiteral(" 1.234,5"));
    // This repeats the previous line so that the second run can be served from the kept answer.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(1234.5, '9G999D9') FROM DUAL")), QStringLiteral(" 1.234,5"));
    // '9X' is not a valid format. The next line checks that the failure left no stored text for
    // this value.
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT TO_CHAR(1234.5, '9X') FROM DUAL")), db::DatabaseError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(1234.5, '9G999D9') FROM DUAL")), QStringLiteral(" 1.234,5"))
        << "a failed call leaves no answer behind";

    // More numbers than answers kept, twice over, in two formats.
    QStringList numbers, expected2, expected3;
    // MOD(N, 20) maps the 40 numbers onto 20 values, each seen twice; for example, n = 21 gives 1
    // and so "1,5".
    for (int n = 1; n <= 40; ++n) {
        numbers << QStringLiteral("SELECT %1 N FROM DUAL").arg(n);
        expected2 << QStringLiteral("%1,5").arg(n % 20);
        expected3 << QStringLiteral("%1,50").arg(n % 20);
    }
    const QString many = QStringLiteral("SELECT TO_CHAR(MOD(N, 20) + 0.5, '%1') FROM (%2)");
    // Two rounds alternate between two formats of the same values. An answer kept under one format
    // must never come back for the other.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(db.run(many.arg(QStringLiteral("FM990D0"), numbers.join(QStringLiteral(" UNION ALL ")))).rows,
                  expected2);
        EXPECT_EQ(db.run(many.arg(QStringLiteral("FM990D00"), numbers.join(QStringLiteral(" UNION ALL ")))).rows,
                  expected3);
    }
}

// DECODE compares values as numbers when either side is numeric, treats NULL as matching NULL, and
// returns NULL when there is no default.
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
    // Like arithmetic, || works left to right at one level: '1' || 2 gives '12', and '12' + 3
    // gives 15. Text produced inside SQL uses the session comma, whereas scalar writes a numeric
    // result with '.'.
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
    // 2.675 rounds to 02,68 because rounding is done in decimal. Overflowing '999' gives four '#',
    // one for the sign column and three for the digits.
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
    // The year is taken from the test machine's clock at the moment of the run.
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YYYY') FROM DUAL")), year);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT USER FROM DUAL")), QStringLiteral("TAVRO"));
    // TO_CHAR without a format and TO_DATE without a format both use DD/MM/YYYY in this session.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT TO_CHAR(TRUNC(TO_DATE('14/12/2026 10:30', 'DD/MM/YYYY HH24:MI'))) FROM DUAL")),
        QStringLiteral("14/12/2026"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(TO_DATE('14/12/2026'), 'DD-MON-YYYY') FROM DUAL")),
              QStringLiteral("14-DEC-2026"));
    // Date arithmetic in days.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(TO_DATE('28/02/2026') + 1.5, 'DD/MM/YYYY HH24:MI') FROM DUAL")),
              QStringLiteral("01/03/2026 12:00"));
    // Adding 1 day and then subtracting 2 crosses back into the previous year: 01/01/2026 becomes
    // 31/12/2025.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TO_CHAR(1 + TO_DATE('01/01/2026') - 2) FROM DUAL")),
              QStringLiteral("31/12/2025"));
    // A difference of one day and six hours is 1 + 6/24 = 1.25 days.
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "SELECT TO_DATE('15/12/2026 06:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('14/12/2026') FROM DUAL")),
              QStringLiteral("1.25"));
}

TEST_F(Builtins, ConversionFailuresAreErrors)
{
    // Each row pairs a statement with the error code its message must contain. A statement that
    // runs without an error is a failure.
    const char* bad[][2] = {
        {"SELECT TO_NUMBER('abc') FROM DUAL", "ORA-01722"},
        {"SELECT TO_CHAR(5, '9X') FROM DUAL", "ORA-01481"},
        {"SELECT TO_CHAR(5, 'FM') FROM DUAL", "ORA-01481"},
        {"SELECT TO_CHAR(5, ' 00') FROM DUAL", "ORA-01481"},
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
