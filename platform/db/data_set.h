#pragma once
// The common face of data sets (queries and client data sets): open and close, fields by name
// and position, navigation over rows, and notifications for whoever follows the data set
// (master-detail links, grids, report pipelines).

#include "field.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace db {

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class DataSetEvent {
    Opened,   // after open
    Closed,   // after close
    Scrolled, // the current row changed
    Changed,  // rows or values changed (post, sort, refilter)
    Destroyed,
};

class DataSet {
public:
    explicit DataSet(const QString& name = {});
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const QString& name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }

    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool a) { a ? open() : close(); }
    DataSetState state() const { return m_state; }

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& field(int i) const { return *m_fields.at(static_cast<size_t>(i)); }
    Field* findField(const QString& name) const;   // case-insensitive; null when absent
    Field& fieldByName(const QString& name) const; // throws DatabaseError "Field 'X' not found"
    int fieldIndex(const QString& name) const;     // -1 when absent
    std::vector<FieldDef> fieldDefsOfFields() const;

    // Navigation. eof() is true after next() from the last row and on an empty data set;
    // bof() after prior() from the first row.
    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual void last() = 0;
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    virtual int recordCount() const = 0;
    virtual int recNo() const = 0; // 1-based position in the current view; 0 when none
    bool isEmpty() const { return recordCount() == 0; }

    // The value of a field in the current row; null without a current row.
    virtual Variant currentValue(int fieldIndex) const = 0;
    // Writes a field in the current row; only client data sets in Edit or Insert state accept it.
    virtual void setCurrentValue(int fieldIndex, const Variant& v);

    // Followers. The callback gets every event; the token removes it.
    using Listener = std::function<void(DataSet&, DataSetEvent)>;
    int addListener(Listener l);
    void removeListener(int token);

    // While controls are disabled (the calls nest), followers hear of no move and no change of
    // rows, so a walk that only reads the rows does not make details and controls follow each
    // row. Enabling again tells them once that the data set changed, if anything happened
    // meanwhile. Opening, closing and destruction are always heard.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

protected:
    virtual void doOpen() = 0;
    virtual void doClose() = 0;

    void setFields(const std::vector<FieldDef>& defs);
    void clearFields()
    {
        m_fields.clear();
        m_sameNameInOtherCase = false;
    }
    void setState(DataSetState s) { m_state = s; }
    void setEofBof(bool eof, bool bof)
    {
        m_eof = eof;
        m_bof = bof;
    }
    void notify(DataSetEvent e);

private:
    QString m_name;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    bool m_sameNameInOtherCase = false; // two fields whose names differ in case only
    bool m_eof = true, m_bof = true;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextToken = 1;
    int m_controlsDisabled = 0;
    bool m_heldChange = false; // a move or change while controls were disabled
};

// Disables a data set's controls for a scope (nothing for a null data set). enable() ends it
// and lets a follower's failure propagate; leaving the scope without it (an exception on its
// way) enables them again, a follower's failure then giving way to the first error.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet* ds) : m_ds(ds)
    {
        if (m_ds)
            m_ds->disableControls();
    }
    ~ControlsDisabled()
    {
        try {
            enable();
        } catch (...) {
        }
    }
    void enable()
    {
        if (DataSet* ds = std::exchange(m_ds, nullptr))
            ds->enableControls();
    }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet* m_ds;
};

// Points a control or a link at a data set.
class DataSource {
public:
    explicit DataSource(DataSet* ds = nullptr, const QString& name = {}) : m_dataSet(ds), m_name(name) { }
    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* ds) { m_dataSet = ds; }
    const QString& name() const { return m_name; }

private:
    DataSet* m_dataSet;
    QString m_name;
};

} // namespace db
