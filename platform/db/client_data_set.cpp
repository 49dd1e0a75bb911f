// ClientDataSet: loading every row from a provider (or a master group's rows at a time) or
// building an in-memory table, the view of the rows in index order (and within a master's
// range), navigation, locating, and editing and posting rows in memory.
#include "client_data_set.h"

#include "db_error.h"

#include <algorithm>
#include <stdexcept>

namespace db {

namespace {

// Splits on ';', trims each part and drops the blank ones: " A ; ;B" gives "A" and "B", since the
// " " part survives the split but is empty once trimmed.
QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Runs the provider's data set and reads every row; the source's statement is released after.
std::vector<std::vector<Variant>> fetchRows(const QString& owner, Provider& provider, std::vector<FieldDef>& defs)
{
    // Reads the whole result of the provider's data set into row vectors, writing the field
    // definitions to defs, and always leaves the source closed.
    DataSet* source = provider.dataSet();
    if (!source)
        throw DatabaseError(QStringLiteral("%1: provider has no data set").arg(owner), DatabaseError::Kind::Usage);
    // Closing before opening makes the read start at the first row even when the source was
    // already open and positioned elsewhere.
    source->close();
    source->open();
    std::vector<std::vector<Variant>> rows;
    // If reading fails partway, the source is closed before the exception goes on, so it is not
    // left open.
    try {
        defs = source->fieldDefsOfFields();
        const int n = source->fieldCount();
        while (!source->eof()) {
            // Each row holds the n values in field order, which is the layout m_rows and the index
            // positions rely on.
            std::vector<Variant> row(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row[size_t(i)] = source->currentValue(i);
            rows.push_back(std::move(row));
            source->next();
        }
    } catch (...) {
        source->close();
        throw;
    }
    source->close();
    return rows;
}

} // namespace

ClientDataSet::ClientDataSet(const QString& name) : DataSet(name) { }

// Detaching removes this object's callback from the master's listeners, so the master never calls
// into a destroyed detail.
ClientDataSet::~ClientDataSet() { detachMaster(); }

void ClientDataSet::addFieldDef(const QString& name, FieldType type, int size)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    m_fieldDefs.push_back(d);
}

// Builds the empty in-memory table directly from m_fieldDefs, without open() and doOpen(), and
// throws a usage error when no definitions were added.
void ClientDataSet::createDataSet()
{
    close();
    if (m_fieldDefs.empty())
        throw DatabaseError(QStringLiteral("%1: no field definitions").arg(name()), DatabaseError::Kind::Usage);
    setFields(m_fieldDefs);
    m_rows.clear();
    m_deleted.clear();
    setState(DataSetState::Browse);
    rebuildView();
    notify(DataSetEvent::Opened);
}

// Does nothing on a closed data set; cancel() comes first so that an edit in progress cannot point
// at a row that is about to be cleared.
void ClientDataSet::emptyDataSet()
{
    if (!active())
        return;
    cancel();
    m_rows.clear();
    m_deleted.clear();
    rebuildView();
    notify(DataSetEvent::Changed);
}

ClientDataSet::DataPacket ClientDataSet::data() const
{
    DataPacket p;
    if (!active())
        return p;
    p.fields = fieldDefsOfFields();
    // Rows are copied in order of arrival; a row with no m_deleted entry counts as live.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (i >= m_deleted.size() || !m_deleted[i])
            p.rows.push_back(m_rows[i]);
    }
    return p;
}

// doOpen() consumes m_packet; if open fails, the packet is dropped so that a later open does not
// reuse it.
void ClientDataSet::setData(DataPacket packet)
{
    close();
    m_packet = std::move(packet);
    try {
        open();
    } catch (...) {
        m_packet.reset();
        throw;
    }
}

