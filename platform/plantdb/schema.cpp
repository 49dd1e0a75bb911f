// The plant database's schema: the plant tables read from the site's Oracle DDL, creating them
// in a file, the role password's salted hash, and the per-session tables (the IN-list).
#include "schema.h"

#include "platform/db/sqlite/sqlite_driver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace plantdb {

namespace {

// Besides the plant tables: Oracle's one-row table, and the role passwords (salted SHA-256),
// read by the session's SET ROLE only.
const char* const kEmbeddedOnly[] = {
    "CREATE TABLE DUAL (DUMMY VARCHAR2(1))",
    "INSERT INTO DUAL (DUMMY) VALUES ('X')",
    R"(CREATE TABLE PLANTDB_ROLE (
        ROLE_NAME        VARCHAR2(30)  NOT NULL PRIMARY KEY,
        SALT             BLOB          NOT NULL,
        PASSWORD_HASH    BLOB          NOT NULL))",
};

} // namespace

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        // a file that is no database, locked or damaged is named as the driver names it
        const char* file = sqlite3_db_filename(db, "main");
        throw std::runtime_error(db::sqlite::errorMessage(rc, QString::fromUtf8(file ? file : ""), msg).toStdString());
    }
}

QString sqliteNames(QString oracleText)
{
    static const QRegularExpression qualified(QStringLiteral("\\b(TAVRO(?:_[A-Z]+)?)\\.([A-Z_]+)\\b"));
    return oracleText.replace(qualified, QStringLiteral("\\1__\\2"));
}

QStringList plantTableStatements()
{
    QFile f(QStringLiteral(":/plantdb/oracle/02_tables.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::logic_error("the plant tables' DDL is not built in");
    QStringList lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    }
    // The DDL's statements in file order (every referenced table first) and its types as
    // written; the grants are the server's business.
    QStringList out;
    for (const QString& statement : lines.join(u'\n').split(u';')) {
        const QString s = statement.trimmed();
        if (s.startsWith(QLatin1String("CREATE ")))
            out << sqliteNames(s);
    }
    return out;
}

QStringList schemaStatements()
{
    QStringList out = plantTableStatements();
    for (const char* s : kEmbeddedOnly)
        out << QString::fromUtf8(s);
    return out;
}

void createSchema(sqlite3* db)
{
    exec(db, "SAVEPOINT plantdb_schema");
    try {
        for (const QString& s : schemaStatements())
            exec(db, s.toUtf8().constData());
        exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        exec(db, "RELEASE plantdb_schema");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO plantdb_schema; RELEASE plantdb_schema", nullptr, nullptr, nullptr);
        throw;
    }
}

void setRolePassword(sqlite3* db, const QString& role, const QString& password, const QByteArray& salt)
{
    const QByteArray hash = QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO PLANTDB_ROLE (ROLE_NAME, SALT, PASSWORD_HASH) VALUES (?1, ?2, ?3)",
                           -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    const QByteArray name = role.toUpper().toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 3, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void createSessionTables(sqlite3* db)
{
    exec(db, R"(CREATE TEMP TABLE IF NOT EXISTS TAVRO__CLAUSULA_IN (
        CHAVE            NUMBER(9)     NOT NULL,
        NUMERO           NUMBER,
        CARACTER         VARCHAR2(4000),
        DATA             DATE))");
    exec(db, "CREATE INDEX IF NOT EXISTS temp.TAVRO__CLAUSULA_IN_NUM ON TAVRO__CLAUSULA_IN (CHAVE, NUMERO)");
    exec(db, "CREATE INDEX IF NOT EXISTS temp.TAVRO__CLAUSULA_IN_CAR ON TAVRO__CLAUSULA_IN (CHAVE, CARACTER)");
}

} // namespace plantdb
