// The embedded plant database's driver: the SQLite driver with the Oracle dialect, the plant's
// session and routines on every connection, and refused statements reported as the server's
// errors.
#include "embedded_driver.h"

#include "session.h"

#include "platform/db/db_error.h"
#include "platform/db/oracle_dialect/oracle_dialect.h"
#include "platform/db/oracle_dialect/translator.h"

#include <sqlite3.h>

#include <mutex>

namespace plantdb {

namespace {

// Runs the dialect's translator, then reports a statement the session's privileges refuse with
// the server's error rather than SQLite's "not authorized": the statement is compiled once
// here when the session may be refused (role not enabled, or a change of data), so the
// authorizer speaks before the driver prepares it.
class PlantTranslator final : public db::sqlite::StatementTranslator {
public:
    explicit PlantTranslator(std::shared_ptr<db::sqlite::StatementTranslator> inner) : m_inner(std::move(inner)) { }

    db::sqlite::Translation translate(sqlite3* db, const QString& sql) override
    {
        db::sqlite::Translation t = m_inner->translate(db, sql);
        const SessionState* s = sessionStateOf(db);
        const bool mayBeRefused =
            s && !s->owner && (!s->roleEnabled || !t.sql.trimmed().startsWith(u"SELECT", Qt::CaseInsensitive));
        if (mayBeRefused) {
            const QByteArray utf8 = t.sql.toUtf8();
            sqlite3_stmt* stmt = nullptr;
            const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
            sqlite3_finalize(stmt);
            if (rc == SQLITE_AUTH)
                throw db::DatabaseError(insufficientPrivilegesMessage(), db::DatabaseError::Kind::Statement, 1031);
        }
        return t;
    }

private:
    std::shared_ptr<db::sqlite::StatementTranslator> m_inner;
};

} // namespace

std::shared_ptr<db::sqlite::SqliteDriver> makeEmbeddedDriver()
{
    registerRoutines();
    auto driver = std::make_shared<db::sqlite::SqliteDriver>(QStringLiteral("SQLite"));
    auto dialect = db::oracle_dialect::registerOracleDialect(*driver);
    driver->addConnectionHook([](sqlite3* db, const db::sqlite::SessionInfo& info) { installSession(db, info.user); });
    driver->setTranslator(std::make_shared<PlantTranslator>(dialect));
    return driver;
}

std::shared_ptr<db::sqlite::SqliteDriver> embeddedDriver()
{
    static std::once_flag once;
    static std::shared_ptr<db::sqlite::SqliteDriver> driver;
    std::call_once(once, [] {
        driver = makeEmbeddedDriver();
        db::DriverRegistry::add(driver);
    });
    return driver;
}

} // namespace plantdb
