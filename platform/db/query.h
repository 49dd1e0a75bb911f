#pragma once
// A query: SQL held as a list of lines, named parameters (":name") found in the text and bound
// by name without regard to case, opened for rows or executed for rows affected. Reads its rows
// forward from the driver; the driver statement is released on close, on failure and on
// destruction.

#include "connection.h"
#include "data_set.h"

#include <QStringList>

namespace db {

class Param {
public:
    Param(const QString& name) : m_name(name) { }
    const QString& name() const { return m_name; }
    FieldType dataType() const { return m_dataType; }
    void setDataType(FieldType t) { m_dataType = t; }
    const Variant& value() const { return m_value; }
    bool isBound() const { return m_bound; }

    // Sets the value, and the data type from its kind unless one was set before.
    void setValue(const Variant& v);
    void setAsInteger(int v)
    {
        m_dataType = FieldType::Int32;
        setValue(Variant::fromInt32(v));
    }
    void setAsFloat(double v)
    {
        m_dataType = FieldType::Double;
        setValue(Variant::fromDouble(v));
    }
    void setAsDate(double dayCount)
    {
        m_dataType = FieldType::DateTime;
        setValue(Variant::fromDate(dayCount));
    }
    void setAsString(const QString& s)
    {
        m_dataType = FieldType::WideString;
        setValue(Variant::fromString(s));
    }
    void clear() { setValue(Variant::null()); }

    // The value converted to the parameter's data type, as it is sent to the driver.
    Variant boundValue() const;

private:
    QString m_name;
    FieldType m_dataType = FieldType::Unknown;
    Variant m_value;
    bool m_bound = false;
};

// The distinct parameter names of an SQL text, in order of first appearance: ":name" outside
// string literals, quoted identifiers and comments; "::" and ":=" are not parameters.
QStringList parseParamNames(const QString& sql);

class Query : public DataSet {
public:
    explicit Query(Connection* connection = nullptr, const QString& name = {});
    ~Query() override;

    Connection* connection() const { return m_connection; }
    void setConnection(Connection* c) { m_connection = c; }

    // SQL as lines. Changing the text closes the query and re-reads the parameter list,
    // keeping the values of parameters whose names remain.
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSqlText(const QString& text) { setSql(text.split(u'\n')); }
    void addLine(const QString& line);
    void deleteLine(int index);
    QString text() const { return m_sql.join(u'\n'); }

    int paramCount() const { return static_cast<int>(m_params.size()); }
    Param& param(int i) { return m_params.at(static_cast<size_t>(i)); }
    Param* findParam(const QString& name);
    Param& paramByName(const QString& name); // throws DatabaseError "Parameter 'X' not found"

    // Runs a statement that returns no rows; gives the number of rows affected.
    long long execSql();

    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    int recordCount() const override;
    int recNo() const override { return m_recNo; }
    Variant currentValue(int fieldIndex) const override;

protected:
    void doOpen() override;
    void doClose() override;

private:
    std::vector<Binding> bindings() const;
    void reparseParams();
    Connection& requireConnection() const;
    bool fetchRow();

    Connection* m_connection;
    QStringList m_sql;
    std::vector<Param> m_params;

    std::unique_ptr<DriverStatement> m_statement;
    std::vector<FieldType> m_fieldTypes;
    std::vector<Variant> m_row;
    std::vector<Variant> m_buffer; // the next row while it is fetched and converted
    int m_recNo = 0;
};

} // namespace db
