#pragma once
// An in-memory data set. Fed through a provider it fetches every row of the provider's data set
// when it opens (or, as a detail, the rows of the master's current group at a time); built from
// field definitions it is an in-memory table. It sorts by index fields, follows a master data
// set (the rows whose index key equals the master's current master-field values, in index
// order), locates rows, and edits and posts rows in memory.

#include "data_set.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace db {

class ClientDataSet;

// Hands a client data set the rows of a source data set.
class Provider {
public:
    explicit Provider(DataSet* source = nullptr, const QString& name = {}) : m_source(source), m_name(name) { }
    DataSet* dataSet() const { return m_source; }
    void setDataSet(DataSet* ds) { m_source = ds; }
    const QString& name() const { return m_name; }

private:
    DataSet* m_source;
    QString m_name;
};

using Bookmark = int; // stable for the life of the open data set (fetching per group: of the group)

class ClientDataSet : public DataSet {
public:
    explicit ClientDataSet(const QString& name = {});
    ~ClientDataSet() override;

    void setProvider(Provider* p) { m_provider = p; }
    Provider* provider() const { return m_provider; }

    // In-memory table: field definitions, then createDataSet() (opens the empty table).
    std::vector<FieldDef>& fieldDefs() { return m_fieldDefs; }
    void addFieldDef(const QString& name, FieldType type, int size = 0);
    void createDataSet();
    void emptyDataSet(); // removes every row, keeps the table open

    // A copy of the fields and the posted rows (in order of arrival, deleted rows left out),
    // and opening again on such a copy without asking the provider: rows read once can be
    // shown again later as they were.
    struct DataPacket {
        std::vector<FieldDef> fields;
        std::vector<std::vector<Variant>> rows;
    };
    DataPacket data() const;
    void setData(DataPacket packet); // closes, then opens on the packet's fields and rows

    // Sorting: field names separated by ';'. Empty keeps the order of arrival.
    void setIndexFieldNames(const QString& names);
    const QString& indexFieldNames() const { return m_indexFieldNames; }

    // Master-detail: the detail shows the rows whose first index fields equal the master's
    // master fields (names separated by ';'), and follows every move of the master.
    void setMasterSource(DataSource* src);
    void setMasterFields(const QString& names);
    DataSource* masterSource() const { return m_masterSource; }

    // Fetching per master group: a detail fed by a provider holds only the rows of the master's
    // current group instead of every row. groupKey() names the group of the master's current
    // row; prepare() sets the provider's statement for that group (its rows must include every
    // row of every master row of the group). open() and every move of the master to a row of
    // another group fetch that group's rows; a move within the loaded group fetches nothing.
    // The fields stay the same objects across fetches; rows, bookmarks and unposted edits of
    // the previous group go. With the master closed or empty the data set holds no rows (and,
    // before its first fetch, no fields). A failed fetch leaves no rows and propagates; the
    // next move of the master tries again. Empty functions return to fetching everything.
    void setFetchPerMaster(std::function<QString()> groupKey, std::function<void()> prepare);
    bool fetchesPerMaster() const { return bool(m_groupKey); }

    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    int recordCount() const override { return static_cast<int>(m_view.size()); }
    int recNo() const override { return m_cursor < 0 ? 0 : m_cursor + 1; }
    void moveTo(int recNo); // 1-based

    Variant currentValue(int fieldIndex) const override;
    // The stored value of any row of the current view (1-based), without moving to it; null
    // out of range. A row being edited shows its value as last posted.
    Variant valueAt(int recNo, int fieldIndex) const;
    void setCurrentValue(int fieldIndex, const Variant& v) override;

    Bookmark bookmark() const;     // -1 without a current row
    void gotoBookmark(Bookmark b); // throws when the row is not in the current view

    // Finds the first row (in view order) whose fields equal the values exactly; makes it
    // current and returns true, or leaves the position unchanged and returns false.
    bool locate(const QStringList& fieldNames, const std::vector<Variant>& values);
    bool locate(const QString& fieldName, const Variant& value) { return locate(QStringList{fieldName}, {value}); }

    // Editing in memory.
    void append(); // Insert state with a new empty row after the last
    void edit();   // Edit state on the current row
    void post();
    void cancel();
    void deleteRecord();

protected:
    void doOpen() override;
    void doClose() override;

private:
    void loadFromProvider();
    // Per-group fetching: makes the rows those of the master's current group; returns whether
    // the rows changed.
    bool fetchMasterGroup();
    void followMasterGroup(); // fetchMasterGroup() for a live data set: the view follows a failure
    void dropRows();
    // The visible rows; resort false keeps the index order of the last build (only the master
    // moved).
    void rebuildView(int keepRow = -1, bool resort = true);
    void onMasterEvent(DataSetEvent e);
    void detachMaster();
    std::vector<int> indexFieldPositions() const;
    void setCursor(int pos);
    const std::vector<Variant>& currentRow() const;

    Provider* m_provider = nullptr;
    std::optional<DataPacket> m_packet; // set by setData() for the next open only
    std::vector<FieldDef> m_fieldDefs;
    QString m_indexFieldNames;
    DataSource* m_masterSource = nullptr;
    DataSet* m_masterDataSet = nullptr;
    int m_masterToken = 0;
    QStringList m_masterFields;

    std::vector<std::vector<Variant>> m_rows; // every row; index = bookmark
    std::vector<bool> m_deleted;
    std::vector<int> m_sorted; // all live rows in index order
    bool m_sortedValid = false;
    std::vector<int> m_view; // rows visible now (master range of m_sorted)
    int m_cursor = -1;       // position in m_view

    std::vector<Variant> m_editBuffer;
    int m_editRow = -1; // row being edited; -1 for an appended row

    std::function<QString()> m_groupKey;
    std::function<void()> m_prepareGroup;
    std::optional<QString> m_loadedGroup; // the group whose rows are held
};

} // namespace db
