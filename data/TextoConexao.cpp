// Reading and bounds of the connection-settings text (see TextoConexao.h).
#include "data/TextoConexao.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

[[noreturn]] void falha(const QString& mensagem) { throw std::runtime_error(mensagem.toStdString()); }

} // namespace

QByteArray LeArquivoTextoConexao(const QString& caminho)
{
    const QFileInfo info(caminho);
    if (!info.exists())
        falha(QStringLiteral("O arquivo de conexão %1 não existe.").arg(caminho));
    // A device (/dev/zero), a pipe or a folder never ends or is not a text: refused before opening.
    if (!info.isFile())
        falha(QStringLiteral("%1 não é um arquivo comum: o texto de conexão deve vir de um arquivo.").arg(caminho));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        falha(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2").arg(caminho, f.errorString()));
    // One byte more than allowed tells a file that is too large, also one that grows meanwhile.
    const QByteArray texto = f.read(kTamanhoMaximoTextoConexao + 1);
    if (f.error() != QFileDevice::NoError)
        falha(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2").arg(caminho, f.errorString()));
    if (texto.size() > kTamanhoMaximoTextoConexao)
        falha(QStringLiteral("O arquivo de conexão %1 passa de 1 MiB; um texto de conexão tem poucas linhas.")
                  .arg(caminho));
    return texto;
}

QString MensagemSemBancoDeDados(bool vazio, const QString& detalhe)
{
    const QString motivo = vazio ? QStringLiteral("O texto de conexão está vazio")
                                 : QStringLiteral("O texto de conexão não informa a chave SERVER NAME (falta ou está "
                                                  "vazia)");
    return QStringLiteral("%1: nenhum banco de dados a abrir. Informe linhas NOME=VALOR, uma por linha, com SERVER "
                          "NAME, USER NAME, PASSWORD e DEFAULT COMPANY. (%2)")
        .arg(motivo, detalhe);
}

QString MensagemTextoConexaoGrande()
{
    return QStringLiteral("O texto de conexão passa de 1 MiB; um texto de conexão tem poucas linhas.");
}
