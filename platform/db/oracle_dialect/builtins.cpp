// Oracle's built-in functions as SQLite functions: argument conversion as Oracle does it
// implicitly (text to number, dates from ISO text or the session's format), the functions
// themselves, and their registration on a connection.
#include "platform/db/oracle_dialect/builtins.h"

#include "platform/db/db_error.h"

#include "platform/db/oracle_dialect/connection_state.h"
#include "platform/db/oracle_dialect/formats.h"
#include "platform/db/oracle_dialect/oracle_session.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace db::oracle_dialect {

namespace {

// Each function is registered with the connection's ConnectionState as its user data, so the
// session comes from the call context. When the state or its session is null, a
// default-constructed OracleSession stands in; it is a function-local static shared by every call.
const OracleSession& session(sqlite3_context* ctx)
{
    // The connection's state is the functions' user data: no lookup per call.
    static const OracleSession defaults;
    const auto* state = static_cast<const ConnectionState*>(sqlite3_user_data(ctx));
    return state && state->session ? *state->session : defaults;
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// sqlite3_value_text is called before sqlite3_value_bytes so that the byte count is that of the
// UTF-8 form. A NULL value gives a null pointer and so an empty QString.
QString textOf(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes. It must, since utf8 is destroyed when this
// returns.
void resultText(sqlite3_context* ctx, const QString& s)
{
    if (s.isEmpty()) { // Oracle: empty text is NULL
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// Sets the call's result to an SQL error with this message, so the statement that called the
// function fails with it.
void resultError(sqlite3_context* ctx, const QString& message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

// A whole decimal of at most 18 digits fits a signed 64-bit integer and is returned exactly; no
// integer digits means zero. Any fraction, or 19 or more digits, goes back as a double and may
// lose digits: 12345678901234567890 comes back as about 1.2345678901234567e19.
void resultDecimal(sqlite3_context* ctx, const Decimal& d)
{
    if (d.fracDigits.isEmpty() && d.intDigits.size() <= 18) {
        const qint64 v = d.intDigits.isEmpty() ? 0 : d.intDigits.toLongLong();
        sqlite3_result_int64(ctx, d.negative ? -v : v);
    } else {
        sqlite3_result_double(ctx, d.toDouble());
    }
}

// A number argument as Oracle converts it: numbers as they are, text through TO_NUMBER.
Decimal decimalOf(sqlite3_value* v, const OracleSession& s)
{
    // Blobs also take the text branch; callers handle NULL before this. Text that Decimal::parse
    // rejects with the session's decimal character raises ORA-01722, which guarded turns into the
    // call's error.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return Decimal::fromDouble(sqlite3_value_double(v));
    default: {
        const QString t = textOf(v);
        auto d = Decimal::parse(t, s.decimalChar);
        if (!d)
            throw ConversionError(QStringLiteral("ORA-01722: invalid number"));
        return *d;
    }
    }
}

// Numbers skip the Decimal round trip. Only text goes through decimalOf, and so it is read with
// the session's decimal character.
double doubleOf(sqlite3_value* v, const OracleSession& s)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    return decimalOf(v, s).toDouble();
}

// Whole numbers below 2^53 in magnitude: a double holds them exactly, so the general paths
// (which go through doubles) give them unchanged.
bool exactInteger(sqlite3_value* v)
{
    // Text and floats return false even when whole, which sends callers to their general path.
    if (sqlite3_value_type(v) != SQLITE_INTEGER)
        return false;
    const sqlite3_int64 i = sqlite3_value_int64(v);
    // The bounds are strict, so ±2^53 itself is excluded.
    return i > -(sqlite3_int64(1) << 53) && i < (sqlite3_int64(1) << 53);
}

// Plain ASCII: one byte a character, and valid UTF-8 without further checks.
bool isAscii(QByteArrayView bytes)
{
    // ORs every byte together, so the loop has no early exit. Any byte with the high bit set
    // leaves the result at 0x80 or above.
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// The bytes of a text value that reads and writes back unchanged through QString: valid UTF-8
// without a byte order mark in front. Empty for anything else.
std::optional<QByteArrayView> plainUtf8(sqlite3_value* v)
{
    // Only TEXT values qualify, so numbers and blobs take the general path. ASCII is accepted
    // without the UTF-8 check. A null text pointer gives an empty view.
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const QByteArrayView bytes(p, p ? sqlite3_value_bytes(v) : 0);
    if (!isAscii(bytes) && (bytes.startsWith("\xEF\xBB\xBF") || !bytes.isValidUtf8()))
        return std::nullopt;
    return bytes;
}

// An integer's canonical text (as numberText writes it): its digits, '-' in front.
template <typename Buffer> void appendIntegerText(Buffer& out, sqlite3_int64 v)
{
    // 24 bytes hold any int64 with its sign, which is at most 20 characters, so to_chars cannot
    // run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end - digits);
}

// Text of any value as Oracle converts it implicitly: numbers in their canonical text.
QString oracleText(sqlite3_value* v, const OracleSession& s)
{
    // NULL gives an empty QString, which resultText then returns as NULL. Integers and floats go
    // through numberText with the session's settings. Text and blobs are read as UTF-8.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return numberText(Decimal::fromInt(sqlite3_value_int64(v)), s);
    case SQLITE_FLOAT:
        return numberText(Decimal::fromDouble(sqlite3_value_double(v)), s);
    default:
        return textOf(v);
    }
}

// A date argument: ISO text as stored, a day count, or text in the session's date format.
QDateTime dateOf(sqlite3_value* v, const OracleSession& s)
{
    // Numbers are day counts read as wall-clock time, so 45000.5 is noon of day 45000. Text is
    // first tried as the stored ISO form after trimming. Failing that, the untrimmed text is
    // parsed with the session's date format.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return dateTimeFromDayCount(sqlite3_value_double(v));
    default: {
        const QString t = textOf(v);
        if (auto iso = parseIsoText(t.trimmed()))
            return *iso;
        return parseDate(t, s.dateFormat);
    }
    }
}

// Runs a function body, turning conversion errors into SQL errors.
template <typename F> void guarded(sqlite3_context* ctx, F&& f)
{
    // Every function body runs inside this wrapper, so no exception leaves the C callback into
    // SQLite. Each exception becomes the call's SQL error with its what() text. ConversionError is
    // caught ahead of the general handler.
    try {
        f();
    } catch (const ConversionError& e) {
        resultError(ctx, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        resultError(ctx, QString::fromUtf8(e.what()));
    }
}

// TO_CHAR of an integer with a mask of '0' and '9' only (optionally FM), as formatNumber
// writes it: the digits, zeros from the first '0' of the mask on, a '-' or a blank for the
// sign in front, blanks for the unused positions; FM drops the blanks; '#'s when the digits
// do not fit. False (nothing set) for any other mask.
bool integerWithDigitMask(sqlite3_context* ctx, sqlite3_value* value, sqlite3_value* mask)
{
    if (sqlite3_value_type(mask) != SQLITE_TEXT)
        return false;
    const auto* m = reinterpret_cast<const char*>(sqlite3_value_text(mask));
    int n = sqlite3_value_bytes(mask);
    // FM is recognized in either case and is stripped before the mask is checked.
    const bool fm = n >= 2 && (m[0] == 'F' || m[0] == 'f') && (m[1] == 'M' || m[1] == 'm');
    if (fm) {
        m += 2;
        n -= 2;
    }
    // A mask of n characters writes at most n+1 bytes (the blanks, the sign and the digits), so
    // the 60-character limit keeps that within out[64]. Longer masks, and empty ones, take the
    // general path.
    if (n < 1 || n > 60)
        return false;
    // Any mask character other than '0' or '9' (a decimal point, a group separator, 'S'...)
    // returns false before anything is written.
    int firstZero = -1;
    for (int i = 0; i < n; ++i) {
        if (m[i] == '0' && firstZero < 0)
            firstZero = i;
        else if (m[i] != '0' && m[i] != '9')
            return false;
    }
    const sqlite3_int64 v = sqlite3_value_int64(value);
    // Negating in unsigned arithmetic also gives the magnitude of INT64_MIN, which -v could not.
    const std::uint64_t magnitude = v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : std::uint64_t(v);
    char digits[24];
    // Zero counts as no digits here. The minimum of one shown digit below prints it.
    const int used = magnitude == 0 ? 0 : int(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    char out[64];
    // The digits do not fit, so the result is n+1 '#'s, one for each mask position plus the sign:
    // 12345 under "999" gives "####".
    if (used > n) {
        std::fill(out, out + n + 1, '#');
        sqlite3_result_text(ctx, out, n + 1, SQLITE_TRANSIENT);
        return true;
    }
    // Every position from the mask's first '0' to its end is filled, with zeros ahead of the
    // digits. So 42 under "0999" gives " 0042", under "9999" gives "   42", and under "FM9999"
    // gives "42".
    int shown = used;
    if (firstZero >= 0)
        shown = std::max(shown, n - firstZero);
    shown = std::max(shown, 1); // zero prints as "0"
    int len = 0;
    if (!fm)
        for (int i = 0; i < n - shown; ++i)
            out[len++] = ' ';
    if (v < 0)
        out[len++] = '-';
    else if (!fm)
        out[len++] = ' ';
    for (int i = 0; i < shown - used; ++i)
        out[len++] = '0';
    std::copy(digits, digits + used, out + len);
    len += used;
    sqlite3_result_text(ctx, out, len, SQLITE_TRANSIENT);
    return true;
}

// With one argument the value is written as oracleText. With a mask, an integer first tries the
// digit-mask path, and other numbers go through formatNumber behind a cache. Text that reads as an
// ISO date is formatted as a date, and any other text is parsed as a number. A NULL value or NULL
// mask gives NULL.
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        const int type = sqlite3_value_type(argv[0]);
        // An integer under a pure digit mask is written straight from its digits, without Decimal
        // or the cache.
        if (argc == 2 && type == SQLITE_INTEGER && integerWithDigitMask(ctx, argv[0], argv[1]))
            return;
        if (argc == 1) {
            resultText(ctx, oracleText(argv[0], s));
            return;
        }
        // The cache is a ring of numberTexts slots in the connection state. It is skipped when no
        // state is attached.
        auto* state = static_cast<ConnectionState*>(sqlite3_user_data(ctx));
        if (state && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
            // The same number and format as a recent call (with the same session characters)
            // give the same text.
            qint64 bits = sqlite3_value_int64(argv[0]);
            if (type == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(argv[0]);
                std::memcpy(&bits, &d, sizeof bits);
            }
            const auto* f = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            const QByteArrayView format(f, f ? sqlite3_value_bytes(argv[1]) : 0);
            const auto same = [&](const ConnectionState::NumberText& e) {
                return e.valid && e.type == type && e.bits == bits && e.format == format &&
                       e.decimalChar == s.decimalChar.unicode() && e.groupChar == s.groupChar.unicode();
            };
            // Searches the ring linearly. On a miss the slot at nextNumberText is overwritten and
            // the index advances modulo the ring size, so entries are replaced in the order they
            // were filled.
            auto found = std::find_if(state->numberTexts.begin(), state->numberTexts.end(), same);
            if (found == state->numberTexts.end()) {
                // The text is computed before a slot is chosen. A formatNumber that throws
                // therefore leaves the ring as it was.
                const QByteArray text = formatNumber(decimalOf(argv[0], s), textOf(argv[1]), s).toUtf8();
                found = state->numberTexts.begin() + state->nextNumberText;
                state->nextNumberText = (state->nextNumberText + 1) % state->numberTexts.size();
                *found = {true, type, bits, format.toByteArray(), s.decimalChar.unicode(), s.groupChar.unicode(), text};
            }
            // An empty cached text stands for Oracle's NULL, as in resultText. The bytes are
            // copied because a later call can overwrite the slot.
            if (found->text.isEmpty())
                sqlite3_result_null(ctx);
            else
                sqlite3_result_text(ctx, found->text.constData(), static_cast<int>(found->text.size()),
                                    SQLITE_TRANSIENT);
            return;
        }
        const QString fmt = textOf(argv[1]);
        // Only text arguments can be dates here. Text that is not ISO falls to decimalOf and
        // raises ORA-01722 unless it reads as a number.
        if (type == SQLITE_TEXT) {
            const QString t = textOf(argv[0]);
            if (auto iso = parseIsoText(t.trimmed())) {
                resultText(ctx, formatDate(*iso, fmt));
                return;
            }
        }
        resultText(ctx, formatNumber(decimalOf(argv[0], s), fmt, s));
    });
}

// Without a mask the session's date format is used. The value is read by dateOf, so numbers count
// as day counts.
void fnToCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString fmt = argc > 1 ? textOf(argv[1]) : s.dateFormat;
        resultText(ctx, formatDate(dateOf(argv[0], s), fmt));
    });
}

