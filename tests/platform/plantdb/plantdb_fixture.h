#pragma once
// Helpers shared by the plant database tests: temporary database files and small queries on a
// raw SQLite handle.

#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plantdb::test {

// A raw connection to a file, closed on destruction.
class RawDb {
public:
    explicit RawDb(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3* get() const { return m_db; }

    // The rows of a query, each value as text ("NULL" for null), fields joined by '|'.
    std::vector<std::string> rows(const std::string& sql) const
    {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << sql;
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (i)
                    row += '|';
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                row += t ? t : "NULL";
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    std::string value(const std::string& sql) const
    {
        const auto r = rows(sql);
        return r.empty() ? std::string("<no row>") : r.front();
    }
    long long number(const std::string& sql) const { return std::stoll(value(sql)); }

private:
    sqlite3* m_db = nullptr;
};

} // namespace plantdb::test
