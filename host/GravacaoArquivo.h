#pragma once
// Writes bytes to a file that appears whole at its path or not at all: Qt's QSaveFile writes a
// temporary file in the target's folder, checks the writes and renames it over the target.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <stdexcept>

inline void gravaArquivo(const QString& caminho, const QByteArray& bytes)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()).toStdString());
}