// The sources are tried in a fixed order: a packet from setData(), then a per-group fetch
// (provider, group functions and master all set), then a full provider load, then the field
// definitions. With none of these it throws.
void ClientDataSet::doOpen()
{
    if (m_packet) {
        DataPacket p = std::move(*m_packet);
        m_packet.reset();
        setFields(p.fields);
        m_rows = std::move(p.rows);
        // m_deleted always has one flag per row, and bookmarks are indexes into m_rows.
        m_deleted.assign(m_rows.size(), false);
    } else if (m_provider && fetchesPerMaster() && m_masterDataSet) {
        fetchMasterGroup();
    } else if (m_provider) {
        loadFromProvider();
    } else if (!m_fieldDefs.empty()) {
        setFields(m_fieldDefs);
        m_rows.clear();
        m_deleted.clear();
    } else {
        throw DatabaseError(QStringLiteral("%1: missing data provider or data packet").arg(name()),
                            DatabaseError::Kind::Usage);
    }
    setState(DataSetState::Browse);
    rebuildView();
}

void ClientDataSet::loadFromProvider()
{
    // The source's statement is released: the client data set holds every row.
    std::vector<FieldDef> defs;
    std::vector<std::vector<Variant>> rows = fetchRows(name(), *m_provider, defs);
    setFields(defs);
    m_rows = std::move(rows);
    m_deleted.assign(m_rows.size(), false);
}

void ClientDataSet::setFetchPerMaster(std::function<QString()> groupKey, std::function<void()> prepare)
{
    // Both functions are needed. If either is empty, both are cleared, so fetchesPerMaster() turns
    // false and the data set goes back to fetching every row.
    if (!groupKey || !prepare) {
        groupKey = nullptr;
        prepare = nullptr;
    }
    m_groupKey = std::move(groupKey);
    m_prepareGroup = std::move(prepare);
    // Forgetting the loaded group makes the next fetch run again even if the key is unchanged.
    m_loadedGroup.reset();
}

// Unlike doClose() this keeps the fields, because consumers hold them across group fetches.
// Clearing m_sortedValid forces the next rebuildView() to sort.
void ClientDataSet::dropRows()
{
    m_rows = {};
    m_deleted = {};
    m_sorted = {};
    m_sortedValid = false;
    m_view.clear();
    m_cursor = -1;
    m_loadedGroup.reset();
}

bool ClientDataSet::fetchMasterGroup()
{
    // An unposted edit belongs to the old group's rows, so it is dropped first.
    cancel();
    if (!m_masterDataSet || !m_masterDataSet->active() || m_masterDataSet->isEmpty()) {
        // Returns true only when something was actually dropped: an empty data set with a closed
        // master reports no change.
        const bool had = m_loadedGroup.has_value() || !m_rows.empty();
        dropRows();
        return had;
    }
    const QString key = m_groupKey();
    // A move within the loaded group keeps the rows and reports no change.
    if (m_loadedGroup && *m_loadedGroup == key)
        return false;
    // The previous group goes first: a failed fetch leaves no rows and no group, so the next
    // move of the master fetches again.
    dropRows();
    m_prepareGroup();
    std::vector<FieldDef> defs;
    std::vector<std::vector<Variant>> rows = fetchRows(name(), *m_provider, defs);
    // The first fetch creates the fields from the group's definitions. Later fetches must bring
    // the same names, compared without regard to case, in the same order and number.
    if (fieldCount() == 0) {
        setFields(defs);
    } else {
        // Consumers hold the fields: they stay, and a group's values take their types.
        bool same = defs.size() == size_t(fieldCount());
        for (size_t i = 0; same && i < defs.size(); ++i)
            same = defs[i].name.compare(field(int(i)).name(), Qt::CaseInsensitive) == 0;
        if (!same)
            throw DatabaseError(
                QStringLiteral("%1: the fields of group '%2' differ from the data set's").arg(name(), key),
                DatabaseError::Kind::Usage);
        // When a group reports a column type that differs from the field already held (for example
        // text for a field first created as an integer), each non-null value is converted to the
        // field's type. A value that cannot be converted becomes a usage error naming the field
        // and the value.
        for (size_t i = 0; i < defs.size(); ++i) {
            const FieldType t = field(int(i)).type();
            if (defs[i].type == t)
                continue;
            for (auto& row : rows) {
                Variant& v = row[i];
                if (!v.isNull() && v.type() != varTypeForField(t)) {
                    try {
                        v = coerceToField(v, t);
                    } catch (const std::invalid_argument&) {
                        throw DatabaseError(QStringLiteral("%1: field '%2': '%3' is not a valid %4")
                                                .arg(name(), defs[i].name, v.toText(), QLatin1String(fieldTypeName(t))),
                                            DatabaseError::Kind::Usage);
                    }
                }
            }
        }
    }
    // The rows and the key are stored only after every check has passed. On a throw, dropRows()
    // has already left no rows and no loaded group.
    m_rows = std::move(rows);
    m_deleted.assign(m_rows.size(), false);
    m_loadedGroup = key;
    return true;
}

