// The process-wide registry of server routines, by qualified name, and the SQLite names the
// translator gives routines and schema-qualified tables.
#include "platform/db/oracle_dialect/routines.h"

#include <QHash>

#include <algorithm>
#include <mutex>

namespace db::oracle_dialect {

namespace {

// One mutex guards every read and write of the registry; find() and all() hand out copies, so no
// caller holds a reference into the map once the lock is released.
std::mutex g_mutex;
QHash<QString, Routine>& routines()
{
    static QHash<QString, Routine> r;
    return r;
}

} // namespace

void RoutineRegistry::add(const Routine& r)
{
    // The key is the upper-cased name, and find() upper-cases its argument, so "tavro.get_x" and
    // "TAVRO.GET_X" reach one entry; a second add() of either replaces it.
    Routine copy = r;
    copy.name = r.name.toUpper();
    std::lock_guard<std::mutex> lock(g_mutex);
    routines().insert(copy.name, copy);
}

std::optional<Routine> RoutineRegistry::find(const QString& qualifiedName)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = routines().constFind(qualifiedName.toUpper());
    if (it == routines().constEnd())
        return std::nullopt;
    return *it;
}

std::vector<Routine> RoutineRegistry::all()
{
    std::vector<Routine> out;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (const Routine& r : routines())
            out.push_back(r);
    }
    // Sorted after the lock is released; QHash iteration order is unspecified, so sorting by name
    // gives callers a stable order.
    std::sort(out.begin(), out.end(), [](const Routine& a, const Routine& b) { return a.name < b.name; });
    return out;
}

QString sqliteFunctionName(const QString& qualifiedName)
{
    // Only dots change: "a.b" becomes "A__B".
    return qualifiedName.toUpper().replace(u'.', QStringLiteral("__"));
}

QString sqliteTableName(const QString& schema, const QString& table)
{
    // Without a schema only the table name is upper-cased: "dual" becomes "DUAL".
    if (schema.isEmpty())
        return table.toUpper();
    return schema.toUpper() + QStringLiteral("__") + table.toUpper();
}

} // namespace db::oracle_dialect
