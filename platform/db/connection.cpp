// The driver registry and Connection: parameters by name, opening through the named driver,
// running statements with the statement count, one reconnection after a lost link, fault
// injection for tests, and secrets masked in the statements it records.
#include "connection.h"

#include "db_error.h"

#include <QRegularExpression>

#include <mutex>

namespace db {

namespace {

// Cap on the masked texts record() keeps: when the 257th text arrives, the oldest is dropped, so
// recentStatements() never holds more than 256.
constexpr size_t kRecentStatements = 256;

// Shared by the parameter list and the driver registry, so "database", "Database" and "DATABASE"
// all name the same entry.
bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

enum class Property { None, Database, User, Password };

// The three reserved names map onto Connection's own properties; any other name gives None and
// belongs to the free parameter list.
Property propertyOf(const QString& name)
{
    if (sameName(name, u"DATABASE"))
        return Property::Database;
    if (sameName(name, u"USER_NAME"))
        return Property::User;
    if (sameName(name, u"PASSWORD"))
        return Property::Password;
    return Property::None;
}

} // namespace

// --- driver registry ----------------------------------------------------------------------

namespace {
// Function-local statics are built on first use, and the language makes that construction
// thread-safe; the mutex then guards every read and change of the vector.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}
std::vector<std::shared_ptr<Driver>>& registry()
{
    static std::vector<std::shared_ptr<Driver>> r;
    return r;
}
} // namespace

// The erase runs before the move, so the lambda still reads the new driver's name; a driver whose
// name matches in any case replaces the old entry, and find() never sees two drivers of one name.
void DriverRegistry::add(std::shared_ptr<Driver> driver)
{
    std::lock_guard lock(registryMutex());
    auto& r = registry();
    std::erase_if(r, [&](const auto& d) { return sameName(d->name(), driver->name()); });
    r.push_back(std::move(driver));
}

// Returns a shared copy, so a caller keeps its driver alive even if a later add() replaces it;
// null when no name matches.
std::shared_ptr<Driver> DriverRegistry::find(const QString& name)
{
    std::lock_guard lock(registryMutex());
    for (const auto& d : registry()) {
        if (sameName(d->name(), name))
            return d;
    }
    return nullptr;
}

// Fallback that binds and executes once per row, summing the counts; each row binds only the first
// min(names, row) values, so a row of three values against names {a, b} binds a and b only.
long long DriverStatement::executeMany(const std::vector<QString>& names, const std::vector<std::vector<Variant>>& rows)
{
    long long affected = 0;
    for (const auto& row : rows) {
        for (size_t i = 0; i < names.size() && i < row.size(); ++i)
            bind(names[i], row[i]);
        affected += execute();
    }
    return affected;
}

// --- connection -----------------------------------------------------------------------------

Connection::Connection(const QString& name) : m_name(name) { }

Connection::~Connection() = default;

// A null driver clears the object but keeps the last name, so resolveDriver() then looks that name
// up in the registry.
void Connection::setDriver(std::shared_ptr<Driver> driver)
{
    m_driver = std::move(driver);
    if (m_driver)
        m_driverName = m_driver->name();
}

// Reserved names read the properties; others are found by a linear, case-insensitive search, and
// an absent name gives an empty string, the same as an empty value.
QString Connection::param(const QString& name) const
{
    switch (propertyOf(name)) {
    case Property::Database:
        return m_database;
    case Property::User:
        return m_userName;
    case Property::Password:
        return m_password;
    case Property::None:
        break;
    }
    for (const auto& [k, v] : m_params) {
        if (sameName(k, name))
            return v;
    }
    return {};
}

bool Connection::hasParam(const QString& name) const { return !param(name).isEmpty(); }

void Connection::setParam(const QString& name, const QString& value)
{
    switch (propertyOf(name)) {
    case Property::Database:
        m_database = value;
        return;
    case Property::User:
        m_userName = value;
        return;
    case Property::Password:
        m_password = value;
        return;
    case Property::None:
        break;
    }
    // The first case-insensitive match is changed in place and keeps its first spelling and
    // position: setting "timeout" after "Timeout" updates the "Timeout" entry. An empty value for
    // an absent name changes nothing.
    auto it = std::find_if(m_params.begin(), m_params.end(), [&](const auto& p) { return sameName(p.first, name); });
    if (value.isEmpty()) {
        if (it != m_params.end())
            m_params.erase(it);
    } else if (it != m_params.end()) {
        it->second = value;
    } else {
        m_params.emplace_back(name, value);
    }
}

// The properties are cleared too, so a list without DATABASE leaves the database empty instead of
// keeping the old one.
void Connection::setParams(const std::vector<std::pair<QString, QString>>& params)
{
    m_params.clear();
    m_database.clear();
    m_userName.clear();
    m_password.clear();
    for (const auto& [k, v] : params)
        setParam(k, v);
}

// Properties come first, under fixed spellings and only when non-empty; passing the result to
// setParams restores the same state.
std::vector<std::pair<QString, QString>> Connection::params() const
{
    std::vector<std::pair<QString, QString>> out;
    if (!m_database.isEmpty())
        out.emplace_back(QStringLiteral("Database"), m_database);
    if (!m_userName.isEmpty())
        out.emplace_back(QStringLiteral("User_Name"), m_userName);
    if (!m_password.isEmpty())
        out.emplace_back(QStringLiteral("Password"), m_password);
    out.insert(out.end(), m_params.begin(), m_params.end());
    return out;
}

// The lookup happens on every opening, so a driver registered later is found by the next open().
std::shared_ptr<Driver> Connection::resolveDriver() const
{
    if (m_driver)
        return m_driver;
    auto d = DriverRegistry::find(m_driverName);
    if (!d)
        throw DatabaseError(QStringLiteral("O acesso a banco de dados \"%1\" não existe neste programa. Confira o "
                                           "driver nas configurações do banco: SQLite, ou Ora num programa com o "
                                           "acesso ao Oracle. (Driver \"%1\" is not available)")
                                .arg(m_driverName),
                            DatabaseError::Kind::Connection);
    return d;
}

// m_opening makes a nested open() from a handler return at once instead of starting a second
// opening.
void Connection::open()
{
    if (m_session || m_opening)
        return;
    m_opening = true;
    try {
        if (beforeConnect)
            beforeConnect(*this);
        ConnectionParams extra;
        // Names go to the driver upper-cased; try_emplace adds the fetch size only when the list
        // lacks that parameter, so an explicit one wins.
        for (const auto& [k, v] : m_params)
            extra[k.toUpper()] = v;
        extra.try_emplace(QString::fromLatin1(kRowsPerFetchParam), QString::number(m_fetchRows));
        m_session = resolveDriver()->open(m_database, m_userName, m_password, extra);
        if (afterConnect)
            afterConnect(*this);
    } catch (...) {
        m_session.reset();
        m_opening = false;
        throw;
    }
    m_opening = false;
}

void Connection::close() { m_session.reset(); }

QString Connection::sessionUser()
{
    open();
    return m_session->userName();
}

// The countdown starts from this call: failNth 2 fails the second statement sent after it.
// Replacing the injection restarts the countdown and the hit count.
void Connection::setFaultInjection(std::optional<FaultInjection> f)
{
    m_fault = std::move(f);
    m_faultCountdown = m_fault ? m_fault->failNth : 0;
    m_faultHits = 0;
}

QString Connection::maskSecrets(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("(IDENTIFIED\\s+BY\\s+)(\"[^\"]*\"|\\S+?)(?=\\s*(;|$|\\s))"),
                                       QRegularExpression::CaseInsensitiveOption);
    // the same password as the embedded database's translation passes it: ORA_SET_ROLE('R', 'pw')
    static const QRegularExpression call(
        QStringLiteral("(ORA_SET_ROLE\\s*\\(\\s*'(?:[^']|'')*'\\s*,\\s*)'(?:[^']|'')*'"),
        QRegularExpression::CaseInsensitiveOption);
    // "ALTER USER x IDENTIFIED BY secret;" becomes "ALTER USER x IDENTIFIED BY ********;"; the
    // second pattern masks the second quoted argument of ORA_SET_ROLE, doubled quotes included.
    QString out = sql;
    out.replace(re, QStringLiteral("\\1********"));
    out.replace(call, QStringLiteral("\\1'********'"));
    return out;
}