// Turns a date argument into the stored ISO text. Empty text counts as NULL, as in Oracle; this is
// checked by its byte count before any conversion.
void fnDateArg(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 0)) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, isoText(dateOf(argv[0], session(ctx))));
    });
}

// With a mask, the value is read as text (numbers through their canonical text) and parsed by that
// mask alone. Without one, dateOf accepts ISO text, day counts or the session's format. Either way
// the result is ISO text.
void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        if (argc == 1) {
            resultText(ctx, isoText(dateOf(argv[0], s)));
            return;
        }
        resultText(ctx, isoText(parseDate(oracleText(argv[0], s), textOf(argv[1]))));
    });
}

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
            // An integer is its own number while it has at most 18 digits (resultDecimal's limit).
            const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
            // The bounds exclude ±10^18. A larger integer such as 2^62 (19 digits) passes through
            // Decimal and comes back from resultDecimal as a double.
            if (v > -1000000000000000000LL && v < 1000000000000000000LL) {
                sqlite3_result_int64(ctx, v);
                return;
            }
        }
        resultDecimal(ctx, decimalOf(argv[0], session(ctx)));
    });
}

// Takes any number of arguments and skips NULLs, so ORA_CONCAT(NULL, 'a') is 'a'. The result is
// NULL only when everything joins to nothing.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        // Stored text that is valid UTF-8 reads and writes back unchanged, so it is joined as
        // its bytes, integers as their digits; other numbers (and anything else) go through
        // the session's text.
        QVarLengthArray<char, 256> out;
        for (int i = 0; i < argc; ++i) {
            switch (sqlite3_value_type(argv[i])) {
            case SQLITE_NULL:
                continue;
            case SQLITE_INTEGER:
                appendIntegerText(out, sqlite3_value_int64(argv[i]));
                continue;
            case SQLITE_TEXT: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
                const QByteArrayView bytes(p, p ? sqlite3_value_bytes(argv[i]) : 0);
                // Text that is not valid UTF-8 breaks out of the switch and goes through the
                // session's text, that is, through QString.
                if (isAscii(bytes) || bytes.isValidUtf8()) {
                    out.append(bytes.data(), bytes.size());
                    continue;
                }
                break;
            }
            default:
                break;
            }
            const QByteArray text = oracleText(argv[i], s).toUtf8();
            out.append(text.constData(), text.size());
        }
        if (out.isEmpty()) { // Oracle: empty text is NULL
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    });
}

