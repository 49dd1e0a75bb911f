#pragma once
// Field types of data sets, the types a driver reports for its result columns, and the
// connection's type-mapping rules between the two.

#include "variant.h"

#include <QString>

#include <optional>
#include <vector>

namespace db {

// Field types a data set holds.
enum class FieldType {
    Unknown,
    String,     // 8-bit text
    WideString, // UTF-16 text
    Int8,
    Int16,
    Int32,
    Int64,
    Byte,
    Boolean,
    Double,
    Single,
    Currency,
    Bcd, // exact decimal (whole numbers are kept as 64-bit integers)
    DateTime,
    TimeStamp,
    Blob,
};

const char* fieldTypeName(FieldType t);

// The variant kind in which values of a field type travel.
VarType varTypeForField(FieldType t);

// Converts a value to the representation of a field type (numbers to the field's numeric kind,
// text to the text kind, dates to Date). Null stays null.
Variant coerceToField(const Variant& v, FieldType t);

// Types a driver reports for a result column, as the server declares them.
enum class SourceType {
    Unknown,
    Bcd,     // whole decimal, NUMBER(p) / NUMBER(p,0)
    FmtBcd,  // decimal with a fraction, NUMBER(p,s) with s > 0
    Float,   // NUMBER without precision, computed numbers
    Integer, // native integer
    String,
    WideString,
    DateTime,
    Blob,
};

struct ColumnInfo {
    QString name; // as the server names it
    SourceType type = SourceType::Unknown;
    int precision = 0; // decimal digits; 0 when unknown
    int scale = 0;
    int size = 0; // text length in characters; 0 when unknown
};

// A type-mapping rule: a source type whose precision and scale lie within the bounds maps to
// the target field type. Rules are tried in order; the first match wins.
struct TypeMapRule {
    SourceType source;
    int minPrecision = -1, maxPrecision = -1; // -1: any
    int minScale = -1, maxScale = -1;
    FieldType target;

    bool matches(const ColumnInfo& c) const;
};

// The field type of a column: the first matching rule's target, else the natural type
// (Bcd -> Bcd, FmtBcd -> Bcd, Float -> Double, Integer -> Int64, DateTime -> DateTime...).
FieldType mapColumnType(const ColumnInfo& c, const std::vector<TypeMapRule>& rules);

} // namespace db
