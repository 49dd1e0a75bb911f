#include "platform/db/oracle_dialect/oracle_dialect.h"

#include "platform/db/oracle_dialect/builtins.h"
#include "platform/db/oracle_dialect/oracle_session.h"
#include "platform/db/oracle_dialect/translator.h"

namespace db::oracle {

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

} // namespace db::oracle
