#pragma once
// The data-access layer's error: carries the server's message (and its error code when it has
// one). ConnectionLost marks a broken link, which the connection answers with one reconnection.

#include <stdexcept>
#include <string>

#include <QString>

namespace db {

class DatabaseError : public std::runtime_error {
public:
    enum class Kind { Statement, Connection, ConnectionLost, Usage };

    explicit DatabaseError(const QString& message, Kind kind = Kind::Statement, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind), m_code(code)
    {
    }

    const QString& message() const { return m_message; }
    Kind kind() const { return m_kind; }
    int code() const { return m_code; }

private:
    QString m_message;
    Kind m_kind;
    int m_code;
};

} // namespace db
