// Variant: construction of each kind, conversions to numbers, text and dates as the original
// runtime converts them, and comparison across kinds.
#include "variant.h"

#include "date_time.h"
#include "format_settings.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace db {

namespace {

// Shortest decimal form that reads back as the same double, without exponent for the
// magnitudes data sets hold, with the given decimal separator.
QString plainNumber(double v, QChar decimalSeparator)
{
    // NaN and infinities are written as words and handled before any formatting.
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The shortest representation that round-trips. Up to 15 significant digits it is the
    // correctly rounded one (no halfway case can read back as the same double), so the
    // shortest form is taken as it comes; longer ones are searched digit by digit as 'g'
    // rounds them, which decides halfway cases its own way.
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // Counts the mantissa's significant digits: leading zeros are skipped and counting stops at
    // the exponent, so "0.00123" counts 3 and "1.2345e+20" counts 5.
    int digits = 0;
    for (const QChar c : s) {
        if (c == u'e')
            break;
        if (c.isDigit() && (digits > 0 || c != u'0'))
            ++digits;
    }
    if (digits > 15) {
        s = QString::number(v, 'g', std::numeric_limits<double>::max_digits10);
        // Tries 16, then 17 digits; 17 digits always read back as the same double, so the loop
        // ends with a candidate.
        for (int prec = 16; prec <= std::numeric_limits<double>::max_digits10; ++prec) {
            const QString candidate = QString::number(v, 'g', prec);
            if (candidate.toDouble() == v) {
                s = candidate;
                break;
            }
        }
    }
    if (s.contains(u'e')) {
        // Write out in fixed notation for magnitudes that 'g' put in exponent form.
        const double a = std::fabs(v);
        // Only magnitudes from 1e-15 up to below 1e19 are rewritten; outside that range the
        // exponent form stays. Example: "1e-05" becomes "0.000010000000000", and the trimming
        // leaves "0.00001".
        if (a >= 1e-15 && a < 1e19) {
            s = QString::number(v, 'f', 15);
            // Zeros and a left-over point are chopped only while a point remains, so integral
            // digits are never removed.
            while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
                s.chop(1);
        }
    }
    // Only the decimal point is swapped; no grouping separators are ever added.
    if (decimalSeparator != u'.')
        s.replace(u'.', decimalSeparator);
    return s;
}

} // namespace

Variant Variant::null() { return Variant(VarType::Null, std::monostate{}); }
// Narrow integer kinds are widened into the int64 slot and keep their kind only in the type tag.
Variant Variant::fromInt8(std::int8_t v) { return Variant(VarType::Int8, std::int64_t(v)); }
Variant Variant::fromByte(std::uint8_t v) { return Variant(VarType::Byte, std::int64_t(v)); }
Variant Variant::fromInt16(std::int16_t v) { return Variant(VarType::Int16, std::int64_t(v)); }
Variant Variant::fromUInt16(std::uint16_t v) { return Variant(VarType::UInt16, std::int64_t(v)); }
Variant Variant::fromInt32(std::int32_t v) { return Variant(VarType::Int32, std::int64_t(v)); }
Variant Variant::fromUInt32(std::uint32_t v) { return Variant(VarType::UInt32, std::int64_t(v)); }
Variant Variant::fromInt64(std::int64_t v) { return Variant(VarType::Int64, v); }
// UInt64 alone has an unsigned slot, so values above INT64_MAX are kept whole.
Variant Variant::fromUInt64(std::uint64_t v) { return Variant(VarType::UInt64, v); }
Variant Variant::fromSingle(float v) { return Variant(VarType::Single, double(v)); }
Variant Variant::fromDouble(double v) { return Variant(VarType::Double, v); }
// Currency is kept as an integer scaled by 10000: 1.23456 is stored as 12346 and reads back as
// 1.2346.
Variant Variant::fromCurrency(double v) { return Variant(VarType::Currency, std::int64_t(std::llround(v * 10000.0))); }
Variant Variant::fromDate(double dayCount) { return Variant(VarType::Date, dayCount); }
Variant Variant::fromBool(bool v) { return Variant(VarType::Boolean, v); }
Variant Variant::fromAnsiString(const QByteArray& v) { return Variant(VarType::AnsiString, v); }
Variant Variant::fromString(const QString& v) { return Variant(VarType::UString, v); }
Variant Variant::fromOleStr(const QString& v) { return Variant(VarType::OleStr, v); }
Variant Variant::fromBytes(const QByteArray& v) { return Variant(VarType::Bytes, v); }

