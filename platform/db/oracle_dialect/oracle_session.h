#pragma once
// Oracle session state kept per embedded SQLite connection: the account (USER) and the
// national-language settings that TO_CHAR, number and date conversions follow. The server
// packages of the plant database change it (SET_NLS_PARAMETERS); the built-ins read it.

#include <QChar>
#include <QString>

struct sqlite3;

namespace db::oracle_dialect {

struct OracleSession {
    QString user;                                     // USER
    QString dateFormat = QStringLiteral("DD-MON-RR"); // NLS_DATE_FORMAT (Oracle's default)
    QChar decimalChar = u'.';                         // NLS_NUMERIC_CHARACTERS, first
    QChar groupChar = u',';                           // NLS_NUMERIC_CHARACTERS, second
};

// Creates the session of a connection (replacing any) and returns it. The state lives until the
// connection closes.
OracleSession& attachSession(sqlite3* db, const QString& user);

// The session of a connection; null when none was attached.
OracleSession* sessionOf(sqlite3* db);

} // namespace db::oracle_dialect
