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
//
// Exit codes: 0 done, 1 failed (the error is printed), 2 bad arguments.

#include <QStringList>
#include <QTextStream>

namespace plantdb {

int demoDbCommand(const QStringList& args, QTextStream& out, QTextStream& err);

int sqlCommand(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);
// Reads statements from the process's standard input.
int sqlCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// Splits a script into statements by the rules above.
QStringList splitStatements(const QString& script);

} // namespace plantdb