bool Variant::isInteger() const
{
    switch (m_type) {
    case VarType::Int8:
    case VarType::Byte:
    case VarType::Int16:
    case VarType::UInt16:
    case VarType::Int32:
    case VarType::UInt32:
    case VarType::Int64:
    case VarType::UInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::isNumeric() const
{
    return isInteger() || m_type == VarType::Single || m_type == VarType::Double || m_type == VarType::Currency;
}

bool Variant::isString() const
{
    return m_type == VarType::AnsiString || m_type == VarType::UString || m_type == VarType::OleStr;
}

// Null and empty read as 0; text that is not a number and bytes throw std::invalid_argument.
double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        return 0.0;
    case VarType::Currency:
        return double(std::get<std::int64_t>(m_value)) / 10000.0;
    case VarType::UInt64:
        return double(std::get<std::uint64_t>(m_value));
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return std::get<double>(m_value);
    case VarType::Boolean:
        return std::get<bool>(m_value) ? -1.0 : 0.0; // the original runtime's True is -1
    case VarType::AnsiString:
    case VarType::UString:
    case VarType::OleStr: {
        bool ok = false;
        const double d = toText().trimmed().toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("'" + toText().toStdString() + "' não é um número válido");
        return d;
    }
    case VarType::Bytes:
        throw std::invalid_argument(QStringLiteral("um valor binário de %1 bytes não é um número")
                                        .arg(std::get<QByteArray>(m_value).size())
                                        .toStdString());
    default:
        // The integer kinds held as int64.
        return double(std::get<std::int64_t>(m_value));
    }
}

std::int64_t Variant::toInt64() const
{
    switch (m_type) {
    case VarType::Int8:
    case VarType::Byte:
    case VarType::Int16:
    case VarType::UInt16:
    case VarType::Int32:
    case VarType::UInt32:
    case VarType::Int64:
        return std::get<std::int64_t>(m_value);
    case VarType::UInt64:
        return static_cast<std::int64_t>(std::get<std::uint64_t>(m_value));
    default: {
        const double d = toDouble();
        // Written as a negated range so NaN, for which both comparisons are false, is refused too.
        if (!(d >= -9.2e18 && d <= 9.2e18))
            throw std::invalid_argument(
                QStringLiteral("o número %1 está fora da faixa dos inteiros").arg(d, 0, 'g', 15).toStdString());
        return static_cast<std::int64_t>(
            std::llround(d)); // the original runtime rounds half to even; llround is close enough for whole values
    }
    }
}

// "true" and "false" in any case and blank text are read as words; any other text must parse as a
// number, nonzero being true. Null and empty give false.
bool Variant::toBool() const
{
    if (m_type == VarType::Boolean)
        return std::get<bool>(m_value);
    if (isString()) {
        const QString t = toText().trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t.isEmpty())
            return false;
    }
    return toDouble() != 0.0;
}

double Variant::toDate() const
{
    if (isString()) {
        if (auto d = dayCountFromIsoText(toText()))
            return *d;
        if (auto d = parseDateTime(toText(), FormatSettings::current()))
            return *d;
        throw std::invalid_argument("'" + toText().toStdString() + "' não é uma data válida");
    }
    return toDouble();
}

