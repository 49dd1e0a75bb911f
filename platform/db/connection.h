#pragma once
// A database connection: driver, database, account, password and a parameter list, opened
// through a driver session. It counts every statement it sends, reconnects once when a link is
// lost, opens itself when a statement runs while it is closed, and lets tests inject failures.
// Every statement is committed on completion (the drivers run in auto-commit).

#include "db_error.h"
#include "driver.h"
#include "field_type.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {

// A named parameter value bound to a statement.
struct Binding {
    QString name; // without the colon
    Variant value;
};

// Makes chosen statements fail before they reach the driver.
struct FaultInjection {
    // Fail the Nth statement sent from now on (1 = the next one); 0 = off.
    int failNth = 0;
    // Fail every statement whose text contains this (case-insensitive); empty = off.
    QString matchText;
    // How the failure shows: a statement error, or a lost link (the connection then reconnects).
    DatabaseError::Kind kind = DatabaseError::Kind::Statement;
    QString message = QStringLiteral("injected failure");
    // Only the first `times` matches fail; -1 = all of them.
    int times = -1;
};

class Connection {
public:
    explicit Connection(const QString& name = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }

    const QString& driverName() const { return m_driverName; }
    void setDriverName(const QString& n) { m_driverName = n; }
    // Uses this driver object instead of looking the name up in the registry.
    void setDriver(std::shared_ptr<Driver> driver);

    const QString& database() const { return m_database; }
    void setDatabase(const QString& v) { m_database = v; }
    const QString& userName() const { return m_userName; }
    void setUserName(const QString& v) { m_userName = v; }
    const QString& password() const { return m_password; }
    void setPassword(const QString& v) { m_password = v; }

    // Parameter list: names compared without regard to case; an empty value removes the
    // parameter. DATABASE, USER_NAME and PASSWORD read and write the properties above.
    QString param(const QString& name) const;
    bool hasParam(const QString& name) const;
    void setParam(const QString& name, const QString& value);
    // Replaces the whole list (DATABASE/USER_NAME/PASSWORD entries go to the properties).
    void setParams(const std::vector<std::pair<QString, QString>>& params);
    // Every parameter, the connection's database, account and password included, in order of
    // first setting.
    std::vector<std::pair<QString, QString>> params() const;

    int fetchRows() const { return m_fetchRows; }
    void setFetchRows(int n) { m_fetchRows = n > 0 ? n : 1; }
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool v) { m_loginPrompt = v; }
    bool autoReconnect() const { return m_autoReconnect; }
    void setAutoReconnect(bool v) { m_autoReconnect = v; }

    const std::vector<TypeMapRule>& typeMapRules() const { return m_typeMapRules; }
    void setTypeMapRules(std::vector<TypeMapRule> rules) { m_typeMapRules = std::move(rules); }

    // Handlers around opening. The after-connect handler runs on every opening, reconnections
    // included; an exception from it closes the connection again and leaves open().
    std::function<void(Connection&)> beforeConnect;
    std::function<void(Connection&)> afterConnect;

    void open();
    void close();
    bool isOpen() const { return m_session != nullptr; }
    // The driver session while open (null when closed).
    DriverSession* session() const { return m_session.get(); }

    // The account of the open session (the value of USER); opens the connection if needed.
    QString sessionUser();

    // Runs one statement: opens the connection when closed, counts the statement, applies
    // fault injection, prepares, binds, executes. When the link is lost and automatic
    // reconnection is on, reconnects once and runs the statement again.
    struct Result {
        std::unique_ptr<DriverStatement> statement;
        long long rowsAffected = 0;
    };
    Result run(const QString& sql, const std::vector<Binding>& bindings);

    // Runs one data change for many rows of values as one statement (one round trip where the
    // driver has array DML): each row gives the values of `names` in order. Counted, checked
    // for injected faults and reconnected like run(). Returns the rows affected in all.
    long long runMany(const QString& sql, const std::vector<QString>& names,
                      const std::vector<std::vector<Variant>>& rows);

    // Statements sent so far on this connection (after-connect statements included), and the
    // texts of the most recent ones, with secrets masked.
    long long statementCount() const { return m_statementCount; }
    const std::deque<QString>& recentStatements() const { return m_recent; }
    void resetStatementCount()
    {
        m_statementCount = 0;
        m_recent.clear();
    }

    void setFaultInjection(std::optional<FaultInjection> f);

    // Masks secrets in a statement text (the password after IDENTIFIED BY).
    static QString maskSecrets(const QString& sql);

private:
    std::shared_ptr<Driver> resolveDriver() const;
    void checkFault(const QString& sql);
    void record(const QString& sql);
    Result runOnce(const QString& sql, const std::vector<Binding>& bindings);

    QString m_name;
    QString m_driverName;
    std::shared_ptr<Driver> m_driver;
    QString m_database, m_userName, m_password;
    std::vector<std::pair<QString, QString>> m_params; // other parameters, names as first set
    int m_fetchRows = 300;
    bool m_loginPrompt = false;
    bool m_autoReconnect = true;
    std::vector<TypeMapRule> m_typeMapRules;

    std::unique_ptr<DriverSession> m_session;
    bool m_opening = false;

    long long m_statementCount = 0;
    std::deque<QString> m_recent;
    std::optional<FaultInjection> m_fault;
    int m_faultCountdown = 0;
    int m_faultHits = 0;
};

} // namespace db
