// Field: the current row's value and its conversions; a value that does not convert raises an
// error naming the column, the row's position and the row's key.
#include "field.h"

#include "data_set.h"
#include "db_error.h"

#include <stdexcept>

namespace db {

Field::Field(DataSet* owner, int index, FieldDef def) : m_owner(owner), m_index(index), m_def(std::move(def)) { }

Variant Field::value() const { return m_owner->currentValue(m_index); }
bool Field::isNull() const { return value().isEmptyOrNull(); }
QString Field::asString() const { return value().toText(); }

namespace {
// Where a bad stored value is: its column, the row's position and the row's key (the value of
// the data set's first column, which the statements select as the row's identifier).
QString localDoValor(const Field& f, const DataSet& ds)
{
    QString onde = QStringLiteral("coluna %1").arg(f.name());
    if (ds.recNo() > 0)
        onde += QStringLiteral(", registro %1").arg(ds.recNo());
    if (ds.fieldCount() > 0 && &ds.field(0) != &f) {
        const Field& chave = ds.field(0);
        onde += QStringLiteral(" (%1 = %2)").arg(chave.name(), chave.value().toText());
    }
    return onde;
}

// Conversions of a field's value report where the value is, as the original runtime's errors do.
template <typename F> auto convert(const Field& f, const DataSet& ds, F fn) -> decltype(fn(f.value()))
{
    try {
        return fn(f.value());
    } catch (const std::invalid_argument& e) {
        throw DatabaseError(QStringLiteral("Valor inválido na %1: %2. Confira esse dado no banco de dados.")
                                .arg(localDoValor(f, ds), QString::fromStdString(e.what())),
                            DatabaseError::Kind::Usage);
    }
}
} // namespace

double Field::asFloat() const
{
    return convert(*this, *m_owner, [](const Variant& v) { return v.toDouble(); });
}
int Field::asInteger() const
{
    return convert(*this, *m_owner, [](const Variant& v) { return int(v.toInt64()); });
}
long long Field::asLargeInt() const
{
    return convert(*this, *m_owner, [](const Variant& v) { return (long long)v.toInt64(); });
}
double Field::asDateTime() const
{
    return convert(*this, *m_owner, [](const Variant& v) { return v.toDate(); });
}
bool Field::asBoolean() const
{
    return convert(*this, *m_owner, [](const Variant& v) { return v.toBool(); });
}
QByteArray Field::asBytes() const { return value().toBytes(); }

void Field::setValue(const Variant& v)
{
    Variant converted;
    try {
        converted = coerceToField(v, m_def.type);
    } catch (const std::invalid_argument& e) {
        throw DatabaseError(QStringLiteral("Campo '%1': %2").arg(m_def.name, QString::fromStdString(e.what())),
                            DatabaseError::Kind::Usage);
    }
    m_owner->setCurrentValue(m_index, converted);
}

} // namespace db
