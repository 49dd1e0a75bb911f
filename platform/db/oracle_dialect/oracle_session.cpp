// Keeping an Oracle session per SQLite connection: a process-wide map from connection to state,
// and a marker function whose destructor frees the state when SQLite closes the connection.
#include "platform/db/oracle_dialect/oracle_session.h"

#include "platform/db/oracle_dialect/connection_state.h"
#include "platform/db/db_error.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

namespace db::oracle_dialect {

namespace {

std::mutex g_mutex;
std::map<sqlite3*, ConnectionState*>& states()
{
    static std::map<sqlite3*, ConnectionState*> m;
    return m;
}

struct Holder {
    sqlite3* db;
    ConnectionState* state;
};

void destroyHolder(void* p)
{
    auto* h = static_cast<Holder*>(p);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = states().find(h->db);
        if (it != states().end() && it->second == h->state)
            states().erase(it);
    }
    delete h->state;
    delete h;
}

// Never called: the function only carries the state and its destructor.
void markerFunction(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }

} // namespace

ConnectionState* findConnectionState(sqlite3* db)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = states().find(db);
    return it == states().end() ? nullptr : it->second;
}

ConnectionState& connectionState(sqlite3* db)
{
    if (ConnectionState* s = findConnectionState(db))
        return *s;
    auto* h = new Holder{db, new ConnectionState};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        states()[db] = h->state;
    }
    const int rc = sqlite3_create_function_v2(db, "ORA__CONNECTION_STATE", 0, SQLITE_UTF8, h, markerFunction, nullptr,
                                              nullptr, destroyHolder);
    if (rc != SQLITE_OK) {
        // sqlite3_create_function_v2 calls the destructor itself on failure.
        throw DatabaseError(QStringLiteral("cannot attach the Oracle session state to the connection"),
                            DatabaseError::Kind::Connection);
    }
    return *h->state;
}

OracleSession& attachSession(sqlite3* db, const QString& user)
{
    ConnectionState& st = connectionState(db);
    st.session = std::make_unique<OracleSession>();
    st.session->user = user;
    return *st.session;
}

OracleSession* sessionOf(sqlite3* db)
{
    ConnectionState* st = findConnectionState(db);
    return st ? st->session.get() : nullptr;
}

} // namespace db::oracle_dialect
