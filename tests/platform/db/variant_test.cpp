#include "platform/db/date_time.h"
#include "platform/db/format_settings.h"
#include "platform/db/variant.h"

#include <gtest/gtest.h>

using db::Variant;
using db::VarType;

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
    for (const auto& [v, code] : cases)
        EXPECT_EQ(v.typeCode(), code) << v.typeName();
}

TEST(Variant, WrittenAsTextAsThePlatformDoes)
{
    db::FormatSettings fs; // comma decimal separator, dd/mm/yyyy
    const double dec14 = db::dayCountFromDate(QDate(2026, 12, 14));
    const std::pair<Variant, QString> cases[] = {
        {Variant::null(), u""_qs},
        {Variant(), u""_qs},
        {Variant::fromInt32(-42), u"-42"_qs},
        {Variant::fromDouble(5.5), u"5,5"_qs},
        {Variant::fromDouble(0.1), u"0,1"_qs},
        {Variant::fromDouble(1234567.25), u"1234567,25"_qs},
        {Variant::fromDouble(1e20 / 1e5), u"1000000000000000"_qs},
        {Variant::fromCurrency(12.3456), u"12,3456"_qs},
        {Variant::fromString(u"  São Paulo "_qs), u"  São Paulo "_qs},
        {Variant::fromDate(dec14), u"14/12/2026"_qs},
        {Variant::fromDate(dec14 + 0.5), u"14/12/2026 12:00:00"_qs},
        {Variant::fromBool(true), u"True"_qs},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(v.toText(fs), text) << v.typeName();
}

TEST(Variant, ComparesNumbersAcrossKindsAndOrdersNullFirst)
{
    EXPECT_EQ(Variant::compare(Variant::fromInt32(5), Variant::fromDouble(5.0)), 0);
    EXPECT_LT(Variant::compare(Variant::fromInt64(2), Variant::fromDouble(10.0)), 0);
    EXPECT_LT(Variant::compare(Variant::null(), Variant::fromInt32(-100)), 0);
    EXPECT_LT(Variant::compare(Variant::fromString(u"B"_qs), Variant::fromString(u"a"_qs)), 0); // code point order
    EXPECT_THROW(Variant::fromString(u"12a"_qs).toDouble(), std::invalid_argument);
}

TEST(DateTime, DayCountsRoundTripAndFormat)
{
    EXPECT_EQ(db::dayCountFromDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(db::dayCountFromDate(QDate(2026, 12, 14)), 46370.0);
    const double t = db::dayCountFromDateTime(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
    EXPECT_EQ(db::isoTextFromDayCount(t), u"2026-12-14 23:59:59"_qs);
    EXPECT_EQ(db::dayCountFromIsoText(u"2026-12-14 23:59:59"_qs), t);
    db::FormatSettings fs;
    EXPECT_EQ(db::formatDateTime(u"dd/mm/yyyy hh:nn:ss"_qs, t, fs), u"14/12/2026 23:59:59"_qs);
    EXPECT_EQ(db::formatDateTime(u"yymmdd"_qs, t, fs), u"261214"_qs);
    EXPECT_EQ(db::formatDateTime(u"hh:mm"_qs, t, fs), u"23:59"_qs); // mm after hh is minutes
    EXPECT_EQ(db::parseDateTime(u"14/12/2026"_qs, fs), db::dayCountFromDate(QDate(2026, 12, 14)));
    EXPECT_FALSE(db::parseDateTime(u"31/02/2026"_qs, fs));
    EXPECT_FALSE(db::parseDateTime(u"hoje"_qs, fs));
}
