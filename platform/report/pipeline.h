#pragma once
// A report pipeline: the rows a report (or sub-report) walks, read from a data set. The data
// set keeps its own master-detail links, so a pipeline over a detail data set sees the rows of
// its master's current row.

#include "platform/db/data_set.h"

#include <QString>

namespace report {

class Pipeline {
public:
    explicit Pipeline(db::DataSet* dataSet = nullptr, const QString& name = {}) : m_dataSet(dataSet), m_name(name) { }

    db::DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(db::DataSet* ds) { m_dataSet = ds; }
    const QString& name() const { return m_name; }

    // A closed or missing data set has no rows.
    bool active() const { return m_dataSet && m_dataSet->active(); }
    void first();
    void next();
    bool eof() const;
    int recNo() const { return active() ? m_dataSet->recNo() : 0; }

    // The current row's value; throws db::DatabaseError when the field does not exist.
    db::Variant value(const QString& fieldName) const;
    const db::Field& field(const QString& fieldName) const;

private:
    db::DataSet* m_dataSet;
    QString m_name;
};

} // namespace report
