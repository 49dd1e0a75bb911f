// Oracle's number and date format models, as Oracle's documentation gives their results.
#include "platform/db/oracle_dialect/formats.h"

#include <gtest/gtest.h>

using namespace db::oracle_dialect;

namespace {

// The default OracleSession, used below as `us`, writes '.' as the decimal character. This one
// changes the decimal character to ',' and the group character to '.'.
OracleSession brazilian()
{
    OracleSession s;
    s.decimalChar = u',';
    s.groupChar = u'.';
    return s;
}

struct NumberCase {
    double value;
    const char* format;
    const char* expected;
};

TEST(NumberFormat, ModelsUnderTheSessionsNumericCharacters)
{
    // With 0.5 and '99D99' the result is 6 wide: the blank sign column, two blank positions for
    // the suppressed leading digits, then ",50". With 9.999, rounding gives 10,00, which needs two
    // integer digits, so all 5 columns become '#'.
    const NumberCase cases[] = {
        {2.675, "FM999900D00", "02,68"}, // decimal rounding, not the double's 2.67499...
        {26.5, "FM999900D00", "26,50"},
        {1234.5, "FM999900D00", "1234,50"},
        {5, "00", " 05"}, // a blank for the sign without FM
        {12, "0000", " 0012"},
        {-5, "00", "-05"},
        {-5, "99", " -5"},
        {0, "99", "  0"},
        {0.5, "99D99", "   ,50"},
        {0.5, "FM990D00", "0,50"},
        {5.8, "FM999G999G999D90", "5,80"},
        {6, "FM999G999G999D90", "6,00"},
        {1234.5, "FM999G999G999D90", "1.234,50"},
        {1234567.891, "999G999G999D99", "   1.234.567,89"},
        {1.5, "FM9D99", "1,5"}, // FM drops trailing zeros of 9 positions
        {6, "FM9D99", "6,"},
        {1234, "9,999", " 1,234"}, // '.' and ',' are fixed characters
        {3.14159, "9.99", " 3.14"},
        {-0.125, "FM90D00", "-0,13"}, // half away from zero
        {12345, "999", "####"},       // overflow: the width in '#'
        {9.999, "9D99", "#####"},
        {9.994, "9D99", " 9,99"},
    };
    const OracleSession s = brazilian();
    for (const NumberCase& c : cases) {
        // On failure, the trace names the format and the value being tested.
        SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.value));
        EXPECT_EQ(formatNumber(Decimal::fromDouble(c.value), QString::fromLatin1(c.format), s).toStdString(),
                  c.expected);
    }
}

TEST(NumberFormat, WholeNumbersStayExactAndBadModelsFail)
{
    const OracleSession s = brazilian();
    // fromInt keeps an integer above a double's exact range digit for digit.
    EXPECT_EQ(formatNumber(Decimal::fromInt(9007199254740993LL), QStringLiteral("FM9999999999999999"), s),
              QStringLiteral("9007199254740993"));
    // The three models fail for different reasons: an unknown element, two decimal characters, and
    // FM with no digits after it.
    EXPECT_THROW(formatNumber(Decimal::fromInt(1), QStringLiteral("9X9"), s), ConversionError);
    EXPECT_THROW(formatNumber(Decimal::fromInt(1), QStringLiteral("9D9D9"), s), ConversionError);
    EXPECT_THROW(formatNumber(Decimal::fromInt(1), QStringLiteral("FM"), s), ConversionError);
}

// numberText writes no leading zero before the decimal character, no trailing zeros and no
// exponent. The double sum 0.1 + 0.2 still reads ".3".
TEST(NumberText, CanonicalTextOfANumber)
{
    const OracleSession br = brazilian();
    const OracleSession us;
    EXPECT_EQ(numberText(Decimal::fromDouble(1.5), br), QStringLiteral("1,5"));
    EXPECT_EQ(numberText(Decimal::fromDouble(1.5), us), QStringLiteral("1.5"));
    EXPECT_EQ(numberText(Decimal::fromDouble(0.5), us), QStringLiteral(".5"));
    EXPECT_EQ(numberText(Decimal::fromDouble(-0.5), us), QStringLiteral("-.5"));
    EXPECT_EQ(numberText(Decimal::fromDouble(0.1 + 0.2), us), QStringLiteral(".3"));
    EXPECT_EQ(numberText(Decimal::fromDouble(6.0), us), QStringLiteral("6"));
    EXPECT_EQ(numberText(Decimal::fromDouble(1e20), us), QStringLiteral("100000000000000000000"));
    EXPECT_EQ(numberText(Decimal::fromDouble(1.25e-7), us), QStringLiteral(".000000125"));
    EXPECT_EQ(numberText(Decimal::fromInt(0), us), QStringLiteral("0"));
    // parse reads "-12,50" with ',' as the decimal character, and numberText then writes the value
    // under the '.' session.
    EXPECT_EQ(numberText(*Decimal::parse(QStringLiteral("-12,50"), u','), us), QStringLiteral("-12.5"));
    EXPECT_FALSE(Decimal::parse(QStringLiteral("12a")).has_value());
    EXPECT_FALSE(Decimal::parse(QStringLiteral("")).has_value());
}