QByteArray Variant::toBytes() const
{
    // AnsiString and Bytes return their stored bytes; every other kind gives the UTF-8 of its
    // text.
    if (auto b = std::get_if<QByteArray>(&m_value))
        return *b;
    return toText().toUtf8();
}

QString Variant::toText() const { return toText(FormatSettings::current()); }

QString Variant::toText(const FormatSettings& fs) const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        return {};
    case VarType::Boolean:
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Single:
    case VarType::Double:
        return plainNumber(std::get<double>(m_value), fs.decimalSeparator);
    case VarType::Currency:
        return plainNumber(toDouble(), fs.decimalSeparator);
    case VarType::UInt64:
        return QString::number(std::get<std::uint64_t>(m_value));
    case VarType::Date: {
        const double d = std::get<double>(m_value);
        // A fraction of at most 1e-9 of a day counts as midnight: 45000.5 prints with its time,
        // 45000.0 without.
        const bool hasTime = std::fabs(d - std::trunc(d)) > 1e-9;
        QString fmt = fs.shortDateFormat;
        if (hasTime)
            fmt += u' ' + fs.longTimeFormat;
        return formatDateTime(fmt, d, fs);
    }
    case VarType::AnsiString:
        // The stored bytes are read as Latin-1, one character per byte.
        return QString::fromLatin1(std::get<QByteArray>(m_value));
    case VarType::UString:
    case VarType::OleStr:
        return std::get<QString>(m_value);
    case VarType::Bytes:
        return QString::fromLatin1(std::get<QByteArray>(m_value));
    default:
        return QString::number(std::get<std::int64_t>(m_value));
    }
}

// Kinds must match exactly: Int32 5 and Int64 5 are unequal here, while compare() reports them the
// same.
bool Variant::operator==(const Variant& other) const { return m_type == other.m_type && m_value == other.m_value; }

// Orders null and empty first, then numbers, dates and booleans together, then strings, then the
// rest such as bytes; returns -1, 0 or 1.
int Variant::compare(const Variant& a, const Variant& b)
{
    auto rank = [](const Variant& v) {
        if (v.isEmptyOrNull())
            return 0;
        if (v.isNumeric() || v.type() == VarType::Date || v.type() == VarType::Boolean)
            return 1;
        if (v.isString())
            return 2;
        return 3;
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        // Integer kinds compare exactly as int64; UInt64 is left out of that path, and it and all
        // mixed pairs compare as doubles, where True is -1.
        if (a.isInteger() && b.isInteger() && a.type() != VarType::UInt64 && b.type() != VarType::UInt64) {
            const auto x = a.toInt64(), y = b.toInt64();
            return x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case 2: {
        // QString::compare is case-sensitive and goes by UTF-16 code units, not by locale.
        const int c = a.toText().compare(b.toText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: {
        const int c = a.toBytes().compare(b.toBytes());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

// A tag outside the enumerators listed gives "Unknown".
const char* Variant::typeName() const
{
    switch (m_type) {
    case VarType::Empty:
        return "Empty";
    case VarType::Null:
        return "Null";
    case VarType::Int16:
        return "SmallInt";
    case VarType::Int32:
        return "Integer";
    case VarType::Single:
        return "Single";
    case VarType::Double:
        return "Double";
    case VarType::Currency:
        return "Currency";
    case VarType::Date:
        return "Date";
    case VarType::OleStr:
        return "OleStr";
    case VarType::Boolean:
        return "Boolean";
    case VarType::Int8:
        return "ShortInt";
    case VarType::Byte:
        return "Byte";
    case VarType::UInt16:
        return "Word";
    case VarType::UInt32:
        return "LongWord";
    case VarType::Int64:
        return "Int64";
    case VarType::UInt64:
        return "UInt64";
    case VarType::AnsiString:
        return "String";
    case VarType::UString:
        return "UString";
    case VarType::Bytes:
        return "Array Byte";
    }
    return "Unknown";
}

} // namespace db
