#pragma once
// A fresh SQLite file in a temporary folder, and a connection on it through the embedded driver.

#include "platform/db/connection.h"
#include "platform/db/sqlite/sqlite_driver.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace dbtest {

class TempDatabase {
public:
    TempDatabase() : driver(std::make_shared<db::sqlite::SqliteDriver>()) { }

    QString path() const { return dir.filePath(QStringLiteral("test.db")); }

    // Runs raw SQLite text on the file (fixtures).
    void exec(const char* sql) const
    {
        sqlite3* h = nullptr;
        sqlite3_open(path().toUtf8().constData(), &h);
        char* err = nullptr;
        if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "?";
            sqlite3_free(err);
            sqlite3_close(h);
            throw std::runtime_error(msg);
        }
        sqlite3_close(h);
    }

    std::unique_ptr<db::Connection> connect() const
    {
        auto c = std::make_unique<db::Connection>(QStringLiteral("test"));
        c->setDriver(driver);
        c->setDatabase(path());
        c->setUserName(QStringLiteral("tester"));
        return c;
    }

    QTemporaryDir dir;
    std::shared_ptr<db::sqlite::SqliteDriver> driver;
};

} // namespace dbtest
