// Field types: their names, the value kind each holds, the conversion of a value to a field's
// type, and the rules that map a driver's column type to a field type.
#include "field_type.h"

#include <cmath>

namespace db {

// Gives each enumerator its display name. The numeric types take the platform's names rather than
// the enum's: Int8 is "ShortInt", Int32 is "Integer" and Double is "Float". The return after the
// switch covers any value outside the enum, such as one cast from an int.
const char* fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Unknown:
        return "Unknown";
    case FieldType::String:
        return "String";
    case FieldType::WideString:
        return "WideString";
    case FieldType::Int8:
        return "ShortInt";
    case FieldType::Int16:
        return "SmallInt";
    case FieldType::Int32:
        return "Integer";
    case FieldType::Int64:
        return "LargeInt";
    case FieldType::Byte:
        return "Byte";
    case FieldType::Boolean:
        return "Boolean";
    case FieldType::Double:
        return "Float";
    case FieldType::Single:
        return "Single";
    case FieldType::Currency:
        return "Currency";
    case FieldType::Bcd:
        return "BCD";
    case FieldType::DateTime:
        return "DateTime";
    case FieldType::TimeStamp:
        return "TimeStamp";
    case FieldType::Blob:
        return "Blob";
    }
    return "Unknown";
}

// Bcd's declared kind is Double, while coerceToField keeps whole Bcd values as Int64, so a Bcd
// field's stored value may be of either kind. DateTime and TimeStamp both travel as Date. Unknown,
// and any value outside the enum, falls through to Empty.
VarType varTypeForField(FieldType t)
{
    switch (t) {
    case FieldType::String:
        return VarType::AnsiString;
    case FieldType::WideString:
        return VarType::UString;
    case FieldType::Int8:
        return VarType::Int8;
    case FieldType::Int16:
        return VarType::Int16;
    case FieldType::Int32:
        return VarType::Int32;
    case FieldType::Int64:
        return VarType::Int64;
    case FieldType::Byte:
        return VarType::Byte;
    case FieldType::Boolean:
        return VarType::Boolean;
    case FieldType::Double:
        return VarType::Double;
    case FieldType::Single:
        return VarType::Single;
    case FieldType::Currency:
        return VarType::Currency;
    case FieldType::Bcd:
        return VarType::Double;
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return VarType::Date;
    case FieldType::Blob:
        return VarType::Bytes;
    case FieldType::Unknown:
        break;
    }
    return VarType::Empty;
}

// Null and empty both come back as null whatever the field type, so no case below sees them. The
// narrowing integer cases go through toInt64 and a static_cast, which keeps only the low bits: 300
// into Byte gives 44, and 70000 into Int16 gives 4464. Field::setValue reports any
// std::invalid_argument thrown here as a DatabaseError naming the field.
Variant coerceToField(const Variant& v, FieldType t)
{
    if (v.isEmptyOrNull())
        return Variant::null();
    switch (t) {
    case FieldType::String:
        // Text already of the 8-bit kind is kept as it is. Anything else goes through its text and
        // toLatin1, so characters outside Latin-1 are not kept.
        return v.type() == VarType::AnsiString ? v : Variant::fromAnsiString(v.toText().toLatin1());
    case FieldType::WideString:
        return v.type() == VarType::UString ? v : Variant::fromString(v.toText());
    case FieldType::Int8:
        return Variant::fromInt8(static_cast<std::int8_t>(v.toInt64()));
    case FieldType::Int16:
        return Variant::fromInt16(static_cast<std::int16_t>(v.toInt64()));
    case FieldType::Int32:
        return Variant::fromInt32(static_cast<std::int32_t>(v.toInt64()));
    case FieldType::Int64:
        return Variant::fromInt64(v.toInt64());
    case FieldType::Byte:
        return Variant::fromByte(static_cast<std::uint8_t>(v.toInt64()));
    case FieldType::Boolean:
        return Variant::fromBool(v.toBool());
    case FieldType::Double:
        return Variant::fromDouble(v.toDouble());
    case FieldType::Single:
        return Variant::fromSingle(static_cast<float>(v.toDouble()));
    case FieldType::Currency:
        return Variant::fromCurrency(v.toDouble());
    case FieldType::Bcd: {
        // Exact decimal: whole values stay whole (64-bit), others travel as doubles.
        if (v.isInteger())
            return Variant::fromInt64(v.toInt64());
        const double d = v.toDouble();
        // A double holding a whole number under 9e15 in magnitude becomes Int64; that bound is
        // below 2^53, where every such double is exact. So 42.0 is stored as 42, while 42.5 and
        // 1e16 stay doubles.
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return Variant::fromInt64(static_cast<std::int64_t>(d));
        return Variant::fromDouble(d);
    }
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return Variant::fromDate(v.toDate());
    case FieldType::Blob:
        return Variant::fromBytes(v.toBytes());
    case FieldType::Unknown:
        break;
    }
    // Unknown, and any value outside the enum, returns the value unchanged.
    return v;
}

// The source type must be equal, and each bound of -1 is open. A rule {Bcd, minPrecision 1,
// maxPrecision 9} with open scale bounds matches NUMBER(5) (precision 5, scale 0) but not
// NUMBER(12). A column reporting precision 0 (unknown) fails any rule whose minPrecision is 1 or
// more.
bool TypeMapRule::matches(const ColumnInfo& c) const
{
    if (c.type != source)
        return false;
    auto within = [](int v, int lo, int hi) { return (lo < 0 || v >= lo) && (hi < 0 || v <= hi); };
    return within(c.precision, minPrecision, maxPrecision) && within(c.scale, minScale, maxScale);
}

// Rules win over the natural mapping, and the first match in vector order decides. A narrower rule
// must therefore come before a broader one for the same source type. With no rules, Integer maps
// to Int64.
FieldType mapColumnType(const ColumnInfo& c, const std::vector<TypeMapRule>& rules)
{
    for (const TypeMapRule& r : rules) {
        if (r.matches(c))
            return r.target;
    }
    switch (c.type) {
    case SourceType::Bcd:
        return FieldType::Bcd;
    case SourceType::FmtBcd:
        return FieldType::Bcd;
    case SourceType::Float:
        return FieldType::Double;
    case SourceType::Integer:
        return FieldType::Int64;
    case SourceType::String:
        return FieldType::String;
    case SourceType::WideString:
        return FieldType::WideString;
    case SourceType::DateTime:
        return FieldType::DateTime;
    case SourceType::Blob:
        return FieldType::Blob;
    case SourceType::Unknown:
        break;
    }
    // Unknown source types, and any value outside the enum, are read as wide text.
    return FieldType::WideString;
}

} // namespace db
