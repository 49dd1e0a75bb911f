#pragma once
// The plant database's tables in one SQLite file, declared once for the embedded database and a
// site's Oracle alike (oracle/02_tables.sql). Each Oracle schema-qualified table
// SCHEMA.TABLE is the SQLite table SCHEMA__TABLE (TAVRO_PEC.LOTE_ABATE -> TAVRO_PEC__LOTE_ABATE),
// declared with Oracle types (NUMBER(p,s), VARCHAR2(n), DATE, BLOB) so that the driver reports
// the types an Oracle server would. Dates are ISO text "YYYY-MM-DD HH:MM:SS".
//
// The IN-list table TAVRO.CLAUSULA_IN is not in the file: every session creates its own
// (createSessionTables), as an Oracle global temporary table keeps rows per session.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace plantdb {

// Version of the schema, kept in PRAGMA user_version.
inline constexpr int kSchemaVersion = 1;

// Internal table with the salted hashes of role passwords; never readable by sessions.
inline constexpr const char* kRoleTable = "PLANTDB_ROLE";

// Creates every table, key and index, DUAL with its one row, and the role table, in an empty
// database. Throws std::runtime_error with SQLite's message on failure.
void createSchema(sqlite3* db);

// The DDL createSchema runs, one statement per entry: plantTableStatements(), then DUAL and the
// role table.
QStringList schemaStatements();

// The plant tables, keys and indexes of the site's Oracle DDL (oracle/02_tables.sql) in SQLite
// form: each SCHEMA.NAME as SCHEMA__NAME, the grants left out.
QStringList plantTableStatements();

// Oracle text with the plant's schema-qualified names (TAVRO, TAVRO_PEC, ...) as the SQLite file
// names them: TAVRO_PEC.LOTE_ABATE -> TAVRO_PEC__LOTE_ABATE.
QString sqliteNames(QString oracleText);

// Stores (replaces) the password of a role as SHA-256 of salt + password.
void setRolePassword(sqlite3* db, const QString& role, const QString& password, const QByteArray& salt);

// Creates the session's private IN-list table TAVRO__CLAUSULA_IN in the connection's TEMP
// database (visible to this connection only, shadowing nothing in the file).
void createSessionTables(sqlite3* db);

// Runs one statement without results; throws std::runtime_error with SQLite's message.
void exec(sqlite3* db, const char* sql);

} // namespace plantdb
