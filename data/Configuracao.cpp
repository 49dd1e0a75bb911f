#include "data/Configuracao.h"

#include "data/LogNotificacoes.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct Chave {
    const char* secao;
    const char* nome;
    const char* ambiente;
    QString TConfiguracaoLibrary::*campo;
};

const Chave kChaves[] = {
    {"database", "driver", "R10_DB_DRIVER", &TConfiguracaoLibrary::Driver},
    {"database", "name", "R10_DB_NAME", &TConfiguracaoLibrary::Database},
    {"database", "user", "R10_DB_USER", &TConfiguracaoLibrary::UserName},
    {"database", "password", "R10_DB_PASSWORD", &TConfiguracaoLibrary::Password},
    {"role", "password", "R10_ROLE_PASSWORD", &TConfiguracaoLibrary::SenhaRole},
    {"pdv", "password", "R10_PDV_PASSWORD", &TConfiguracaoLibrary::SenhaPDV},
};

} // namespace

TConfiguracaoLibrary TConfiguracaoLibrary::Padrao()
{
    TConfiguracaoLibrary c;
    c.Driver = QStringLiteral("SQLite");
    c.Database = QFileInfo(TLogNotificacoes::CaminhoExecutavelHost()).path() + QStringLiteral("/r10-demo.db");
    c.UserName = QStringLiteral("TAVRO");
    c.Password = QStringLiteral("demo");
    c.SenhaRole = QStringLiteral("DEMO");
    c.SenhaPDV = QStringLiteral("demo");
    return c;
}

void TConfiguracaoLibrary::AplicaArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // A small INI reader: "[section]", "key = value", comments with ';' or '#'. Values are
    // taken whole (commas and '=' included), trimmed at both ends.
    QString secao;
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#'))
            continue;
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            secao = linha.mid(1, linha.size() - 2).trimmed();
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nome = linha.left(igual).trimmed();
        const QString valor = linha.mid(igual + 1).trimmed();
        for (const Chave& k : kChaves) {
            if (secao.compare(QLatin1String(k.secao), Qt::CaseInsensitive) == 0
                && nome.compare(QLatin1String(k.nome), Qt::CaseInsensitive) == 0)
                this->*k.campo = valor;
        }
    }
}

void TConfiguracaoLibrary::AplicaAmbiente()
{
    for (const Chave& k : kChaves) {
        if (qEnvironmentVariableIsSet(k.ambiente))
            this->*k.campo = qEnvironmentVariable(k.ambiente);
    }
}

TConfiguracaoLibrary TConfiguracaoLibrary::DoArquivo(const QString& caminho)
{
    TConfiguracaoLibrary c = Padrao();
    c.AplicaArquivo(caminho);
    return c;
}

TConfiguracaoLibrary TConfiguracaoLibrary::Carrega()
{
    TConfiguracaoLibrary c = Padrao();
    QString arquivo = qEnvironmentVariable("R10_CONFIG");
    if (arquivo.isEmpty())
        arquivo = QFileInfo(TLogNotificacoes::CaminhoExecutavelHost()).path() + QStringLiteral("/r10.ini");
    c.AplicaArquivo(arquivo);
    c.AplicaAmbiente();
    return c;
}