// SUBSTR on UTF-8 text with whole-number positions, counted in characters over the bytes
// (a character starts at every byte that is not 10xxxxxx); no count means to the end.
void substrUtf8(sqlite3_context* ctx, QByteArrayView text, sqlite3_int64 start, std::optional<sqlite3_int64> count)
{
    const auto isLead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    const bool ascii = isAscii(text); // one byte per character
    // ASCII text has one character per byte, so its length is its size. Otherwise the lead bytes
    // are counted.
    sqlite3_int64 len = ascii ? text.size() : 0;
    if (!ascii)
        for (const char c : text)
            len += isLead(c);
    // Position 0 is read as 1, and a negative position counts from the end. In 'abcde' (length 5),
    // -2 becomes 5-2+1 = 4, so SUBSTR('abcde', -2) is 'de'.
    if (start == 0)
        start = 1;
    if (start < 0)
        start = len + start + 1;
    // A start past either end, or a count below 1, gives NULL, Oracle's empty text. A count beyond
    // the end is cut to what remains.
    if (start < 1 || start > len || (count && *count < 1)) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 taking = count ? std::min(*count, len - start + 1) : len - start + 1;
    // Byte offsets of character start-1 and of the character after the last one taken.
    qsizetype begin = ascii ? start - 1 : 0;
    qsizetype end = ascii ? begin + taking : 0;
    // begin walks to the lead byte of character start. end then walks on until the lead byte after
    // the taking-th character, or the end of the text. In 'aéb' (é is two bytes), start 2 and
    // count 1 give begin 1 and end 3: the bytes of é.
    if (!ascii) {
        for (sqlite3_int64 seen = 0; begin < text.size(); ++begin)
            if (isLead(text[begin]) && seen++ == start - 1)
                break;
        end = begin + 1;
        for (sqlite3_int64 taken = 1; end < text.size(); ++end)
            if (isLead(text[end]) && taken++ == taking)
                break;
    }
    sqlite3_result_text(ctx, text.data() + begin, static_cast<int>(end - begin), SQLITE_TRANSIENT);
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        for (int i = 0; i < argc; ++i) {
            if (isNull(argv[i])) {
                sqlite3_result_null(ctx);
                return;
            }
        }
        // The byte-level path needs whole positions that doubles hold exactly and text that
        // round-trips through QString. Everything else uses UCS-4 characters below, where
        // positions are truncated, so SUBSTR('abc', 1.9) starts at 1.
        if (exactInteger(argv[1]) && (argc < 3 || exactInteger(argv[2]))) {
            if (const auto text = plainUtf8(argv[0])) {
                substrUtf8(ctx, *text, sqlite3_value_int64(argv[1]),
                           argc > 2 ? std::optional(sqlite3_value_int64(argv[2])) : std::nullopt);
                return;
            }
        }
        const QList<uint> chars = oracleText(argv[0], s).toUcs4();
        const qint64 len = chars.size();
        qint64 start = static_cast<qint64>(std::trunc(doubleOf(argv[1], s)));
        if (start == 0)
            start = 1;
        if (start < 0)
            start = len + start + 1;
        if (start < 1 || start > len) {
            sqlite3_result_null(ctx);
            return;
        }
        qint64 count = len - start + 1;
        if (argc > 2) {
            const double c = std::trunc(doubleOf(argv[2], s));
            if (c < 1) {
                sqlite3_result_null(ctx);
                return;
            }
            // The count is capped at 9e15 before the cast, so a huge double stays within qint64.
            count = std::min<qint64>(count, static_cast<qint64>(std::min(c, 9.0e15)));
        }
        const QList<uint> part = chars.mid(start - 1, count);
        resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size()));
    });
}

