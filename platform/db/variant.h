#pragma once
// A tagged value of the kinds the data-access layer passes around, numbered as OLE Automation
// numbers its variant types, so that code which dispatches on the kind of a value (the IN-list
// insert chooses its column that way) sees exactly the kind its caller gave.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace db {

struct FormatSettings;

enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    Int16 = 2,
    Int32 = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    OleStr = 8,
    Boolean = 11,
    Int8 = 16,
    Byte = 17,
    UInt16 = 18,
    UInt32 = 19,
    Int64 = 20,
    UInt64 = 21,
    AnsiString = 256,
    UString = 258,
    Bytes = 0x2011, // array of bytes
};

class Variant {
public:
    Variant() = default; // Empty

    static Variant null();
    static Variant fromInt8(std::int8_t v);
    static Variant fromByte(std::uint8_t v);
    static Variant fromInt16(std::int16_t v);
    static Variant fromUInt16(std::uint16_t v);
    static Variant fromInt32(std::int32_t v);
    static Variant fromUInt32(std::uint32_t v);
    static Variant fromInt64(std::int64_t v);
    static Variant fromUInt64(std::uint64_t v);
    static Variant fromSingle(float v);
    static Variant fromDouble(double v);
    // Currency keeps four decimal places exactly; the value is given in units.
    static Variant fromCurrency(double v);
    // Dates are day counts: days since 30 December 1899, time of day as the fraction.
    static Variant fromDate(double dayCount);
    static Variant fromBool(bool v);
    static Variant fromAnsiString(const QByteArray& latin1OrCodePage);
    static Variant fromString(const QString& v); // UTF-16 string
    static Variant fromOleStr(const QString& v);
    static Variant fromBytes(const QByteArray& v);

    VarType type() const { return m_type; }
    int typeCode() const { return static_cast<int>(m_type); }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }
    bool isNumeric() const; // any integer, floating, currency kind (not Boolean, not Date)
    bool isInteger() const; // any whole-number kind
    bool isString() const;  // AnsiString, UString, OleStr

    // Conversions. Numbers convert among themselves; strings parse with the C locale
    // (toDouble/toInt64) and throw std::invalid_argument when they do not hold a number.
    // Null and Empty convert to 0, false and "".
    double toDouble() const;
    std::int64_t toInt64() const;
    bool toBool() const;
    double toDate() const; // day count
    QByteArray toBytes() const;

    // The value written as the original runtime writes a variant: numbers in plain form (no group
    // separators, shortest exact form, the settings' decimal separator), text unchanged,
    // dates in the short date format (and the time when there is one), Booleans as
    // "True"/"False", null and empty as empty text.
    QString toText() const;
    QString toText(const FormatSettings& fs) const;

    // Same kind and same value. Null equals null.
    bool operator==(const Variant& other) const;

    // Orders values for sorting: null/empty first, then numbers (dates count as numbers)
    // by value, then text by code point, then bytes. Returns <0, 0, >0.
    static int compare(const Variant& a, const Variant& b);

    const char* typeName() const;

private:
    using Storage = std::variant<std::monostate, std::int64_t, std::uint64_t, double, bool, QString, QByteArray>;
    Variant(VarType t, Storage s) : m_type(t), m_value(std::move(s)) { }

    VarType m_type = VarType::Empty;
    Storage m_value;
};

} // namespace db
