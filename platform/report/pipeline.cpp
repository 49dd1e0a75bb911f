// Pipeline: walking the rows of its data set and reading the current row's fields.
#include "pipeline.h"

#include "platform/db/db_error.h"

namespace report {

void Pipeline::first()
{
    if (active())
        m_dataSet->first();
}

void Pipeline::next()
{
    if (active())
        m_dataSet->next();
}

bool Pipeline::eof() const { return !active() || m_dataSet->eof(); }

const db::Field& Pipeline::field(const QString& fieldName) const
{
    if (!m_dataSet)
        throw db::DatabaseError(QStringLiteral("Pipeline '%1' has no data set").arg(m_name),
                                db::DatabaseError::Kind::Usage);
    return m_dataSet->fieldByName(fieldName);
}

db::Variant Pipeline::value(const QString& fieldName) const
{
    const db::Field& f = field(fieldName);
    return active() ? f.value() : db::Variant::null();
}

} // namespace report
