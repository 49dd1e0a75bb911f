#pragma once
// State the dialect keeps per SQLite connection: the Oracle session and the translator's
// catalog and translation cache. It lives as long as the connection: a marker function carries
// it and its destructor runs when the connection closes.

#include "platform/db/oracle_dialect/oracle_session.h"
#include "platform/db/sqlite/sqlite_driver.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace db::oracle_dialect {

struct CatalogColumn {
    QString name;     // upper case
    QString sqlName;  // as SQLite has it
    QString declType; // declared type text
};

struct ConnectionState {
    std::unique_ptr<OracleSession> session;
    // Catalog and translations, valid for one pair of schema versions (main, temp).
    qint64 schemaVersion = -1;
    qint64 tempSchemaVersion = -1;
    // Data versions of main and temp when the schema versions were last read: while neither
    // changed (no commit to that database since), neither did its schema.
    bool dataVersionsKnown = false;
    unsigned mainDataVersion = 0;
    unsigned tempDataVersion = 0;
    QHash<QString, std::optional<std::vector<CatalogColumn>>> tables; // upper-case SQLite name
    QHash<QString, db::sqlite::Translation> translations;
    // TO_CHAR(number, format)'s last answers: a statement over the halves of a chamber opening
    // formats the opening's value on every row, the legend the same limits for every opening.
    struct NumberText {
        bool valid = false;
        int type = 0;             // SQLite's type of the number
        qint64 bits = 0;          // the integer, or the double's bits
        QByteArray format;        // as given (UTF-8)
        char16_t decimalChar = 0; // the session's characters it was written with
        char16_t groupChar = 0;
        QByteArray text; // UTF-8; empty for NULL
    };
    std::array<NumberText, 16> numberTexts;
    size_t nextNumberText = 0; // the one replaced next
};

// The state of a connection, created on first use.
ConnectionState& connectionState(sqlite3* db);
// The state when it exists; null otherwise.
ConnectionState* findConnectionState(sqlite3* db);

} // namespace db::oracle_dialect
