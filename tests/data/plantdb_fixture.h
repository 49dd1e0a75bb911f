#pragma once
// Helpers shared by the data tests.
#include <QByteArray>

namespace plantdb_fixture {

// The 8-byte prefix some plant systems store before a BMP.
inline QByteArray prefixo(const QByteArray& bmp)
{
    QByteArray p("\x01\x00\x00\x01", 4);
    const quint32 n = static_cast<quint32>(bmp.size());
    for (int i = 0; i < 4; ++i)
        p.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    return p + bmp;
}

} // namespace plantdb_fixture
