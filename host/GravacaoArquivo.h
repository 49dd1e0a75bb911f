#pragma once
// Writes bytes to a file that appears whole at its path or not at all (io::AtomicFile: a
// temporary file in the target's folder, every write, the sync and the close checked, then
// renamed over the target).
#include "platform/io/atomic_file.h"

#include <QByteArray>
#include <QString>

inline void gravaArquivo(const QString& caminho, const QByteArray& bytes)
{
    io::AtomicFile f(caminho);
    f.create();
    f.write(bytes);
    f.commit(); // throws io::FileError (a std::runtime_error) naming the file and the reason
}
