#pragma once
// The SQL console of the embedded plant database, under `r10 sql`: Oracle SQL run on a plant
// database with the session set up (role, language settings, company), the rows printed as an
// aligned table or as CSV; with `explain` the SQLite text of each statement is printed first.
// Statements end with ";" at the end of a line, or with a line holding only "/" (as in
// SQL*Plus; BEGIN ... END; blocks end only with "/" or at the end of the input).

#include "platform/db/driver.h"

#include <QStringList>
#include <QTextStream>

#include <optional>
#include <utility>
#include <vector>

namespace plantdb {

inline constexpr int kDefaultSqlTimeLimitSeconds = 300;

struct SqlOptions {
    QString file; // the embedded database file (it must exist)
    QString user = QStringLiteral("R10");
    double company = 1;                              // the session's company
    std::vector<std::pair<QString, QString>> params; // :NAME and its text (a number, a date dd/mm/yyyy or text)
    bool csv = false;
    bool explain = false;
    // Seconds one statement may run on the embedded database, its rows fetched included; past
    // them it is stopped with Oracle's ORA-01013. 0: no limit.
    int timeLimitSeconds = kDefaultSqlTimeLimitSeconds;
    std::optional<QString> statements; // none: read from `in`
};

// Runs the statements on `server` (a session of the configured database, set up by its owner;
// the statements run there as sent, and `user` and `explain` do not apply) or, without it, on
// the embedded database `file`. Stops at the first error. Returns 0 done, 1 failed (printed).
int runSql(const SqlOptions& options, QTextStream& in, QTextStream& out, QTextStream& err,
           db::DriverSession* server = nullptr);

// Splits a script into statements by the rules above.
QStringList splitStatements(const QString& script);

// Whether a statement is a PL/SQL block (BEGIN or DECLARE, after any comments).
bool isPlSqlBlock(const QString& statement);

} // namespace plantdb