// Divides in doubles. A whole quotient under 9e15 in magnitude comes back as an integer, so 6/3
// gives 2 and 7/2 gives 3.5. A zero divisor gives ORA-01476 as the call's error.
void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const OracleSession& s = session(ctx);
        const double b = doubleOf(argv[1], s);
        if (b == 0) {
            resultError(ctx, QStringLiteral("ORA-01476: divisor is equal to zero"));
            return;
        }
        const double q = doubleOf(argv[0], s) / b;
        if (std::isfinite(q) && q == std::trunc(q) && std::fabs(q) < 9.0e15)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(q));
        else
            sqlite3_result_double(ctx, q);
    });
}

// Each character of the set is trimmed, not the set as a string: LTRIM('xxyabc', 'xy') gives
// 'abc'. Bit 1 of sides trims the left and bit 2 the right. A result trimmed to nothing is NULL.
void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv, int sides /*1 left, 2 right, 3 both*/)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString t = oracleText(argv[0], s);
        const QString set = argc > 1 ? oracleText(argv[1], s) : QStringLiteral(" ");
        int b = 0, e = static_cast<int>(t.size());
        if (sides & 1)
            while (b < e && set.contains(t[b]))
                ++b;
        if (sides & 2)
            while (e > b && set.contains(t[e - 1]))
                --e;
        resultText(ctx, t.mid(b, e - b));
    });
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        // Only a NULL source gives NULL. A NULL search string reads as empty text and leaves the
        // value unchanged. A missing or NULL replacement removes every occurrence:
        // REPLACE('a-b-c', '-') gives 'abc'.
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        QString t = oracleText(argv[0], s);
        const QString from = oracleText(argv[1], s);
        const QString to = argc > 2 ? oracleText(argv[2], s) : QString();
        if (!from.isEmpty())
            t.replace(from, to);
        resultText(ctx, t);
    });
}

