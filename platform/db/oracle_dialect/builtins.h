#pragma once
// Oracle's built-in functions as SQLite application functions, registered on a connection.
// The translator emits calls to them (ORA_TO_CHAR, ORA_SUBSTR, ORA_CONCAT, ...); like() is
// replaced so that LIKE is case-sensitive, as on Oracle.

struct sqlite3;

namespace db::oracle_dialect {

// Registers every built-in on the connection. The connection's Oracle session (attachSession)
// supplies USER and the national-language settings; without one, Oracle's defaults apply.
void registerBuiltins(sqlite3* db);

} // namespace db::oracle_dialect
