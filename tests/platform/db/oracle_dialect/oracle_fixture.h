#pragma once
// A real SQLite file set up as an Oracle session: built-ins, session, a few fake server routines
// registered in the routine registry, and helpers to run Oracle text through the translator.

#include "platform/db/sqlite/sqlite_driver.h"
#include "sql_logic_file.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

struct sqlite3;

namespace oracle_test {

struct Result {
    db::sqlite::Translation translation;
    QStringList rows; // values joined with "|", NULL as "NULL"
};

class OracleDb {
public:
    OracleDb();
    ~OracleDb();
    sqlite3* handle() const { return m_db; }

    // Raw SQLite text (fixture set-up).
    void exec(const QString& sqliteSql);
    // The plant fixture's tables and rows.
    void loadPlantFixture();

    // Translates (through the caching translator) and runs Oracle text.
    Result run(const QString& oracleSql, const std::vector<Bind>& binds = {});
    // The first value of the first row, as text.
    QString scalar(const QString& oracleSql, const std::vector<Bind>& binds = {});

private:
    QTemporaryDir m_dir;
    sqlite3* m_db = nullptr;
};

// Registers the fake server routines in the routine registry, and creates their SQLite
// functions on a connection.
void registerFakeRoutines();
void installFakeRoutines(sqlite3* db);

} // namespace oracle_test
