#pragma once
// Writes bytes to a file that appears whole at its path or not at all.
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