// Resets everything, including the fields and the loaded group, so the next open starts from
// nothing.
void ClientDataSet::doClose()
{
    m_editRow = -1;
    m_editBuffer.clear();
    m_rows.clear();
    m_deleted.clear();
    m_sorted.clear();
    m_sortedValid = false;
    m_view.clear();
    m_cursor = -1;
    m_loadedGroup.reset();
    clearFields();
}

// Uses the index names, or the master fields when the index is empty and a master is set. A name
// with no matching field throws a usage error.
std::vector<int> ClientDataSet::indexFieldPositions() const
{
    std::vector<int> pos;
    QStringList names = splitNames(m_indexFieldNames);
    if (names.isEmpty() && m_masterDataSet)
        names = m_masterFields;
    for (const QString& n : names) {
        const int i = fieldIndex(n);
        if (i < 0)
            throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(name(), n), DatabaseError::Kind::Usage);
        pos.push_back(i);
    }
    return pos;
}

void ClientDataSet::rebuildView(int keepRow, bool resort)
{
    // All live rows in index order (stable: rows of equal key keep their order of arrival).
    // Kept while the rows and the index stay as they are: a move of the master only looks up
    // its range.
    if (fieldCount() == 0) {
        // A detail fetched per master group before its first fetch: no fields, no rows.
        m_sorted.clear();
        m_view.clear();
        m_cursor = -1;
        setEofBof(true, true);
        return;
    }
    const std::vector<int> keys = indexFieldPositions();
    // Sorting is skipped only when the caller passed resort false and the cache is still valid;
    // dropRows() and doClose() invalidate it.
    const bool sort = resort || !m_sortedValid;
    if (sort) {
        m_sorted.clear();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (i >= m_deleted.size() || !m_deleted[i])
                m_sorted.push_back(int(i));
        }
    }
    if (sort && !keys.empty()) {
        // Compares the key fields in order and the first difference decides. Equal keys return
        // false, so stable_sort keeps their order of arrival.
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](int a, int b) {
            for (int k : keys) {
                const int c = Variant::compare(m_rows[size_t(a)][size_t(k)], m_rows[size_t(b)][size_t(k)]);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    m_sortedValid = true;

    if (!m_masterDataSet) {
        m_view = m_sorted;
    } else if (!m_masterDataSet->active() || m_masterDataSet->isEmpty()) {
        m_view.clear();
    } else {
        // The rows whose first index fields equal the master's fields: one contiguous range.
        std::vector<Variant> masterValues;
        for (const QString& mf : m_masterFields)
            masterValues.push_back(m_masterDataSet->fieldByName(mf).value());
        const size_t k = std::min(masterValues.size(), keys.size());
        auto cmpRowToKey = [&](int row) {
            for (size_t j = 0; j < k; ++j) {
                const int c = Variant::compare(m_rows[size_t(row)][size_t(keys[j])], masterValues[j]);
                if (c != 0)
                    return c;
            }
            return 0;
        };
        // Binary search works because m_sorted is ordered by these same leading keys. For sorted
        // keys 1,1,2,2,2,3 and a master value of 2, lo is 2 and hi is 5, which gives three rows.
        auto lo = std::partition_point(m_sorted.begin(), m_sorted.end(), [&](int r) { return cmpRowToKey(r) < 0; });
        auto hi = std::partition_point(lo, m_sorted.end(), [&](int r) { return cmpRowToKey(r) <= 0; });
        // A null master key matches nothing, as a null never equals a value.
        const bool nullKey =
            std::any_of(masterValues.begin(), masterValues.end(), [](const Variant& v) { return v.isEmptyOrNull(); });
        // Starting at hi gives an empty range whenever any master value is empty or null.
        m_view.assign(nullKey ? hi : lo, hi);
    }

    int pos = -1;
    // keepRow is a bookmark. If it is still visible the cursor returns to it; otherwise the cursor
    // goes to the first row, or -1 when the view is empty.
    if (keepRow >= 0) {
        auto it = std::find(m_view.begin(), m_view.end(), keepRow);
        if (it != m_view.end())
            pos = int(it - m_view.begin());
    }
    if (pos < 0)
        pos = m_view.empty() ? -1 : 0;
    m_cursor = pos;
    // Bof is set at position 0; eof only when there is no row at all.
    setEofBof(m_view.empty(), true);
    if (pos > 0)
        setEofBof(false, false);
}

void ClientDataSet::setIndexFieldNames(const QString& names)
{
    m_indexFieldNames = names;
    if (active()) {
        // Keeps the current row through the re-sort by passing its bookmark.
        rebuildView(bookmark());
        notify(DataSetEvent::Changed);
    }
}

void ClientDataSet::setMasterSource(DataSource* src)
{
    // The old master's listener goes first; the stored token is what later allows it to be
    // removed.
    detachMaster();
    m_masterSource = src;
    m_masterDataSet = src ? src->dataSet() : nullptr;
    if (m_masterDataSet) {
        m_masterToken = m_masterDataSet->addListener([this](DataSet&, DataSetEvent e) { onMasterEvent(e); });
    }
    if (active()) {
        if (fetchesPerMaster() && m_provider) {
            // Group keys of different masters can be equal strings, so the held group is forgotten
            // and fetched again.
            m_loadedGroup.reset(); // another master: its groups are others
            followMasterGroup();
        }
        rebuildView();
        notify(DataSetEvent::Changed);
    }
}

void ClientDataSet::setMasterFields(const QString& names)
{
    m_masterFields = splitNames(names);
    if (active()) {
        rebuildView();
        notify(DataSetEvent::Changed);
    }
}

void ClientDataSet::detachMaster()
{
    if (m_masterDataSet && m_masterToken)
        m_masterDataSet->removeListener(m_masterToken);
    m_masterDataSet = nullptr;
    m_masterToken = 0;
}

void ClientDataSet::onMasterEvent(DataSetEvent e)
{
    // The master is going away, so its pointers are dropped without calling removeListener.
    if (e == DataSetEvent::Destroyed) {
        m_masterDataSet = nullptr;
        m_masterToken = 0;
        m_masterSource = nullptr;
        return;
    }
    // Without master fields the detail does not follow the master.
    if (!active() || m_masterFields.isEmpty())
        return;
    cancel();
    // A fetch of another group runs dropRows(), which invalidates the sort, so rebuildView() sorts
    // even with resort false. The cursor goes to the range's first row.
    if (fetchesPerMaster() && m_provider)
        followMasterGroup();
    // Rows fetched for another group are sorted again; otherwise only the range moves.
    rebuildView(-1, false);
    notify(DataSetEvent::Scrolled);
}

void ClientDataSet::followMasterGroup()
{
    // On a failed fetch the rows are already gone: consumers see the empty view before the
    // exception reaches the caller.
    try {
        fetchMasterGroup();
    } catch (...) {
        rebuildView(); // no rows: empty view, at the end
        notify(DataSetEvent::Changed);
        throw;
    }
}

void ClientDataSet::setCursor(int pos)
{
    // Any move discards an unposted edit and notifies Scrolled.
    cancel();
    m_cursor = pos;
    notify(DataSetEvent::Scrolled);
}

void ClientDataSet::first()
{
    if (!active())
        return;
    setEofBof(m_view.empty(), true);
    setCursor(m_view.empty() ? -1 : 0);
}

void ClientDataSet::last()
{
    if (!active())
        return;
    setEofBof(true, m_view.empty());
    setCursor(m_view.empty() ? -1 : int(m_view.size()) - 1);
}

void ClientDataSet::next()
{
    if (!active() || m_view.empty())
        return;
    // At the last row only eof is set; the cursor stays and no Scrolled is sent.
    if (m_cursor + 1 >= int(m_view.size())) {
        setEofBof(true, false);
        return;
    }
    setEofBof(false, false);
    setCursor(m_cursor + 1);
}

void ClientDataSet::prior()
{
    if (!active() || m_view.empty())
        return;
    // Mirrors next(): at the first row only bof is set.
    if (m_cursor <= 0) {
        setEofBof(false, true);
        return;
    }
    setEofBof(false, false);
    setCursor(m_cursor - 1);
}

void ClientDataSet::moveTo(int recNo)
{
    if (!active() || m_view.empty())
        return;
    // recNo is 1-based and clamped: with 4 rows, recNo 0 goes to position 0 and recNo 10 to
    // position 3.
    const int pos = qBound(0, recNo - 1, int(m_view.size()) - 1);
    setEofBof(false, false);
    setCursor(pos);
}

const std::vector<Variant>& ClientDataSet::currentRow() const
{
    // While editing or inserting, reads show the unposted buffer.
    if (state() == DataSetState::Insert || state() == DataSetState::Edit)
        return m_editBuffer;
    return m_rows[size_t(m_view[size_t(m_cursor)])];
}

Variant ClientDataSet::currentValue(int fieldIndex) const
{
    if (!active() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return Variant::null();
    // Null in Browse when there is no current row, for example in an empty view.
    if (state() == DataSetState::Browse && (m_cursor < 0 || size_t(m_cursor) >= m_view.size()))
        return Variant::null();
    return currentRow()[size_t(fieldIndex)];
}

Variant ClientDataSet::valueAt(int recNo, int fieldIndex) const
{
    // Reads m_rows directly, bypassing the edit buffer.
    if (!active() || fieldIndex < 0 || fieldIndex >= fieldCount() || recNo < 1 || size_t(recNo) > m_view.size())
        return Variant::null();
    return m_rows[size_t(m_view[size_t(recNo - 1)])][size_t(fieldIndex)];
}

void ClientDataSet::setCurrentValue(int fieldIndex, const Variant& v)
{
    if (state() != DataSetState::Edit && state() != DataSetState::Insert)
        throw DatabaseError(QStringLiteral("%1: data set not in edit or insert mode").arg(name()),
                            DatabaseError::Kind::Usage);
    // at() throws std::out_of_range for a field index outside the buffer.
    m_editBuffer.at(size_t(fieldIndex)) = v;
}

Bookmark ClientDataSet::bookmark() const
{
    if (!active() || m_cursor < 0 || size_t(m_cursor) >= m_view.size())
        return -1;
    return m_view[size_t(m_cursor)];
}

void ClientDataSet::gotoBookmark(Bookmark b)
{
    // Linear search: a row outside the current master range is not found and throws.
    auto it = std::find(m_view.begin(), m_view.end(), b);
    if (it == m_view.end())
        throw DatabaseError(QStringLiteral("%1: record not found").arg(name()), DatabaseError::Kind::Usage);
    setEofBof(false, false);
    setCursor(int(it - m_view.begin()));
}

bool ClientDataSet::locate(const QStringList& fieldNames, const std::vector<Variant>& values)
{
    // A row count mismatch between names and values, or a closed data set, returns false without
    // moving.
    if (!active() || size_t(fieldNames.size()) != values.size())
        return false;
    std::vector<int> idx;
    std::vector<Variant> wanted;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        Field& f = fieldByName(fieldNames[i]);
        idx.push_back(f.index());
        try {
            // Values are converted to each field's type before comparing.
            wanted.push_back(coerceToField(values[size_t(i)], f.type()));
        } catch (const std::invalid_argument&) {
            return false; // a value the field cannot hold matches no row
        }
    }
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        const auto& row = m_rows[size_t(m_view[pos])];
        bool match = true;
        for (size_t j = 0; j < idx.size() && match; ++j) {
            const Variant& have = row[size_t(idx[j])];
            // Empty and null match each other and never match a value.
            if (have.isEmptyOrNull() || wanted[j].isEmptyOrNull())
                match = have.isEmptyOrNull() && wanted[j].isEmptyOrNull();
            else
                match = Variant::compare(have, wanted[j]) == 0;
        }
        if (match) {
            setEofBof(false, false);
            setCursor(int(pos));
            return true;
        }
    }
    return false;
}

