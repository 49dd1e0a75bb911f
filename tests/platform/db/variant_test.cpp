// Tests of variants, day counts and format settings: kinds and their type codes, text as the
// original runtime writes it, comparisons, and dates in every zone and locale.
#include "platform/db/date_time.h"
#include "platform/db/format_settings.h"
#include "platform/db/variant.h"
#include "tests/local_time_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using db::Variant;
using db::VarType;

// Each way of building a Variant must report the numeric code paired with it. The
// default-constructed Variant and Variant::null() are separate kinds, coded 0 and 1, and the two
// string kinds differ from each other and from the OLE string.
TEST(Variant, KindsCarryTheirAutomationTypeCodes)
{
    const std::pair<Variant, int> cases[] = {
        {Variant(), 0},
        {Variant::null(), 1},
        {Variant::fromInt16(1), 2},
        {Variant::fromInt32(1), 3},
        {Variant::fromSingle(1), 4},
        {Variant::fromDouble(1), 5},
        {Variant::fromCurrency(1), 6},
        {Variant::fromDate(1), 7},
        {Variant::fromOleStr(u"x"_qs), 8},
        {Variant::fromBool(true), 11},
        {Variant::fromInt8(1), 16},
        {Variant::fromByte(1), 17},
        {Variant::fromUInt16(1), 18},
        {Variant::fromUInt32(1), 19},
        {Variant::fromInt64(1), 20},
        {Variant::fromUInt64(1), 21},
        {Variant::fromAnsiString("x"), 256},
        {Variant::fromString(u"x"_qs), 258},
    };
    // typeName is streamed into the failure so that a wrong code says which kind carried it.
    for (const auto& [v, code] : cases)
        EXPECT_EQ(v.typeCode(), code) << v.typeName();
}

TEST(Variant, WrittenAsTextAsThePlatformDoes)
{
    // The comma separator and dd/mm/yyyy order noted here are what every expected text below
    // assumes.
    db::FormatSettings fs; // comma decimal separator, dd/mm/yyyy
    // Whole day count for 14/12/2026. Adding 0.5 gives noon of the same day, which the text shows
    // as 12:00:00, while a whole count prints as the date alone.
    const double dec14 = db::dayCountFromDate(QDate(2026, 12, 14));
    // Null and the default Variant both print as empty, and strings keep their spaces. For
    // doubles, 1e20 / 1e5 is 1e15 and prints as 16 digits with no exponent, while 1.5e20 uses the
    // e+20 form. 0.1 + 0.2 keeps the 17 digits that tell it apart from 0.3. The exactly stored
    // ,625 value is cut to 16 significant digits, with its tie going up to ,63.
    const std::pair<Variant, QString> cases[] = {
        {Variant::null(), u""_qs},
        {Variant(), u""_qs},
        {Variant::fromInt32(-42), u"-42"_qs},
        {Variant::fromDouble(5.5), u"5,5"_qs},
        {Variant::fromDouble(0.1), u"0,1"_qs},
        {Variant::fromDouble(1234567.25), u"1234567,25"_qs},
        {Variant::fromDouble(1e20 / 1e5), u"1000000000000000"_qs},
        {Variant::fromDouble(0.1 + 0.2), u"0,30000000000000004"_qs},
        {Variant::fromDouble(1e-5), u"0,00001"_qs},
        {Variant::fromDouble(1.5e20), u"1,5e+20"_qs},
        {Variant::fromDouble(89476238070273.625), u"89476238070273,63"_qs}, // halfway: rounded up
        {Variant::fromDouble(1463409758124465408.0), u"1463409758124465408"_qs},
        {Variant::fromCurrency(12.3456), u"12,3456"_qs},
        {Variant::fromString(u"  São Paulo "_qs), u"  São Paulo "_qs},
        {Variant::fromDate(dec14), u"14/12/2026"_qs},
        {Variant::fromDate(dec14 + 0.5), u"14/12/2026 12:00:00"_qs},
        {Variant::fromBool(true), u"True"_qs},
    };
    // The type name goes into the failure message so that a mismatch names the kind that printed
    // wrongly.
    for (const auto& [v, text] : cases)
        EXPECT_EQ(v.toText(fs), text) << v.typeName();
}

