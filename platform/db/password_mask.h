#pragma once
// The one mask for passwords in an echo of connection settings: a settings text, a connect
// string, or any message that quotes one (an error naming the database it could not open).

#include <QString>

namespace db {

// The text with the value of every PASSWORD key (any name ending in PASSWORD or PWD, letter case
// ignored, blanks allowed before the "=") replaced by "********", up to the end of its line or
// the next ";", whatever separates the keys.
QString maskPasswords(const QString& text);

} // namespace db