void ClientDataSet::append()
{
    if (!active())
        throw DatabaseError(QStringLiteral("%1: data set not open").arg(name()), DatabaseError::Kind::Usage);
    cancel();
    // The new row exists only in the buffer; it joins m_rows at post(). m_editRow -1 marks an
    // insert.
    m_editBuffer.assign(size_t(fieldCount()), Variant::null());
    m_editRow = -1;
    setState(DataSetState::Insert);
}

void ClientDataSet::edit()
{
    // Calling edit() while already editing or inserting keeps the buffer as it is.
    if (state() == DataSetState::Edit || state() == DataSetState::Insert)
        return;
    if (bookmark() < 0)
        throw DatabaseError(QStringLiteral("%1: no current record").arg(name()), DatabaseError::Kind::Usage);
    m_editRow = bookmark();
    m_editBuffer = m_rows[size_t(m_editRow)];
    setState(DataSetState::Edit);
}

void ClientDataSet::post()
{
    int row = -1;
    if (state() == DataSetState::Insert) {
        // An appended row gets the next bookmark, m_rows.size() - 1.
        m_rows.push_back(std::move(m_editBuffer));
        m_deleted.push_back(false);
        row = int(m_rows.size()) - 1;
    } else if (state() == DataSetState::Edit) {
        row = m_editRow;
        m_rows[size_t(row)] = std::move(m_editBuffer);
    } else {
        return;
    }
    m_editBuffer.clear();
    m_editRow = -1;
    setState(DataSetState::Browse);
    // The view is re-sorted with the posted row kept current. If the row falls outside the master
    // range, the cursor goes to the first row instead.
    rebuildView(row);
    if (m_cursor >= 0)
        setEofBof(false, false);
    notify(DataSetEvent::Changed);
}

void ClientDataSet::cancel()
{
    if (state() == DataSetState::Edit || state() == DataSetState::Insert) {
        m_editBuffer.clear();
        m_editRow = -1;
        setState(DataSetState::Browse);
    }
}

void ClientDataSet::deleteRecord()
{
    cancel();
    const Bookmark b = bookmark();
    if (b < 0)
        throw DatabaseError(QStringLiteral("%1: no current record").arg(name()), DatabaseError::Kind::Usage);
    const int pos = m_cursor;
    // The row is only flagged, so the bookmarks of the other rows stay valid.
    m_deleted[size_t(b)] = true;
    rebuildView();
    if (!m_view.empty()) {
        // The cursor keeps its position, clamped to the new last row: deleting row 2 of 3 leaves
        // the cursor at 1.
        m_cursor = std::min(pos, int(m_view.size()) - 1);
        setEofBof(false, false);
    }
    notify(DataSetEvent::Changed);
}

} // namespace db