void Connection::record(const QString& sql)
{
    // Counting happens before the fault check and the driver, so injected and failing statements
    // are counted, and a statement retried after reconnection counts twice.
    ++m_statementCount;
    m_recent.push_back(maskSecrets(sql));
    if (m_recent.size() > kRecentStatements)
        m_recent.pop_front();
}

void Connection::checkFault(const QString& sql)
{
    if (!m_fault)
        return;
    bool fail = false;
    // The countdown only decrements while positive, so failNth fires once; matchText fires on
    // every match. With matchText "INSERT" and times 2, two INSERTs throw and the third passes.
    if (m_faultCountdown > 0 && --m_faultCountdown == 0)
        fail = true;
    if (!m_fault->matchText.isEmpty() && sql.contains(m_fault->matchText, Qt::CaseInsensitive))
        fail = true;
    if (!fail)
        return;
    if (m_fault->times >= 0 && m_faultHits >= m_fault->times)
        return;
    ++m_faultHits;
    throw DatabaseError(m_fault->message, m_fault->kind);
}

Connection::Result Connection::runOnce(const QString& sql, const std::vector<Binding>& bindings)
{
    // Opening first means after-connect statements are recorded before this one.
    open();
    record(sql);
    checkFault(sql);
    Result r;
    r.statement = m_session->prepare(sql);
    for (const Binding& b : bindings)
        r.statement->bind(b.name, b.value);
    r.rowsAffected = r.statement->execute();
    return r;
}

Connection::Result Connection::run(const QString& sql, const std::vector<Binding>& bindings)
{
    try {
        return runOnce(sql, bindings);
    } catch (const DatabaseError& e) {
        // No reconnection from inside the session set-up: the opening itself fails then.
        if (e.kind() != DatabaseError::Kind::ConnectionLost || !m_autoReconnect || m_opening)
            throw;
    }
    // The link is gone: drop the session, open a new one (the after-connect handler runs
    // again) and send the statement once more. A second loss is reported.
    close();
    // The retry runs outside the try, so any error from it, a second lost link included, reaches
    // the caller.
    return runOnce(sql, bindings);
}

long long Connection::runMany(const QString& sql, const std::vector<QString>& names,
                              const std::vector<std::vector<Variant>>& rows)
{
    // Repeats runOnce's steps around executeMany, so the batch counts as one statement per attempt
    // and is retried whole after a lost link.
    const auto once = [&] {
        open();
        record(sql);
        checkFault(sql);
        return m_session->prepare(sql)->executeMany(names, rows);
    };
    try {
        return once();
    } catch (const DatabaseError& e) {
        if (e.kind() != DatabaseError::Kind::ConnectionLost || !m_autoReconnect || m_opening)
            throw;
    }
    close();
    return once();
}

} // namespace db