TEST(Variant, ComparesNumbersAcrossKindsAndOrdersNullFirst)
{
    // An Int32 and a Double holding the same value compare as equal, so compare goes by numeric
    // value across kinds.
    EXPECT_EQ(Variant::compare(Variant::fromInt32(5), Variant::fromDouble(5.0)), 0);
    EXPECT_LT(Variant::compare(Variant::fromInt64(2), Variant::fromDouble(10.0)), 0);
    // Null sorts before every number, even a negative one such as -100.
    EXPECT_LT(Variant::compare(Variant::null(), Variant::fromInt32(-100)), 0);
    // 'B' is U+0042 and 'a' is U+0061, so B comes first. A case-insensitive or locale-aware order
    // would put a first.
    EXPECT_LT(Variant::compare(Variant::fromString(u"B"_qs), Variant::fromString(u"a"_qs)), 0); // code point order
    // Text that is not wholly a number is not read partly: "12a" throws instead of giving 12.
    EXPECT_THROW(Variant::fromString(u"12a"_qs).toDouble(), std::invalid_argument);
}

TEST(DateTime, DayCountsRoundTripAndFormat)
{
    // Day 0 is 30/12/1899. Counts are whole days since then, plus the time of day as a fraction.
    EXPECT_EQ(db::dayCountFromDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(db::dayCountFromDate(QDate(2026, 12, 14)), 46370.0);
    // 23:59:59 adds 86399/86400 of a day to 46370. The ISO text must give back exactly those
    // seconds.
    const double t = db::dayCountFromDateTime(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
    EXPECT_EQ(db::isoTextFromDayCount(t), u"2026-12-14 23:59:59"_qs);
    // Reading the text back must give the same double exactly, not one a rounding step away.
    EXPECT_EQ(db::dayCountFromIsoText(u"2026-12-14 23:59:59"_qs), t);
    // the stored forms and the others, valid or not
    const double dia = db::dayCountFromDate(QDate(2026, 12, 14));
    // Each text maps to its day count, or to nullopt when refused. A bare date means midnight, the
    // T separator and missing seconds are accepted, and a half second adds 0.5/86400. The 30th of
    // February, hour 24, a letter inside the month and slashes are all refused.
    for (const auto& [texto, esperado] :
         std::vector<std::pair<QString, std::optional<double>>>{{u"2026-12-14"_qs, dia},
                                                                {u"2026-12-14T23:59:59"_qs, t},
                                                                {u"2026-12-14 12:00"_qs, dia + 0.5},
                                                                {u"2026-12-14 12:00:00.5"_qs, dia + 0.5 + 0.5 / 86400},
                                                                {u"2026-02-30"_qs, std::nullopt},
                                                                {u"2026-12-14 24:00:00"_qs, std::nullopt},
                                                                {u"2026-1a-14 10:00:00"_qs, std::nullopt},
                                                                {u"2026/12/14"_qs, std::nullopt}})
        EXPECT_EQ(db::dayCountFromIsoText(texto), esperado) << texto.toStdString();
    db::FormatSettings fs;
    EXPECT_EQ(db::formatDateTime(u"dd/mm/yyyy hh:nn:ss"_qs, t, fs), u"14/12/2026 23:59:59"_qs);
    // yy keeps only the last two digits of the year, so 2026 becomes 26.
    EXPECT_EQ(db::formatDateTime(u"yymmdd"_qs, t, fs), u"261214"_qs);
    // The same mm token means the month in dd/mm/yyyy above. Only its place right after hh makes
    // it minutes.
    EXPECT_EQ(db::formatDateTime(u"hh:mm"_qs, t, fs), u"23:59"_qs); // mm after hh is minutes
    // A date with no time parses to the whole day count of that date.
    EXPECT_EQ(db::parseDateTime(u"14/12/2026"_qs, fs), db::dayCountFromDate(QDate(2026, 12, 14)));
    // 31/02 does not exist, so parsing gives no value instead of rolling over into March.
    EXPECT_FALSE(db::parseDateTime(u"31/02/2026"_qs, fs));
    EXPECT_FALSE(db::parseDateTime(u"hoje"_qs, fs));
}

// A calendar day is a day in every zone: the days Sao Paulo's clocks skipped midnight
// (04/11/2018) and repeated the last hour (16/02/2019) convert like any other.
TEST(DateTime, DaysAndWallClockTimesIgnoreTheMachinesZone)
{
    // Each case is a wall-clock date and time with its ISO and dd/mm/yyyy texts. Four sit on the
    // 2018 and 2019 clock changes named above, and one is an ordinary day.
    const struct {
        QDate date;
        QTime time;
        const char* iso;
        const char* text; // dd/mm/yyyy hh:nn:ss
    } cases[] = {
        {QDate(2018, 11, 4), QTime(0, 0), "2018-11-04 00:00:00", "04/11/2018 00:00:00"},
        {QDate(2018, 11, 4), QTime(0, 30), "2018-11-04 00:30:00", "04/11/2018 00:30:00"},
        {QDate(2019, 2, 16), QTime(23, 30), "2019-02-16 23:30:00", "16/02/2019 23:30:00"},
        {QDate(2019, 2, 17), QTime(0, 0), "2019-02-17 00:00:00", "17/02/2019 00:00:00"},
        {QDate(2026, 12, 14), QTime(0, 0), "2026-12-14 00:00:00", "14/12/2026 00:00:00"},
    };
    const db::FormatSettings fs;
    // Every case runs once for each zone in teste::kFusosHorarios, with a FusoHorarioLocal held
    // for that whole pass.
    for (const char* zona : teste::kFusosHorarios) {
        teste::FusoHorarioLocal fuso(zona);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zona) + " " + c.iso);
            // The count is built straight from the date and time. Every later step must give back
            // that same date, time and count, whichever zone is in force.
            const double n = db::dayCountFromDateAndTime(c.date, c.time);
            EXPECT_EQ(db::dateFromDayCount(n), c.date);
            EXPECT_EQ(db::dateTimeFromDayCount(n).date(), c.date);
            EXPECT_EQ(db::dateTimeFromDayCount(n).time(), c.time);
            // The QDateTime round trip must be exact, including 00:00 on 04/11/2018, a time the
            // Sao Paulo clocks skipped.
            EXPECT_EQ(db::dayCountFromDateTime(db::dateTimeFromDayCount(n)), n);
            EXPECT_EQ(db::isoTextFromDayCount(n).toStdString(), c.iso);
            EXPECT_EQ(db::dayCountFromIsoText(QString::fromLatin1(c.iso)), n);
            EXPECT_EQ(db::formatDateTime(u"dd/mm/yyyy hh:nn:ss"_qs, n, fs).toStdString(), c.text);
            EXPECT_EQ(db::parseDateTime(QString::fromLatin1(c.text), fs), n);
            // The first 10 characters are the date alone, which must parse to midnight of that
            // day.
            EXPECT_EQ(db::parseDateTime(QString::fromLatin1(c.text).left(10), fs), db::dayCountFromDate(c.date));
        }
    }
}

