#pragma once
// Values quoted in messages: a long value (a pasted file, a runaway argument) is cut, so an error
// stays readable and a log line stays a line.

#include <QString>

namespace io {

// The value itself when it has at most maxChars characters; otherwise its start and "…(N caracteres)".
inline QString shortened(const QString& value, int maxChars = 60)
{
    if (value.size() <= maxChars)
        return value;
    QString head = value.left(maxChars);
    if (head.back().isHighSurrogate())
        head.chop(1);
    return head + QStringLiteral("…(%1 caracteres)").arg(value.size());
}

} // namespace io
