// The Oracle driver's server-free rules: finding bind placeholders outside literals and
// comments, the text sent for a statement, column type descriptions, value conversions in both
// directions, and ODPI-C errors turned into DatabaseError with secrets masked.
#include "oracle_mapping.h"

#include <QDate>
#include <QRegularExpression>

#include <array>
#include <charconv>
#include <cmath>

namespace db::oracle_driver {

namespace {

// Placeholder names must begin with a letter; later characters may also be digits, _, $ or #.
bool isNameStart(QChar c) { return c.isLetter(); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Skips the literal or comment starting at i (when there is one) and returns the index after
// it; returns i unchanged when none starts there.
qsizetype skipQuoted(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c == u'-' && next == u'-') {
        const qsizetype e = s.indexOf(u'\n', i);
        return e < 0 ? n : e + 1;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    if (c == u'"') {
        const qsizetype e = s.indexOf(u'"', i + 1);
        return e < 0 ? n : e + 1;
    }
    if (c == u'\'') {
        // Example: 'it''s' is one literal, because the doubled quote is skipped together with its
        // pair.
        for (qsizetype j = i + 1; j < n; ++j) {
            if (s[j] != u'\'')
                continue;
            if (j + 1 < n && s[j + 1] == u'\'') {
                ++j; // a doubled quote inside the literal
                continue;
            }
            return j + 1;
        }
        return n;
    }
    return i;
}

QString firstWords(const QString& sql, int count)
{
    // The first words of the statement, comments and blanks skipped, upper-cased.
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Stops after count words or at the first character that is neither blank, comment nor name
    // character, such as a parenthesis.
    while (i < n && words.size() < count) {
        if (sql[i].isSpace()) {
            ++i;
            continue;
        }
        if (sql[i] == u'-' || sql[i] == u'/') {
            const qsizetype j = skipQuoted(sql, i);
            if (j != i) {
                i = j;
                continue;
            }
        }
        qsizetype j = i;
        while (j < n && isNameChar(sql[j]))
            ++j;
        if (j == i)
            break;
        words << sql.mid(i, j - i).toUpper();
        i = j;
    }
    return words.join(u' ');
}

// Skips the alternative-quoting literal q'[...]' whose opening quote is at i.
qsizetype skipAlternativeQuote(const QString& s, qsizetype i)
{
    // Example: q'[it's]' opens with [, closes with ], and ends after the "]'" pair. Other
    // delimiters close with themselves, as in q'!x!'. An unclosed literal runs to the end of the
    // text.
    const qsizetype n = s.size();
    if (i + 1 >= n)
        return n;
    const QChar open = s[i + 1];
    const QChar close = open == u'[' ? u']' : open == u'{' ? u'}' : open == u'(' ? u')' : open == u'<' ? u'>' : open;
    for (qsizetype j = i + 2; j + 1 < n; ++j) {
        if (s[j] == close && s[j + 1] == u'\'')
            return j + 2;
    }
    return n;
}

constexpr qint64 kMsPerDay = 86'400'000;
// Day 0 of the day counts held by date variants, used by both date conversions below.
const QDate kEpoch(1899, 12, 30);

} // namespace

// Lists the statement's placeholders in first-use order, each once regardless of case, skipping
// literals, comments and quoted identifiers. Example: WHERE a = :Id OR b = :ID AND c = ':x' gives
// only Id.
QStringList bindNames(const QString& sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype after = skipQuoted(sql, i);
        if (after != i) {
            i = after;
            continue;
        }
        // A whole word is consumed at once, so a q or nq prefix is recognised only as a complete
        // word and not at the end of a longer name.
        if (isNameChar(sql[i])) {
            // a whole word; q'...' and nq'...' open an alternative-quoting literal
            qsizetype j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i).toUpper();
            i = j < n && sql[j] == u'\'' && (word == u"Q" || word == u"NQ") ? skipAlternativeQuote(sql, j) : j;
            continue;
        }
        // A colon at the very end is passed over, as is any character that is not a colon.
        if (sql[i] != u':' || i + 1 >= n) {
            ++i;
            continue;
        }
        const QChar next = sql[i + 1];
        qsizetype j = i + 1;
        QString name;
        // There are three forms: :name, :1 (digits only), and :"quoted", whose name is the text
        // between the quotes.
        if (isNameStart(next)) {
            while (j < n && isNameChar(sql[j]))
                ++j;
            name = sql.mid(i + 1, j - i - 1);
        } else if (next.isDigit()) {
            while (j < n && sql[j].isDigit())
                ++j;
            name = sql.mid(i + 1, j - i - 1);
        } else if (next == u'"') {
            const qsizetype e = sql.indexOf(u'"', i + 2);
            j = e < 0 ? n : e + 1;
            name = sql.mid(i + 2, (e < 0 ? n : e) - i - 2);
        } else {
            ++i; // ":=" and a lone colon
            continue;
        }
        // An empty name, as from :"", is not recorded.
        if (!name.isEmpty() && findBind(names, name) < 0)
            names << name;
        i = j;
    }
    return names;
}