void fnCase(sqlite3_context* ctx, sqlite3_value** argv, bool upper)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString t = oracleText(argv[0], session(ctx));
        // Uses QString's case mapping, which does not depend on the locale.
        resultText(ctx, upper ? t.toUpper() : t.toLower());
    });
}

// Counts code points through toUcs4, so a character outside the Basic Multilingual Plane counts
// once though QString holds it as two units. NULL and empty text both give NULL.
void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const QString t = oracleText(argv[0], session(ctx));
        if (t.isEmpty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_int64(ctx, t.toUcs4().size());
    });
}

void fnRoundTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        // A NUMBER has at most 40 significant digits and exponents within +-130: places beyond
        // +-1000 round like +-1000 (nothing, or everything).
        const double p = argc > 1 ? std::trunc(doubleOf(argv[1], s)) : 0.0;
        // NaN is refused here, before std::clamp and the int cast, neither of which can order it.
        if (std::isnan(p))
            throw ConversionError(QStringLiteral("ORA-01722: invalid number"));
        // A places value of 5000 is clamped to 1000.
        const int places = static_cast<int>(std::clamp(p, -1000.0, 1000.0));
        const Decimal d = decimalOf(argv[0], s);
        resultDecimal(ctx, round ? d.rounded(places) : d.truncated(places));
    });
}

