// Wiring of the Oracle dialect into a SQLite driver: the connection hook that installs the
// built-ins and the session, and the translator set on the driver.
#include "platform/db/oracle_dialect/oracle_dialect.h"

#include "platform/db/oracle_dialect/builtins.h"
#include "platform/db/oracle_dialect/oracle_session.h"
#include "platform/db/oracle_dialect/translator.h"

namespace db::oracle_dialect {

void setUpOracleConnection(sqlite3* db, const QString& user)
{
    attachSession(db, user);
    registerBuiltins(db);
}

std::shared_ptr<OracleTranslator> registerOracleDialect(db::sqlite::SqliteDriver& driver)
{
    driver.addConnectionHook(
        [](sqlite3* db, const db::sqlite::SessionInfo& info) { setUpOracleConnection(db, info.user); });
    auto translator = std::make_shared<OracleTranslator>();
    driver.setTranslator(translator);
    return translator;
}

} // namespace db::oracle_dialect