// A plant's wall time takes its zone's offset at that moment, whatever the machine's own zone;
// a wall time the clocks skipped or repeated takes the offset in force before the change.
TEST(DateTime, WallTimesTakeTheOffsetOfTheirZoneAtThatMoment)
{
    // Each case is a zone name, a wall time in that zone, and the expected UTC offset in whole
    // hours. The check multiplies the hours by 3600 to compare them with the seconds returned.
    const struct {
        const char* zone;
        QDate date;
        QTime time;
        int hours; // UTC offset
    } cases[] = {
        {"America/Sao_Paulo", QDate(2026, 12, 15), QTime(12, 31), -3},
        {"America/Sao_Paulo", QDate(2018, 12, 15), QTime(12, 31), -2}, // daylight saving time
        {"America/Sao_Paulo", QDate(2018, 11, 3), QTime(23, 59, 59), -3},
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(0, 0), -3}, // skipped: 00:00 became 01:00
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(0, 59, 59), -3},
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(1, 0), -2},
        {"America/Sao_Paulo", QDate(2019, 2, 16), QTime(22, 59, 59), -2},
        {"America/Sao_Paulo", QDate(2019, 2, 16), QTime(23, 30), -2}, // repeated: the first one
        {"America/Sao_Paulo", QDate(2019, 2, 17), QTime(0, 0), -3},
        {"America/Cuiaba", QDate(2018, 11, 4), QTime(0, 30), -4}, // skipped
        {"America/Cuiaba", QDate(2018, 12, 15), QTime(12, 0), -3},
        {"America/Cuiaba", QDate(2026, 12, 15), QTime(12, 0), -4},
        {"America/Manaus", QDate(2018, 12, 15), QTime(12, 0), -4},
        {"America/Noronha", QDate(2026, 12, 15), QTime(12, 0), -2},
        {"UTC", QDate(2018, 11, 4), QTime(0, 30), 0},
        {"Pacific/Kiritimati", QDate(2026, 12, 15), QTime(12, 0), 14},
    };
    // The same table is checked under every machine zone in the list, so each answer may depend on
    // c.zone only.
    for (const char* local : teste::kFusosHorarios) {
        teste::FusoHorarioLocal fuso(local);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(local) + ": " + c.zone + " " + c.date.toString(Qt::ISODate).toStdString() + " " +
                         c.time.toString().toStdString());
            // Offsets are in seconds, so -3 is -10800 and Kiritimati's 14 is 50400. The Sao Paulo
            // times 00:00 and 00:59:59 on 04/11/2018 never existed and get -3, the offset before
            // the change, while 01:00 gets -2.
            EXPECT_EQ(db::utcOffsetOfWallTime(c.date, c.time, QTimeZone(c.zone)), c.hours * 3600);
        }
    }
    // Half an hour off the hour, as some zones are.
    EXPECT_EQ(db::utcOffsetOfWallTime(QDate(2026, 12, 15), QTime(12, 0), QTimeZone("Asia/Kolkata")), 19800);
}

