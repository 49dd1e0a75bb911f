// Query: finding named parameters outside literals, identifiers and comments, the parameters'
// values and types, and opening or executing the statement through the connection.
#include "query.h"

#include "db_error.h"

#include <stdexcept>

namespace db {

namespace {

// Letters, digits, "_", "$" and "#" continue a parameter name, so ":a$b#1" yields the single name
// "a$b#1".
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

} // namespace

// One pass over the text: quotes and comments are jumped over by moving i to their last character,
// so the loop's own ++i steps past them. A name is kept in its first spelling, so "a = :Id OR b =
// :ID" gives just "Id". An unclosed quote or block comment swallows the rest of the text.
QStringList parseParamNames(const QString& sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Literal or quoted identifier; a doubled quote stays inside.
            ++i;
            // A doubled quote such as 'it''s' is skipped as a pair so that the literal continues;
            // the loop stops on the closing quote.
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // Stops on the newline itself; the for-loop's increment moves past it.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u':') {
            // For "::" or ":=", both characters are consumed (this ++i plus the loop's), so the
            // second colon never starts a name: "x::int" has no parameter.
            if (i + 1 < n && (sql[i + 1] == u':' || sql[i + 1] == u'=')) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A colon not followed by a name character, such as ": " or a trailing ":", is
            // ignored.
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                bool known = false;
                for (const QString& existing : names)
                    known = known || existing.compare(name, Qt::CaseInsensitive) == 0;
                if (!known)
                    names << name;
                i = j - 1;
            }
        }
    }
    return names;
}

// --- Param ----------------------------------------------------------------------------------

void Param::setValue(const Variant& v)
{
    // Clearing also counts as bound, so a parameter set to null is sent as NULL rather than
    // rejected as missing. The setAs* helpers set the type before calling here, so their type
    // always wins over the inferred one. Value kinds not listed leave the type Unknown.
    m_value = v;
    m_bound = true;
    if (m_dataType == FieldType::Unknown) {
        switch (v.type()) {
        case VarType::Int16:
            m_dataType = FieldType::Int16;
            break;
        case VarType::Int32:
            m_dataType = FieldType::Int32;
            break;
        case VarType::Int64:
            m_dataType = FieldType::Int64;
            break;
        case VarType::Single:
        case VarType::Double:
            m_dataType = FieldType::Double;
            break;
        case VarType::Currency:
            m_dataType = FieldType::Currency;
            break;
        case VarType::Date:
            m_dataType = FieldType::DateTime;
            break;
        case VarType::Boolean:
            m_dataType = FieldType::Boolean;
            break;
        case VarType::AnsiString:
            m_dataType = FieldType::String;
            break;
        case VarType::UString:
        case VarType::OleStr:
            m_dataType = FieldType::WideString;
            break;
        case VarType::Bytes:
            m_dataType = FieldType::Blob;
            break;
        default:
            break;
        }
    }
}

Variant Param::boundValue() const
{
    // Without a type, or with a null or empty value, no conversion happens; an empty value is sent
    // as null.
    if (m_dataType == FieldType::Unknown || m_value.isEmptyOrNull())
        return m_value.isEmpty() ? Variant::null() : m_value;
    try {
        return coerceToField(m_value, m_dataType);
    } catch (const std::invalid_argument& e) {
        throw DatabaseError(QStringLiteral("Parameter '%1': %2").arg(m_name, QString::fromStdString(e.what())),
                            DatabaseError::Kind::Usage);
    }
}

// --- Query ----------------------------------------------------------------------------------

Query::Query(Connection* connection, const QString& name) : DataSet(name), m_connection(connection) { }

Query::~Query() { m_statement.reset(); }

void Query::setSql(const QStringList& lines)
{
    // An open row set belongs to the old text, so it is closed before the lines change.
    close();
    m_sql = lines;
    reparseParams();
}

void Query::addLine(const QString& line)
{
    close();
    m_sql << line;
    reparseParams();
}

void Query::deleteLine(int index)
{
    close();
    if (index >= 0 && index < m_sql.size())
        m_sql.removeAt(index);
    reparseParams();
}

// The new list follows the order of the new text. For each name, the old Param with the same name,
// ignoring case, is copied whole: its value, type, bound flag and old spelling. Names no longer in
// the text lose their values.
void Query::reparseParams()
{
    std::vector<Param> fresh;
    for (const QString& name : parseParamNames(text())) {
        auto old = std::find_if(m_params.begin(), m_params.end(),
                                [&](const Param& p) { return p.name().compare(name, Qt::CaseInsensitive) == 0; });
        fresh.push_back(old != m_params.end() ? *old : Param(name));
    }
    m_params = std::move(fresh);
}

