#pragma once
// Bounds and messages for the connection-settings text that a host hands to DBSyncXE, and the
// reading of that text from a file (the host program's --settings).

#include <QByteArray>
#include <QString>

// The largest settings text taken, from a file or from a host: 1 MiB (a real one is a few lines).
inline constexpr qint64 kTamanhoMaximoTextoConexao = qint64(1) << 20;

// The contents of a settings file. Only a regular file of at most kTamanhoMaximoTextoConexao
// bytes is read; a device, a pipe, a folder, a larger file or a failed read throws
// std::runtime_error with a Portuguese message that names the file.
QByteArray LeArquivoTextoConexao(const QString& caminho);

// The message for a settings text that names no database to open: `vazio` when the whole text
// is blank, otherwise its SERVER NAME is missing or empty. `detalhe` is the driver's own error.
QString MensagemSemBancoDeDados(bool vazio, const QString& detalhe);

// The message for a settings text longer than kTamanhoMaximoTextoConexao.
QString MensagemTextoConexaoGrande();
