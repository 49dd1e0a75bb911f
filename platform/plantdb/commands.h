#pragma once
// The command-line tools of the embedded plant database, for the r10 program:
//
//   r10 demo-db FILE [--heads N] [--date dd/mm/yyyy] [--seed S] [--force]
//       builds a demo plant database (refuses to replace an existing FILE without --force)
//   r10 sql --db FILE [--company N] [--user NAME] [--param NAME=VALUE]... [--csv] [--explain] [STATEMENT]
//       runs Oracle SQL on a plant database with the session set up (role, language settings,
//       company) and prints the rows as an aligned table or as CSV; with --explain the SQLite
//       text of each statement is printed first. Without STATEMENT, statements are read from
//       standard input: each ends with ";" at the end of a line, or with a line holding only
//       "/" (as in SQL*Plus; BEGIN ... END; blocks end only with "/" or at the end of input).
//       Without --db, `server` (when given) opens the configured database instead (a plant's
//       Oracle): the statements run there as sent, and --user and --explain do not apply.
//
// Exit codes: 0 done, 1 failed (the error is printed), 2 bad arguments.

#include "platform/db/driver.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

namespace plantdb {

// Opens the configured database's session for the company given, set up (role, language
// settings, company); returns null when no database other than the embedded one is configured.
// The session stays owned by the caller.
using ServerSession = std::function<db::DriverSession*(double company)>;

int demoDbCommand(const QStringList& args, QTextStream& out, QTextStream& err);

int sqlCommand(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err,
               const ServerSession& server = {});
// Reads statements from the process's standard input.
int sqlCommand(const QStringList& args, QTextStream& out, QTextStream& err, const ServerSession& server = {});

// Splits a script into statements by the rules above.
QStringList splitStatements(const QString& script);

} // namespace plantdb
