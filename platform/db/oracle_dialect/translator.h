#pragma once
// Oracle SQL to SQLite SQL: parses the statement, resolves its names against the catalog of the
// SQLite connection (tables named by sqliteTableName, columns from their declarations) and the
// routine registry, rewrites what SQLite means differently ((+) outer joins, DECODE, SUBSTR,
// TO_CHAR, ||, division, DATE columns against text, NULL ordering, DUAL, SYSDATE, USER) and emits
// SQLite SQL with Oracle's result column names and declared types.

#include "platform/db/sqlite/sqlite_driver.h"

#include <QString>

struct sqlite3;

namespace db::oracle_dialect {

// Translates one statement for the connection `db`. Throws db::DatabaseError naming the
// construct and its position when the text is outside the supported subset or names something
// that does not exist. Not cached.
db::sqlite::Translation translateStatement(sqlite3* db, const QString& oracleSql);

// The driver's translator: translateStatement() with a cache per connection and statement text,
// dropped when the connection's schema changes.
class OracleTranslator : public db::sqlite::StatementTranslator {
public:
    db::sqlite::Translation translate(sqlite3* db, const QString& sql) override;
};

} // namespace db::oracle_dialect
