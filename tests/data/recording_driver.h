#pragma once
// A driver that records what the data module sends: each prepared statement's text and bound
// values, in order. SELECTs answer with rows given per statement text; a statement whose text
// contains `failText` fails when executed with `failMessage`. Live statement objects are
// counted, so a test can see that a routine released its statement after a failure.

#include "platform/db/db_error.h"
#include "platform/db/driver.h"

#include <map>
#include <memory>
#include <vector>

namespace rec {

struct Sent {
    QString sql;
    std::vector<std::pair<QString, db::Variant>> bindings;
    QString session; // "database|user|password" of the session that ran it

    const db::Variant* binding(const QString& name) const
    {
        for (const auto& [n, v] : bindings)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

struct Answer {
    std::vector<db::ColumnInfo> columns;
    std::vector<std::vector<db::Variant>> rows;
};

struct Log {
    std::vector<Sent> sent;
    std::map<QString, Answer> answers; // statement text contains key -> rows
    QString failText;
    QString failMessage = QStringLiteral("ORA-00942: table or view does not exist");
    int liveStatements = 0;
    int opens = 0;
    std::vector<db::ConnectionParams> openParams;
};

class Statement : public db::DriverStatement {
public:
    Statement(std::shared_ptr<Log> log, QString sql, QString session) : m_log(std::move(log))
    {
        m_sent.sql = std::move(sql);
        m_sent.session = std::move(session);
        ++m_log->liveStatements;
    }
    ~Statement() override { --m_log->liveStatements; }

    void bind(const QString& name, const db::Variant& value) override { m_sent.bindings.emplace_back(name, value); }

    long long execute() override
    {
        m_log->sent.push_back(m_sent);
        if (!m_log->failText.isEmpty() && m_sent.sql.contains(m_log->failText, Qt::CaseInsensitive))
            throw db::DatabaseError(m_log->failMessage);
        for (const auto& [key, answer] : m_log->answers) {
            if (m_sent.sql.contains(key, Qt::CaseInsensitive)) {
                m_answer = answer;
                break;
            }
        }
        return 0;
    }

    const std::vector<db::ColumnInfo>& columns() const override { return m_answer.columns; }

    bool fetch(std::vector<db::Variant>& row) override
    {
        if (m_next >= m_answer.rows.size())
            return false;
        row = m_answer.rows[m_next++];
        return true;
    }

private:
    std::shared_ptr<Log> m_log;
    Sent m_sent;
    Answer m_answer;
    size_t m_next = 0;
};

class Session : public db::DriverSession {
public:
    Session(std::shared_ptr<Log> log, QString id, QString user)
        : m_log(std::move(log)), m_id(std::move(id)), m_user(std::move(user))
    {
    }
    std::unique_ptr<db::DriverStatement> prepare(const QString& sql) override
    {
        return std::make_unique<Statement>(m_log, sql, m_id);
    }
    QString userName() const override { return m_user; }

private:
    std::shared_ptr<Log> m_log;
    QString m_id, m_user;
};

class Driver : public db::Driver {
public:
    explicit Driver(std::shared_ptr<Log> log) : m_log(std::move(log)) { }
    QString name() const override { return QStringLiteral("Recording"); }
    std::unique_ptr<db::DriverSession> open(const QString& database, const QString& user, const QString& password,
                                            const db::ConnectionParams& params) override
    {
        ++m_log->opens;
        m_log->openParams.push_back(params);
        return std::make_unique<Session>(m_log, database + u'|' + user + u'|' + password, user);
    }

private:
    std::shared_ptr<Log> m_log;
};

} // namespace rec
