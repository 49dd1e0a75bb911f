#pragma once
// The plant database's session state on one embedded SQLite connection, and the server
// routines (packages and functions of the plant's schemas) as SQLite functions reading it.
//
// installSession() is the connection hook: it creates the session's private IN-list table,
// installs an authorizer and registers the routines. Until the session enables the role
// TAVRO_USER (SET ROLE ... IDENTIFIED BY the role password), reading plant tables or the
// IN-list table fails with "ORA-01031: insufficient privileges"; sessions other than the schema
// owner's never change plant tables or the schema.

#include <QString>

#include "rules.h"

#include <optional>

struct sqlite3;

namespace plantdb {

struct SessionState {
    QString user;                  // account, upper case (the value of USER)
    bool owner = false;            // the account owns the plant's schemas
    bool roleEnabled = false;      // TAVRO_USER enabled by SET ROLE
    std::optional<double> company; // TAVRO.PKG_TAVRO.SET_EMPRESA; empty until set
};

// Sets up the plant session on a new connection (the SQLite driver's connection hook).
// Throws std::runtime_error when a step fails.
void installSession(sqlite3* db, const QString& user);

// The session state of a connection set up by installSession(); null otherwise.
SessionState* sessionStateOf(sqlite3* db);

// Registers every server routine with the dialect's routine registry (once per process).
void registerRoutines();

// Texts of the errors the plant database raises.
QString insufficientPrivilegesMessage(); // "ORA-01031: insufficient privileges"
// An SQLite file that is no plant database (it has no role table), named as given.
QString notAPlantDatabaseMessage(const QString& file);

} // namespace plantdb