// A linear, case-insensitive search that returns -1 when the name is absent.
int findBind(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Looks only at the first six words. A block starts with BEGIN or DECLARE, or with CREATE [OR
// REPLACE] [EDITIONABLE|NONEDITIONABLE] followed by one of the listed unit kinds.
bool isPlsqlBlock(const QString& sql)
{
    const QString words = firstWords(sql, 6);
    if (words.startsWith(QLatin1String("BEGIN")) || words.startsWith(QLatin1String("DECLARE")))
        return true;
    if (!words.startsWith(QLatin1String("CREATE ")))
        return false;
    static const QRegularExpression unit(
        QStringLiteral("^CREATE (OR REPLACE )?((NON)?EDITIONABLE )?(FUNCTION|PROCEDURE|PACKAGE|TRIGGER|TYPE)\\b"));
    return unit.match(words).hasMatch();
}

// PL/SQL keeps its final semicolon, so blocks are only trimmed. SQL statements lose every trailing
// semicolon along with the blanks between them. Example: "SELECT 1 FROM dual ; ;" becomes "SELECT
// 1 FROM dual".
QString statementText(const QString& sql)
{
    if (isPlsqlBlock(sql))
        return sql.trimmed();
    QString t = sql.trimmed();
    while (t.endsWith(u';'))
        t = t.chopped(1).trimmed();
    return t;
}

QStringList statementSecrets(const QString& sql)
{
    // Captures the word after IDENTIFIED BY, either quoted or up to a blank or semicolon. The
    // quotes are stripped so the bare password is masked.
    static const QRegularExpression re(QStringLiteral("IDENTIFIED\\s+BY\\s+(\"[^\"]*\"|[^\\s;]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        QString s = it.next().captured(1);
        if (s.startsWith(u'"'))
            s = s.mid(1, s.size() - 2);
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

// Replaces every case-sensitive occurrence of each secret; empty secrets are skipped.
QString maskSecrets(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets) {
        if (!s.isEmpty())
            text.replace(s, QStringLiteral("********"));
    }
    return text;
}

// Chooses, for a described column, the type reported to callers and how ODPI-C should fetch it.
// Types not listed fail with a Usage error.
ColumnPlan planColumn(const QString& name, const dpiDataTypeInfo& t)
{
    ColumnPlan p;
    p.info.name = name;
    switch (t.oracleTypeNum) {
    case DPI_ORACLE_TYPE_NUMBER: {
        p.fetchType = DPI_ORACLE_TYPE_NUMBER;
        // Precision 0 or scale -127 marks a NUMBER without precision or a FLOAT, which is read as
        // a double.
        if (t.precision == 0 || t.scale == -127) {
            // NUMBER without precision (and computed numbers), FLOAT(b)
            p.info.type = SourceType::Float;
            p.nativeType = DPI_NATIVE_TYPE_DOUBLE;
        } else if (t.scale > 0) {
            p.info.type = SourceType::FmtBcd;
            p.info.precision = t.precision;
            p.info.scale = t.scale;
            p.nativeType = DPI_NATIVE_TYPE_DOUBLE;
        } else {
            // NUMBER(p) / NUMBER(p,0); a negative scale rounds to tens, hundreds...: more digits
            const int digits = t.precision - t.scale;
            p.info.type = SourceType::Bcd;
            p.info.precision = digits;
            p.info.scale = 0;
            // 18 decimal digits always fit in a signed 64-bit integer.
            if (digits <= 18) {
                p.nativeType = DPI_NATIVE_TYPE_INT64;
            } else {
                p.nativeType = DPI_NATIVE_TYPE_BYTES; // exact decimal text
                p.fetchSize = 64;
            }
        }
        return p;
    }
    case DPI_ORACLE_TYPE_NATIVE_INT:
        p.info.type = SourceType::Integer;
        p.fetchType = DPI_ORACLE_TYPE_NATIVE_INT;
        p.nativeType = DPI_NATIVE_TYPE_INT64;
        return p;
    case DPI_ORACLE_TYPE_NATIVE_UINT:
        p.info.type = SourceType::Integer;
        p.fetchType = DPI_ORACLE_TYPE_NATIVE_UINT;
        p.nativeType = DPI_NATIVE_TYPE_UINT64;
        return p;
    case DPI_ORACLE_TYPE_NATIVE_FLOAT:
        p.info.type = SourceType::Float;
        p.fetchType = DPI_ORACLE_TYPE_NATIVE_FLOAT;
        p.nativeType = DPI_NATIVE_TYPE_FLOAT;
        return p;
    case DPI_ORACLE_TYPE_NATIVE_DOUBLE:
        p.info.type = SourceType::Float;
        p.fetchType = DPI_ORACLE_TYPE_NATIVE_DOUBLE;
        p.nativeType = DPI_NATIVE_TYPE_DOUBLE;
        return p;
    case DPI_ORACLE_TYPE_VARCHAR:
    case DPI_ORACLE_TYPE_NVARCHAR:
    case DPI_ORACLE_TYPE_CHAR:
    case DPI_ORACLE_TYPE_NCHAR:
        p.info.type = SourceType::WideString;
        p.info.size = int(t.sizeInChars);
        p.fetchType = t.oracleTypeNum;
        p.nativeType = DPI_NATIVE_TYPE_BYTES;
        // The buffer falls back to 4000 bytes when the client size is not reported.
        p.fetchSize = t.clientSizeInBytes > 0 ? t.clientSizeInBytes : 4000;
        return p;
    case DPI_ORACLE_TYPE_LONG_VARCHAR:
    case DPI_ORACLE_TYPE_LONG_NVARCHAR:
    case DPI_ORACLE_TYPE_CLOB:
    case DPI_ORACLE_TYPE_NCLOB:
        p.info.type = SourceType::WideString;
        // LOB and LONG columns are fetched as LONG text, so the whole value comes with the row.
        p.fetchType = t.oracleTypeNum == DPI_ORACLE_TYPE_NCLOB || t.oracleTypeNum == DPI_ORACLE_TYPE_LONG_NVARCHAR
                          ? DPI_ORACLE_TYPE_LONG_NVARCHAR
                          : DPI_ORACLE_TYPE_LONG_VARCHAR;
        p.nativeType = DPI_NATIVE_TYPE_BYTES;
        return p;
    case DPI_ORACLE_TYPE_ROWID:
    case DPI_ORACLE_TYPE_UROWID:
        p.info.type = SourceType::WideString;
        // ROWIDs are fetched as text.
        p.info.size = 18;
        p.fetchType = DPI_ORACLE_TYPE_VARCHAR;
        p.nativeType = DPI_NATIVE_TYPE_BYTES;
        p.fetchSize = 4000;
        return p;
    case DPI_ORACLE_TYPE_DATE:
    case DPI_ORACLE_TYPE_TIMESTAMP:
    case DPI_ORACLE_TYPE_TIMESTAMP_TZ:
    case DPI_ORACLE_TYPE_TIMESTAMP_LTZ:
        p.info.type = SourceType::DateTime;
        p.fetchType = t.oracleTypeNum;
        p.nativeType = DPI_NATIVE_TYPE_TIMESTAMP;
        return p;
    case DPI_ORACLE_TYPE_RAW:
        p.info.type = SourceType::Blob;
        p.fetchType = DPI_ORACLE_TYPE_RAW;
        p.nativeType = DPI_NATIVE_TYPE_BYTES;
        p.fetchSize = t.clientSizeInBytes > 0 ? t.clientSizeInBytes : 2000;
        return p;
    case DPI_ORACLE_TYPE_BLOB:
    case DPI_ORACLE_TYPE_LONG_RAW:
        // read whole, as bytes (the company logo): no LOB locator round trips per row
        p.info.type = SourceType::Blob;
        p.fetchType = DPI_ORACLE_TYPE_LONG_RAW;
        p.nativeType = DPI_NATIVE_TYPE_BYTES;
        return p;
    default:
        break;
    }
    throw DatabaseError(
        QStringLiteral("column %1: Oracle type %2 is not supported by this driver").arg(name).arg(int(t.oracleTypeNum)),
        DatabaseError::Kind::Usage);
}

Variant fromDpi(const ColumnPlan& plan, dpiNativeTypeNum nativeType, const dpiData& data)
{
    // A NULL value comes back as null whatever the column's type.
    if (data.isNull)
        return Variant::null();
    const dpiDataBuffer& v = data.value;
    switch (nativeType) {
    case DPI_NATIVE_TYPE_INT64:
        return Variant::fromInt64(v.asInt64);
    case DPI_NATIVE_TYPE_UINT64:
        return Variant::fromUInt64(v.asUint64);
    case DPI_NATIVE_TYPE_DOUBLE:
        return Variant::fromDouble(v.asDouble);
    case DPI_NATIVE_TYPE_FLOAT:
        return Variant::fromDouble(double(v.asFloat));
    case DPI_NATIVE_TYPE_BOOLEAN:
        return Variant::fromBool(v.asBoolean != 0);
    case DPI_NATIVE_TYPE_TIMESTAMP:
        return Variant::fromDate(dayCountFromTimestamp(v.asTimestamp));
    // Bytes become Blob data, Bcd decimal text parsed as an integer when it fits (else a double),
    // or UTF-8 text for everything else.
    case DPI_NATIVE_TYPE_BYTES: {
        const QByteArray bytes(v.asBytes.ptr, qsizetype(v.asBytes.length));
        if (plan.info.type == SourceType::Blob)
            return Variant::fromBytes(bytes);
        if (plan.info.type == SourceType::Bcd) {
            bool ok = false;
            // Example: "12345678901234567890" overflows qlonglong and becomes a double.
            const qlonglong whole = bytes.toLongLong(&ok);
            return ok ? Variant::fromInt64(whole) : Variant::fromDouble(bytes.toDouble());
        }
        return Variant::fromString(QString::fromUtf8(bytes));
    }
    default:
        break;
    }
    throw DatabaseError(QStringLiteral("column %1: unexpected value kind %2").arg(plan.info.name).arg(int(nativeType)),
                        DatabaseError::Kind::Usage);
}

namespace {

// The kinds of bound value; values of one kind can share one array variable.
enum class Family { None, Whole, Number, Date, Text, Bytes };

Family familyOf(const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        return Family::None;
    case VarType::Int8:
    case VarType::Byte:
    case VarType::Int16:
    case VarType::UInt16:
    case VarType::Int32:
    case VarType::UInt32:
    case VarType::Int64:
    case VarType::Boolean:
        return Family::Whole;
    case VarType::UInt64:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return Family::Number;
    case VarType::Date:
        return Family::Date;
    case VarType::AnsiString:
    case VarType::UString:
    case VarType::OleStr:
        // Empty text counts as no value, the same as NULL.
        return v.toText().isEmpty() ? Family::None : Family::Text; // Oracle: empty text is NULL
    case VarType::Bytes:
        return Family::Bytes;
    }
    // Reached only for a type value outside the listed cases.
    return Family::None;
}

} // namespace

// Picks one Oracle type for a placeholder's values across all rows. Values of family None are
// skipped, Whole and Number merge into Number, and any other mix fails. Text and bytes size the
// buffer by their longest UTF-8 or byte length.
BindPlan planBind(const QString& name, const std::vector<const Variant*>& values)
{
    Family family = Family::None;
    // Starts at 1 so the buffer is never zero bytes.
    uint32_t size = 1;
    for (const Variant* v : values) {
        const Family f = familyOf(*v);
        if (f == Family::None)
            continue;
        if (family == Family::None || family == f) {
            family = f;
        } else if ((family == Family::Whole || family == Family::Number) &&
                   (f == Family::Whole || f == Family::Number)) {
            family = Family::Number;
        } else {
            throw DatabaseError(QStringLiteral("parameter %1: values of different kinds (%2) cannot be bound together")
                                    .arg(name, QString::fromLatin1(v->typeName())),
                                DatabaseError::Kind::Usage);
        }
        if (f == Family::Text)
            size = std::max<uint32_t>(size, uint32_t(v->toText().toUtf8().size()));
        else if (f == Family::Bytes)
            size = std::max<uint32_t>(size, uint32_t(v->toBytes().size()));
    }
    switch (family) {
    case Family::None:
        // Values that are all NULL or empty bind as a 1-byte VARCHAR.
        return {DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES, 1};
    case Family::Whole:
        return {DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64, 0};
    case Family::Number:
        // Fractional or mixed numbers go as decimal text from numberText, in a 64-byte buffer.
        return {DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_BYTES, 64};
    case Family::Date:
        return {DPI_ORACLE_TYPE_DATE, DPI_NATIVE_TYPE_TIMESTAMP, 0};
    case Family::Text:
        // Text over 4000 bytes and bytes over 2000 switch to the LONG types. Example: a 5000-byte
        // text binds as LONG_VARCHAR.
        return {dpiOracleTypeNum(size > 4000 ? DPI_ORACLE_TYPE_LONG_VARCHAR : DPI_ORACLE_TYPE_VARCHAR),
                DPI_NATIVE_TYPE_BYTES, size};
    case Family::Bytes:
        return {dpiOracleTypeNum(size > 2000 ? DPI_ORACLE_TYPE_LONG_RAW : DPI_ORACLE_TYPE_RAW), DPI_NATIVE_TYPE_BYTES,
                size};
    }
    return {};
}

// Produces the shortest text that reads back as the same double, using std::to_chars without a
// format. Infinity and NaN fail.
QByteArray decimalText(double v)
{
    if (!std::isfinite(v))
        throw DatabaseError(QStringLiteral("%1 cannot be stored in an Oracle NUMBER").arg(v),
                            DatabaseError::Kind::Usage);
    std::array<char, 64> buf{};
    // 64 characters hold the shortest form of any double.
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return QByteArray(buf.data(), r.ptr - buf.data());
}

QByteArray numberText(const Variant& v)
{
    if (v.type() == VarType::Boolean)
        return v.toBool() ? "1" : "0";
    if (v.isInteger())
        return v.toText().toLatin1();
    if (v.type() == VarType::Single) {
        const float f = float(v.toDouble());
        if (!std::isfinite(f))
            return decimalText(double(f)); // refused there
        std::array<char, 64> buf{};
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), f);
        return QByteArray(buf.data(), r.ptr - buf.data());
    }
    return decimalText(v.toDouble());
}

// Example: 1.5 gives day 1 at 12:00, and -1.25 gives day -1 at 06:00, because the fraction is
// taken as absolute.
dpiTimestamp timestampFromDayCount(double dayCount)
{
    // The original runtime's rule: the integral part is the day, the absolute fraction the time.
    double whole = std::trunc(dayCount);
    qint64 ms = std::llround(std::fabs(dayCount - whole) * double(kMsPerDay));
    // Rounding to the millisecond can reach a full day, which is carried into the day count away
    // from zero. Example: 0.9999999999 rounds to 86,400,000 ms and becomes day 1 at 00:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += dayCount < 0 ? -1 : 1;
    }
    const QDate d = kEpoch.addDays(static_cast<qint64>(whole));
    dpiTimestamp ts{};
    ts.year = int16_t(d.year());
    ts.month = uint8_t(d.month());
    ts.day = uint8_t(d.day());
    ts.hour = uint8_t(ms / 3'600'000);
    ts.minute = uint8_t(ms / 60'000 % 60);
    ts.second = uint8_t(ms / 1000 % 60);
    // fsecond is in nanoseconds, so each millisecond counts 1,000,000.
    ts.fsecond = uint32_t(ms % 1000) * 1'000'000u;
    return ts;
}

// Reverses timestampFromDayCount: the time fraction is added for days from 0 upward and subtracted
// for negative days. Example: day -1 at 06:00 gives -1.25.
double dayCountFromTimestamp(const dpiTimestamp& ts)
{
    const double days = double(kEpoch.daysTo(QDate(ts.year, ts.month, ts.day)));
    const double ms = double((qint64(ts.hour) * 3600 + ts.minute * 60 + ts.second) * 1000) + double(ts.fsecond) / 1e6;
    const double frac = ms / double(kMsPerDay);
    return days >= 0 ? days + frac : days - frac;
}

// A listed ORA code, or one of two ODPI-C messages, marks the error as a lost connection.
bool isLostLink(int oraCode, const QString& message)
{
    static constexpr int kCodes[] = {28,   1012,  1033,  1034,  1089,  1092,  2396,  3113, 3114,
                                     3135, 12152, 12537, 12547, 12570, 12571, 12583, 25408};
    for (int c : kCodes) {
        if (c == oraCode)
            return true;
    }
    // ODPI-C's own: "not connected", "connection was closed by ORA-%d"
    return message.startsWith(QLatin1String("DPI-1010:")) || message.startsWith(QLatin1String("DPI-1080:"));
}

// Builds the user-facing message for a missing client library. It names kClientDirVariable and
// appends the loader's reason when one is known.
QString missingClientMessage(const QString& detail)
{
    QString m =
        QStringLiteral(
            "Biblioteca cliente da Oracle não encontrada ou inutilizável (libclntsh.so): o driver Oracle precisa dela "
            "para abrir a conexão. Instale o Oracle Instant Client (pacote Basic ou Basic Light, versão 11.2 ou mais "
            "nova, 64 bits) e indique a pasta dele na variável de ambiente %1 ou em LD_LIBRARY_PATH (ou registre-a "
            "com ldconfig).")
            .arg(QString::fromLatin1(kClientDirVariable));
    if (!detail.isEmpty())
        m += QStringLiteral(" Causa: %1").arg(detail);
    return m;
}

DatabaseError translateError(const dpiErrorInfo& error, ErrorPlace place, const QStringList& secrets)
{
    QString msg = QString::fromUtf8(error.message, qsizetype(error.messageLength)).trimmed();
    // Masking comes first, so the client check, the lost-link check and the returned message all
    // see the masked text.
    msg = maskSecrets(msg, secrets);
    // These two ODPI-C errors mean the client library could not be loaded. They become Connection
    // errors with code 0.
    if (msg.startsWith(QLatin1String("DPI-1047:")) || msg.startsWith(QLatin1String("DPI-1072:"))) {
        // the loader's own reason is quoted; the rest of ODPI-C's text points to its web page
        QString detail = msg;
        // The text between the first and last double quotes is kept. Without quotes, the part
        // before ". See " is kept, else the whole message.
        const qsizetype a = msg.indexOf(u'"'), b = msg.lastIndexOf(u'"');
        if (a >= 0 && b > a)
            detail = msg.mid(a + 1, b - a - 1);
        else if (const qsizetype see = msg.indexOf(QLatin1String(". See ")); see > 0)
            detail = msg.left(see);
        return DatabaseError(missingClientMessage(detail), DatabaseError::Kind::Connection, 0);
    }
    const int code = int(error.code);
    // The kind is Connection for any error while opening, ConnectionLost for a lost link at any
    // other time, and Statement otherwise.
    DatabaseError::Kind kind = DatabaseError::Kind::Statement;
    if (place == ErrorPlace::Opening)
        kind = DatabaseError::Kind::Connection;
    else if (isLostLink(code, msg))
        kind = DatabaseError::Kind::ConnectionLost;
    // An empty message falls back to the code padded to five digits. Example: code 942 gives
    // ORA-00942.
    if (msg.isEmpty())
        msg = QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0'));
    return DatabaseError(msg, kind, code);
}

} // namespace db::oracle_driver