// Month units go to the first of the month and year units to 1 January. DD, DDD, J and the default
// keep the day. Only the date goes on to oracleDate, so the time of day is dropped. Any other unit
// raises ORA-01899.
void fnTruncDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const OracleSession& s = session(ctx);
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime d = dateOf(argv[0], s);
        const QString unit = argc > 1 ? textOf(argv[1]).toUpper() : QStringLiteral("DD");
        QDate day = d.date();
        if (unit == QLatin1String("MM") || unit == QLatin1String("MONTH") || unit == QLatin1String("MON"))
            day = QDate(day.year(), day.month(), 1);
        else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR") || unit == QLatin1String("YY"))
            day = QDate(day.year(), 1, 1);
        else if (unit != QLatin1String("DD") && unit != QLatin1String("DDD") && unit != QLatin1String("J"))
            throw ConversionError(QStringLiteral("ORA-01899: bad precision specifier"));
        resultText(ctx, isoText(oracleDate(day)));
    });
}

// ADD_MONTHS(date, n) as Oracle has it: n without its fraction; the same day of the month, or
// the new month's last day when the date is the last day of its month or its day is past the
// new month's end; the time of day kept (a DATE has no zone, so no daylight saving rule moves it).
void fnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const OracleSession& s = session(ctx);
        const double months = std::trunc(doubleOf(argv[1], s));
        const QDateTime d = dateOf(argv[0], s);
        // Past 12 times the years Oracle's dates span, any date leaves them.
        if (!std::isfinite(months) || std::fabs(months) > 12.0 * 15000.0)
            throw ConversionError(
                QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
        const QDate day = d.date();
        // Months are added to the first of the month, so QDate::addMonths never clamps the day
        // itself; the day is chosen afterwards. 31 January plus 1 gives the last day of February,
        // and 28 February 2023, its month's last day, plus 1 gives 31 March.
        const QDate month = QDate(day.year(), day.month(), 1).addMonths(static_cast<int>(months));
        const int dayOfMonth =
            day.day() == day.daysInMonth() ? month.daysInMonth() : std::min(day.day(), month.daysInMonth());
        const QDateTime sum = oracleDate(QDate(month.year(), month.month(), dayOfMonth), d.time());
        // The finished date is checked against Oracle's year range.
        checkDateRange(sum);
        resultText(ctx, isoText(sum));
    });
}

// date + days (days may have a fraction).
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const OracleSession& s = session(ctx);
        const double days = doubleOf(argv[1], s);
        // The bound keeps days*86400 finite and well inside llround's range. A fraction of a day
        // is rounded to whole seconds, so 0.5 adds 43200 seconds.
        if (!std::isfinite(days) || std::fabs(days) > kMaxDayCount - kMinDayCount)
            throw ConversionError(
                QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
        const QDateTime sum = dateOf(argv[0], s).addSecs(std::llround(days * 86400.0));
        checkDateRange(sum);
        resultText(ctx, isoText(sum));
    });
}