// The library's settings read and print dates as dd/mm/yyyy whatever the locale's own short
// format; a date typed with another separator is refused, never read as another day. Numbers
// keep the locale's decimal separator.
TEST(FormatSettings, LibraryDatesAreDayMonthYearInEveryLocale)
{
    // Each locale is paired with the decimal separator its library settings must keep.
    const struct {
        const char* locale;
        QChar decimal;
    } cases[] = {{"pt_BR", u','}, {"de_DE", u','}, {"tr_TR", u','}, {"ru_RU", u','}, {"nl_NL", u','}, {"en_US", u'.'}};
    // 5 December, whose day is at most 12. Reading it month-first would give 12 May, another valid
    // date, so a wrong order would show.
    const double dia = db::dayCountFromDate(QDate(2026, 12, 5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // library() takes the decimal separator from the locale but keeps the day/month/year order
        // and the slash separator fixed.
        const db::FormatSettings fs = db::FormatSettings::library(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(fs.decimalSeparator, c.decimal);
        EXPECT_EQ(Variant::fromDate(dia).toText(fs), u"05/12/2026"_qs);
        EXPECT_EQ(db::formatDateTime(fs.shortDateFormat, dia, fs), u"05/12/2026"_qs);
        EXPECT_EQ(db::parseDateTime(u"05/12/2026"_qs, fs), dia);
        // A one-digit day is accepted, and 14:30 adds 14.5/24 of a day.
        EXPECT_EQ(db::parseDateTime(u"5/12/2026 14:30"_qs, fs), dia + 14.5 / 24);
        // Dots, dashes, ISO order and a date followed by extra text are all refused.
        for (const char* outra : {"05.12.2026", "05-12-2026", "2026-12-05", "12/05/2026x"})
            EXPECT_FALSE(db::parseDateTime(QString::fromLatin1(outra), fs)) << outra;
    }
    // The locale's own settings, for comparison: de_DE writes its dates with dots.
    EXPECT_EQ(db::FormatSettings::fromLocale(QLocale(u"de_DE"_qs)).dateSeparator, u'.');
}
