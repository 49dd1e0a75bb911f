#pragma once
// Makes a SQLite driver speak Oracle SQL: every new connection gets Oracle's built-in functions
// and an Oracle session for its account, and every statement goes through the translator.

#include "platform/db/sqlite/sqlite_driver.h"

#include <memory>

namespace db::oracle_dialect {

class OracleTranslator;

// Adds the connection hook (built-ins, session with the connection's user) and sets the
// translator. Returns the translator.
std::shared_ptr<OracleTranslator> registerOracleDialect(db::sqlite::SqliteDriver& driver);

// What the hook does, for a connection opened by other means (tests, tools).
void setUpOracleConnection(sqlite3* db, const QString& user);

} // namespace db::oracle_dialect