// date - date, in days.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const OracleSession& s = session(ctx);
        // secsTo measures from the second argument to the first, giving argv[0] - argv[1]. Whole
        // days come back as integers, and 36 hours as 1.5.
        const qint64 secs = dateOf(argv[1], s).secsTo(dateOf(argv[0], s));
        if (secs % 86400 == 0)
            sqlite3_result_int64(ctx, secs / 86400);
        else
            sqlite3_result_double(ctx, static_cast<double>(secs) / 86400.0);
    });
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const OracleSession& s = session(ctx);
        const double a = doubleOf(argv[0], s), b = doubleOf(argv[1], s);
        // A zero divisor returns the dividend. The quotient is truncated toward zero, so the
        // remainder takes the dividend's sign: MOD(-7, 3) is -7 - 3*(-2) = -1.
        const double r = b == 0 ? a : a - b * std::trunc(a / b);
        if (r == std::trunc(r) && std::fabs(r) < 9.0e15)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
        else
            sqlite3_result_double(ctx, r);
    });
}

// The server's local wall clock to the second, as Oracle's DATE has it: no zone, so the text is
// what the plant's clock shows, also in the hour that daylight saving time skips or repeats.
void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    // currentDateTime is the machine's local time. Rebuilding the QTime from its hour, minute and
    // second drops the milliseconds.
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    resultText(ctx, isoText(oracleDate(now.date(), QTime(t.hour(), t.minute(), t.second()))));
}

// The session's user in capitals; NULL when it is empty.
void fnUser(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, session(ctx).user.toUpper()); }

// LIKE as Oracle has it: case-sensitive, '%' and '_' over characters, an optional escape.
bool likeMatch(const QList<uint>& p, int pi, const QList<uint>& t, int ti, uint esc, bool hasEsc)
{
    // Walks the pattern and the text together. A run of '%' is collapsed and, unless it ends the
    // pattern, the rest of the pattern is tried at every text position up to and including the
    // end, so '%' matches zero or more characters. After the escape, a character matches only
    // itself: with escape '!', 'a!%' matches only 'a%'.
    while (pi < p.size()) {
        uint c = p[pi];
        if (hasEsc && c == esc) {
            if (pi + 1 >= p.size())
                throw ConversionError(
                    QStringLiteral("ORA-01424: missing or illegal character following the escape character"));
            if (ti >= t.size() || t[ti] != p[pi + 1])
                return false;
            pi += 2;
            ++ti;
            continue;
        }
        if (c == u'%') {
            while (pi < p.size() && p[pi] == u'%')
                ++pi;
            if (pi == p.size())
                return true;
            for (int k = ti; k <= t.size(); ++k) {
                if (likeMatch(p, pi, t, k, esc, hasEsc))
                    return true;
            }
            return false;
        }
        if (ti >= t.size())
            return false;
        if (c != u'_' && c != t[ti])
            return false;
        ++pi;
        ++ti;
    }
    // The whole text must be used up, so 'ab' does not match 'a'.
    return ti == t.size();
}

// Registered under SQLite's name like, so the LIKE operator calls it with the pattern first and
// the value second. Any NULL argument gives NULL. An escape must be exactly one character.
void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // like(pattern, value [, escape])
        for (int i = 0; i < argc; ++i) {
            if (isNull(argv[i])) {
                sqlite3_result_null(ctx);
                return;
            }
        }
        const OracleSession& s = session(ctx);
        const QList<uint> pattern = oracleText(argv[0], s).toUcs4();
        const QList<uint> value = oracleText(argv[1], s).toUcs4();
        uint esc = 0;
        bool hasEsc = false;
        if (argc > 2) {
            const QList<uint> e = oracleText(argv[2], s).toUcs4();
            if (e.size() != 1)
                throw ConversionError(
                    QStringLiteral("ORA-01425: escape character must be character string of length 1"));
            esc = e[0];
            hasEsc = true;
        }
        sqlite3_result_int(ctx, likeMatch(pattern, 0, value, 0, esc, hasEsc) ? 1 : 0);
    });
}

// One registration: a name, an argument count (-1 for any), the callback, and whether SQLite may
// treat the function as deterministic.
struct Def {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

} // namespace

