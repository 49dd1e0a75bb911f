#pragma once
// The embedded driver: SQLite files through the C API. Declared column types such as
// NUMBER(p,s), VARCHAR2(n) and DATE tell the data-access layer the source types; dates are
// stored as ISO text "YYYY-MM-DD HH:MM:SS" and delivered as day counts.
//
// Two plug points make the embedded database behave as the plant's server:
//  - connection hooks run on every new SQLite connection (functions, session state);
//  - a statement translator turns the library's SQL into SQLite SQL before it is prepared.

#include "platform/db/driver.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace db::sqlite {

// What a translator gives for one statement text.
struct Translation {
    QString sql; // SQLite text to prepare
    // Optional, per result column: the name the server gives it (empty: SQLite's name) and
    // a declared type for columns SQLite cannot type (empty: SQLite's declared type).
    std::vector<QString> columnNames;
    std::vector<QString> columnTypes;
    // Bound empty text becomes NULL (Oracle's rule).
    bool emptyTextIsNull = false;
};

class StatementTranslator {
public:
    virtual ~StatementTranslator() = default;
    // Called for every statement prepared on `db`. Throws DatabaseError for text it cannot
    // translate. May be called with the same text many times: implementations cache.
    virtual Translation translate(sqlite3* db, const QString& sql) = 0;
};

// What a connection hook learns of the session it sets up.
struct SessionInfo {
    QString database; // file path
    QString user;     // account name the session runs as
};

// Runs once on every new SQLite connection, after it opened, in the order added. Hooks attach
// session state to the handle through function user data (its destructor runs on close).
using ConnectionHook = std::function<void(sqlite3* db, const SessionInfo& info)>;

// Declared type text ("NUMBER(5,0)", "VARCHAR2(83)", "DATE", "BLOB") to column info.
ColumnInfo columnInfoFromDeclType(const QString& declType);

class SqliteDriver : public Driver {
public:
    explicit SqliteDriver(const QString& name = QStringLiteral("SQLite"));
    ~SqliteDriver() override;

    QString name() const override { return m_name; }

    // `database` is the file path (":memory:" allowed); `user` is the session's account name
    // (the value USER gives); the password is not checked by SQLite itself.
    // Parameter READONLY=1 opens read-only; CREATE=0 refuses a missing file.
    std::unique_ptr<DriverSession> open(const QString& database, const QString& user, const QString& password,
                                        const ConnectionParams& params) override;

    void addConnectionHook(ConnectionHook hook) { m_hooks.push_back(std::move(hook)); }
    void setTranslator(std::shared_ptr<StatementTranslator> t) { m_translator = std::move(t); }
    std::shared_ptr<StatementTranslator> translator() const { return m_translator; }

private:
    QString m_name;
    std::vector<ConnectionHook> m_hooks;
    std::shared_ptr<StatementTranslator> m_translator;
};

// The SQLite handle of an open driver session of this driver (for tests and hooks);
// null for sessions of other drivers.
sqlite3* sqliteHandle(DriverSession& session);

// The one place where SQLite's failures become what a user reads: a file locked by another
// program, not a database, damaged, unopenable, read-only, on a full disk or unreadable gives
// a Portuguese text naming `file` and what to do, SQLite's own text after it for the
// technician; any other failure (a statement's) keeps SQLite's text.
QString errorMessage(int rc, const QString& file, const QString& sqliteText);

// Throws DatabaseError with errorMessage() for the connection's file when rc is not
// OK/ROW/DONE.
void check(sqlite3* db, int rc, const char* what);

} // namespace db::sqlite