TEST(Decimal, RoundAndTruncate)
{
    const Decimal d = *Decimal::parse(QStringLiteral("1234.5678"));
    const OracleSession us;
    EXPECT_EQ(numberText(d.rounded(2), us), QStringLiteral("1234.57"));
    EXPECT_EQ(numberText(d.rounded(0), us), QStringLiteral("1235"));
    // A negative place count rounds to the left of the point: -2 rounds to hundreds, so 1234.5678
    // becomes 1200. 999.5 rounds up and carries into a new digit, giving 1000.
    EXPECT_EQ(numberText(d.rounded(-2), us), QStringLiteral("1200"));
    EXPECT_EQ(numberText(d.truncated(1), us), QStringLiteral("1234.5"));
    EXPECT_EQ(numberText(d.truncated(-3), us), QStringLiteral("1000"));
    EXPECT_EQ(numberText(Decimal::fromDouble(999.5).rounded(0), us), QStringLiteral("1000"));
}

TEST(DateFormat, FormatsWithOraclesElements)
{
    // 5 December 2026 at 14:07:09, a Saturday and day 339 of the year: 334 days before December in
    // a non-leap year, plus 5.
    const QDateTime dt = oracleDate(QDate(2026, 12, 5), QTime(14, 7, 9));
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"DD/MM/YYYY HH24:MI:SS", "05/12/2026 14:07:09"},
        {"fmDD/MM/YYYY", "5/12/2026"},
        {"DD-MON-RR", "05-DEC-26"},
        {"Dy, DD Month YYYY", "Sat, 05 December  2026"},
        {"HH12:MI AM", "02:07 PM"},
        {"YYYY-MM-DD\"T\"HH24", "2026-12-05T14"},
        {"DDD", "339"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(dt, QString::fromLatin1(c.format)).toStdString(), c.expected) << c.format;
    // QQ is not a known element, so formatting throws ConversionError.
    EXPECT_THROW(formatDate(dt, QStringLiteral("DD/QQ")), ConversionError);
}

TEST(DateFormat, ParsesLikeOracle)
{
    // A one-digit day or month is accepted against DD or MM. With RR, 26 reads as 2026 and 99 as
    // 1999.
    EXPECT_EQ(parseDate(QStringLiteral("5/3/2026"), QStringLiteral("DD/MM/YYYY")),
              oracleDate(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(parseDate(QStringLiteral("14-dec-26"), QStringLiteral("DD-MON-RR")),
              oracleDate(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(parseDate(QStringLiteral("14-DEC-99"), QStringLiteral("DD-MON-RR")),
              oracleDate(QDate(1999, 12, 14), QTime(0, 0)));
    EXPECT_EQ(parseDate(QStringLiteral("14/12/2026 23:59:58"), QStringLiteral("DD/MM/YYYY HH24:MI:SS")),
              oracleDate(QDate(2026, 12, 14), QTime(23, 59, 58)));
    // Missing trailing elements keep their defaults; other separators stand for the format's.
    EXPECT_EQ(parseDate(QStringLiteral("14.12.2026"), QStringLiteral("DD/MM/YYYY HH24:MI")),
              oracleDate(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(parseDate(QStringLiteral("02:30 PM 01/02/2026"), QStringLiteral("HH:MI AM DD/MM/YYYY")),
              oracleDate(QDate(2026, 2, 1), QTime(14, 30)));

    // Each bad text is parsed with "DD/MM/YYYY HH24" and must fail with its own code. The cases
    // are 31 February, month 13, letters where the day belongs, text left over after the hour,
    // text where the hour belongs, and hour 25.
    const struct {
        const char* text;
        const char* code;
    } bad[] = {
        {"31/02/2026", "ORA-01847"},      {"14/13/2026", "ORA-01843"},   {"aa/12/2026", "ORA-01858"},
        {"14/12/2026 10 x", "ORA-01830"}, {"14/12/2026 x", "ORA-01858"}, {"14/12/2026 25", "ORA-01850"},
    };
    for (const auto& b : bad) {
        try {
            parseDate(QString::fromLatin1(b.text), QStringLiteral("DD/MM/YYYY HH24"));
            ADD_FAILURE() << b.text << " parsed";
        } catch (const ConversionError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String(b.code))) << b.text << ": " << e.what();
        }
    }
}

// parseIsoText returns an empty optional instead of throwing, both for an impossible date and for
// a non-ISO layout. In a day count, 0.5 is noon.
TEST(DateText, IsoTextAndDayCounts)
{
    EXPECT_EQ(parseIsoText(QStringLiteral("2026-12-14")), oracleDate(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(parseIsoText(QStringLiteral("2026-12-14 08:30:05")), oracleDate(QDate(2026, 12, 14), QTime(8, 30, 5)));
    EXPECT_FALSE(parseIsoText(QStringLiteral("2026-02-30")).has_value());
    EXPECT_FALSE(parseIsoText(QStringLiteral("14/12/2026")).has_value());
    EXPECT_EQ(isoText(dateTimeFromDayCount(46370.5)), QStringLiteral("2026-12-14 12:00:00"));
}

} // namespace