void registerBuiltins(sqlite3* db)
{
    // Each name and argument count is a separate registration, so ORA_TO_CHAR with 1 and with 2
    // arguments share fnToChar, which reads argc. The capture-less lambdas convert to plain
    // function pointers and fix the trim sides or the case flag. Every entry is registered as not
    // deterministic.
    static const Def defs[] = {
        {"ORA_TO_CHAR", 1, fnToChar, false},
        {"ORA_TO_CHAR", 2, fnToChar, false},
        {"ORA_TO_CHAR_DATE", 1, fnToCharDate, false},
        {"ORA_TO_CHAR_DATE", 2, fnToCharDate, false},
        {"ORA_DATE_ARG", 1, fnDateArg, false},
        {"ORA_TO_DATE", 1, fnToDate, false},
        {"ORA_TO_DATE", 2, fnToDate, false},
        {"ORA_TO_NUMBER", 1, fnToNumber, false},
        {"ORA_CONCAT", -1, fnConcat, false},
        {"ORA_SUBSTR", 2, fnSubstr, false},
        {"ORA_SUBSTR", 3, fnSubstr, false},
        {"ORA_DIV", 2, fnDiv, false},
        {"ORA_TRIM", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { fnTrim(c, n, v, 3); }, false},
        {"ORA_LTRIM", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { fnTrim(c, n, v, 1); }, false},
        {"ORA_LTRIM", 2, [](sqlite3_context* c, int n, sqlite3_value** v) { fnTrim(c, n, v, 1); }, false},
        {"ORA_RTRIM", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { fnTrim(c, n, v, 2); }, false},
        {"ORA_RTRIM", 2, [](sqlite3_context* c, int n, sqlite3_value** v) { fnTrim(c, n, v, 2); }, false},
        {"ORA_REPLACE", 2, fnReplace, false},
        {"ORA_REPLACE", 3, fnReplace, false},
        {"ORA_UPPER", 1, [](sqlite3_context* c, int, sqlite3_value** v) { fnCase(c, v, true); }, false},
        {"ORA_LOWER", 1, [](sqlite3_context* c, int, sqlite3_value** v) { fnCase(c, v, false); }, false},
        {"ORA_LENGTH", 1, fnLength, false},
        {"ORA_ROUND", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { fnRoundTrunc(c, n, v, true); }, false},
        {"ORA_ROUND", 2, [](sqlite3_context* c, int n, sqlite3_value** v) { fnRoundTrunc(c, n, v, true); }, false},
        {"ORA_TRUNC", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { fnRoundTrunc(c, n, v, false); }, false},
        {"ORA_TRUNC", 2, [](sqlite3_context* c, int n, sqlite3_value** v) { fnRoundTrunc(c, n, v, false); }, false},
        {"ORA_TRUNC_DATE", 1, fnTruncDate, false},
        {"ORA_TRUNC_DATE", 2, fnTruncDate, false},
        {"ORA_MOD", 2, fnMod, false},
        {"ORA_DATE_ADD", 2, fnDateAdd, false},
        {"ORA_ADD_MONTHS", 2, fnAddMonths, false},
        {"ORA_DATE_DIFF", 2, fnDateDiff, false},
        {"ORA_SYSDATE", 0, fnSysdate, false},
        {"ORA_USER", 0, fnUser, false},
        {"like", 2, fnLike, false},
        {"like", 3, fnLike, false},
    };
    // The state's address is the user data that each function reads back through
    // sqlite3_user_data. It must outlive the connection's use of these functions.
    ConnectionState* state = &connectionState(db);
    for (const Def& d : defs) {
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Registering an existing name and argument count replaces the earlier function, so like
        // overrides SQLite's built-in LIKE for 2 and 3 arguments.
        const int rc = sqlite3_create_function_v2(db, d.name, d.args, flags, state, d.fn, nullptr, nullptr, nullptr);
        // The first failure stops registration with a Connection error carrying SQLite's message.
        // Functions registered before it remain.
        if (rc != SQLITE_OK)
            throw DatabaseError(QStringLiteral("cannot register %1: %2")
                                    .arg(QLatin1String(d.name), QString::fromUtf8(sqlite3_errmsg(db))),
                                DatabaseError::Kind::Connection);
    }
}

} // namespace db::oracle_dialect
