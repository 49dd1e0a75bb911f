#pragma once
// The Oracle driver on ODPI-C: sessions on a connect identifier (net service name, EZConnect
// "host:port/service" or a full descriptor) with an account and its password; named binds
// matched without regard to letter case; queries prefetched and array-fetched by the
// connection's rows per fetch; PL/SQL blocks; every statement committed on success; array
// DML for executeMany (one round trip for all rows); DATE, NUMBER, VARCHAR2 and BLOB read as
// the data-access layer expects.
//
// ODPI-C loads Oracle's client library (libclntsh.so) when the first session opens. Without
// it, opening fails with one message saying what to install and how to point to it; the
// folder may be given by the connection parameter ORACLE_CLIENT_DIR or the environment
// variable R10_ORACLE_CLIENT_DIR, else the system's library path is searched.

#include "platform/db/driver.h"

#include <memory>

namespace db::oracle_driver {

// The name the driver is registered under: the settings' driver name for Oracle.
inline constexpr const char* kDriverName = "Ora";

class OracleDriver : public Driver {
public:
    QString name() const override { return QString::fromLatin1(kDriverName); }

    // `database` is the connect identifier. Parameters: ROWS_PER_FETCH (default 300),
    // ORACLE_CLIENT_DIR. Errors are DatabaseError of kind Connection, passwords masked.
    std::unique_ptr<DriverSession> open(const QString& database, const QString& user, const QString& password,
                                        const ConnectionParams& params) override;
};

// The process-wide Oracle driver, registered in db::DriverRegistry under "Ora" on the first
// call.
std::shared_ptr<OracleDriver> registerDriver();

} // namespace db::oracle_driver
