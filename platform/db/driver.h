#pragma once
// The driver interface under the data-access layer: a driver opens sessions, a session prepares
// statements, a statement binds named parameters, runs, and yields typed rows.
// Drivers throw DatabaseError with the server's message.

#include "field_type.h"
#include "variant.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace db {

class DriverStatement {
public:
    virtual ~DriverStatement() = default;

    // Binds a value to a named parameter (name without the colon, matched without regard to
    // case). A parameter that the statement does not have is ignored.
    virtual void bind(const QString& name, const Variant& value) = 0;

    // Runs the statement. Returns the number of rows affected for data changes, 0 otherwise.
    virtual long long execute() = 0;

    // Result columns; valid after execute().
    virtual const std::vector<ColumnInfo>& columns() const = 0;

    // Fetches the next row into `row` (one value per column). Returns false at the end.
    virtual bool fetch(std::vector<Variant>& row) = 0;

    // Runs a data change once per row of `rows`, each row giving the values of the parameters
    // `names` in order. Returns the rows affected in all. A driver that can send every row in
    // one round trip (array DML) overrides this; the default binds and runs row by row.
    virtual long long executeMany(const std::vector<QString>& names, const std::vector<std::vector<Variant>>& rows);
};

class DriverSession {
public:
    virtual ~DriverSession() = default;
    virtual std::unique_ptr<DriverStatement> prepare(const QString& sql) = 0;
    // The account the session runs as (the value of USER).
    virtual QString userName() const = 0;
};

// Connection parameters, as NAME -> VALUE (names upper-cased). The connection adds
// ROWS_PER_FETCH (its rows fetched per round trip) unless the list sets it.
using ConnectionParams = std::map<QString, QString>;
inline constexpr const char* kRowsPerFetchParam = "ROWS_PER_FETCH";

class Driver {
public:
    virtual ~Driver() = default;
    virtual QString name() const = 0;
    // Opens a session. `database`, `user`, `password` are the connection's; params hold the rest.
    virtual std::unique_ptr<DriverSession> open(const QString& database, const QString& user, const QString& password,
                                                const ConnectionParams& params) = 0;
};

// Drivers by name ("SQLite", "Ora"); names are matched without regard to case.
class DriverRegistry {
public:
    static void add(std::shared_ptr<Driver> driver);
    static std::shared_ptr<Driver> find(const QString& name); // null when unknown
};

} // namespace db
