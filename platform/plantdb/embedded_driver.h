#pragma once
// The embedded plant database as a driver: the SQLite driver speaking Oracle SQL (the dialect's
// translator and built-ins) with the plant's session state and server routines on every
// connection. What the data module, the tools and the tests open plant databases with.

#include "platform/db/sqlite/sqlite_driver.h"

#include <memory>

namespace plantdb {

// The process-wide embedded driver, named "SQLite" and registered in db::DriverRegistry on the
// first call (later calls return the same driver).
std::shared_ptr<db::sqlite::SqliteDriver> embeddedDriver();

// A new, unregistered driver configured the same way.
std::shared_ptr<db::sqlite::SqliteDriver> makeEmbeddedDriver();

} // namespace plantdb