Param* Query::findParam(const QString& name)
{
    for (Param& p : m_params) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name), DatabaseError::Kind::Usage);
}

Connection& Query::requireConnection() const
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("%1: no connection").arg(name()), DatabaseError::Kind::Usage);
    return *m_connection;
}

// The first unbound parameter throws before anything reaches the connection.
std::vector<Binding> Query::bindings() const
{
    std::vector<Binding> out;
    out.reserve(m_params.size());
    for (const Param& p : m_params) {
        if (!p.isBound())
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p.name()),
                                DatabaseError::Kind::Usage);
        out.push_back({p.name(), p.boundValue()});
    }
    return out;
}

// Closing first drops any open row set; the result's statement is destroyed when it goes out of
// scope here.
long long Query::execSql()
{
    close();
    Connection& c = requireConnection();
    auto result = c.run(text(), bindings());
    // The statement object goes as soon as it has run.
    return result.rowsAffected;
}

// Field types are chosen by the connection's type-map rules and kept in m_fieldTypes, in column
// order, for fetchRow's conversions. The first row is fetched at once, so an empty result leaves
// both eof and bof true.
void Query::doOpen()
{
    Connection& c = requireConnection();
    auto result = c.run(text(), bindings());
    std::vector<FieldDef> defs;
    m_fieldTypes.clear();
    for (const ColumnInfo& col : result.statement->columns()) {
        FieldDef d;
        d.name = col.name;
        d.type = mapColumnType(col, c.typeMapRules());
        d.size = col.size;
        d.precision = col.precision;
        d.scale = col.scale;
        defs.push_back(d);
        m_fieldTypes.push_back(d.type);
    }
    setFields(defs);
    m_statement = std::move(result.statement);
    setState(DataSetState::Browse);
    m_recNo = 0;
    try {
        const bool any = fetchRow();
        setEofBof(!any, true);
    } catch (...) {
        // A failed first fetch leaves nothing open and the data set Inactive before the error
        // propagates.
        doClose();
        setState(DataSetState::Inactive);
        throw;
    }
}

void Query::doClose()
{
    m_statement.reset();
    m_row.clear();
    m_recNo = 0;
    clearFields();
}

// On success m_row and m_buffer swap, so the previous row's storage is reused for the next fetch.
// At the end m_row and m_recNo are left unchanged.
bool Query::fetchRow()
{
    // Rows arrive in a buffer of their own, so at the end the last row stays current.
    if (!m_statement || !m_statement->fetch(m_buffer)) {
        // End of the rows: the driver statement is no longer needed.
        m_statement.reset();
        return false;
    }
    // Columns beyond the known field types are kept as fetched.
    for (size_t i = 0; i < m_buffer.size() && i < m_fieldTypes.size(); ++i) {
        Variant& v = m_buffer[i];
        if (!v.isNull() && v.type() != varTypeForField(m_fieldTypes[i]))
            v = coerceToField(v, m_fieldTypes[i]);
    }
    std::swap(m_row, m_buffer);
    ++m_recNo;
    return true;
}

void Query::first()
{
    if (!active())
        throw DatabaseError(QStringLiteral("%1: data set not open").arg(name()), DatabaseError::Kind::Usage);
    // A record number of 0 or 1 means the cursor is already on the first row, or there are no
    // rows.
    if (m_recNo <= 1)
        return;
    // Forward-only: going back to the first row runs the statement again.
    close();
    open();
}

void Query::next()
{
    // Calling next at eof does nothing. A fetch error closes the data set before it is rethrown.
    if (!active() || eof())
        return;
    try {
        if (!fetchRow())
            setEofBof(true, false);
        else
            setEofBof(false, false);
    } catch (...) {
        close();
        throw;
    }
    notify(DataSetEvent::Scrolled);
}

void Query::prior()
{
    throw DatabaseError(QStringLiteral("%1: operation not allowed on a unidirectional data set").arg(name()),
                        DatabaseError::Kind::Usage);
}

void Query::last()
{
    while (active() && !eof())
        next();
}

// Counts only the rows read so far: with three rows, this is 1 after open and 3 after last().
int Query::recordCount() const { return m_recNo; }

Variant Query::currentValue(int fieldIndex) const
{
    // Gives null for an index out of range, or when no row has been read.
    if (!active() || m_recNo == 0 || fieldIndex < 0 || size_t(fieldIndex) >= m_row.size())
        return Variant::null();
    return m_row[size_t(fieldIndex)];
}

} // namespace db
