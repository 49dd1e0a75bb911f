// Loading the library's settings: the defaults (the embedded demo database), then the INI files
// (the system's, the user's, the one R10_SETTINGS names), then the environment variables, each
// overriding the one before.
// The keys and variables the plant database also reads are taken from its own constants.
#include "data/Configuracao.h"

#include "data/Instalacao.h"
#include "data/LogNotificacoes.h"
#include "platform/db/role_password.h"
#include "platform/db/settings_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

namespace {

// Shared with the embedded plant database's settings: the file variable, the role password's
// key and variable, the schema owner's account and the demo role password (not a secret: it
// opens only the demo database; a real site sets its own).
using db::kDemoRolePassword;
using db::kOwnerAccount;
using db::kRolePasswordKey;
using db::kRolePasswordVariable;

// Settings file keys and environment variables. The role password shares its key and variable
// with the embedded plant database, so that one setting serves both sides.
struct Chave {
    const char* arquivo;
    const char* ambiente;
    QString TConfiguracaoLibrary::*campo;
};

const Chave kChaves[] = {
    {"Database/Driver", "R10_DB_DRIVER", &TConfiguracaoLibrary::Driver},
    {"Database/Name", "R10_DB_NAME", &TConfiguracaoLibrary::Database},
    {"Database/User", "R10_DB_USER", &TConfiguracaoLibrary::UserName},
    {"Database/Password", "R10_DB_PASSWORD", &TConfiguracaoLibrary::Password},
    {kRolePasswordKey, kRolePasswordVariable, &TConfiguracaoLibrary::SenhaRole},
    {"PDV/Password", "R10_PDV_PASSWORD", &TConfiguracaoLibrary::SenhaPDV},
    {"Plant/TimeZone", "R10_PLANT_TIME_ZONE", &TConfiguracaoLibrary::FusoHorario},
};

} // namespace

QString TConfiguracaoLibrary::PastaDemonstracao()
{
    // An installed program's folder is not the user's to write in: its demo database goes to
    // the user's data folder, made here so that the database can be built in it on first use.
    // From a build tree it stays beside the program.
    if (!instalacao::prefixo().isEmpty()) {
        const QString dados = instalacao::pastaDadosUsuario();
        if (!dados.isEmpty()) {
            QDir().mkpath(dados); // when it cannot be made, building the database says so
            return dados;
        }
    }
    return QFileInfo(TLogNotificacoes::CaminhoExecutavelHost()).path();
}

TConfiguracaoLibrary TConfiguracaoLibrary::Padrao()
{
    TConfiguracaoLibrary c;
    c.Driver = QStringLiteral("SQLite");
    c.Database = PastaDemonstracao() + QStringLiteral("/r10-demo.db");
    c.UserName = QString::fromLatin1(kOwnerAccount);
    // The embedded database does not check account passwords; none is built in.
    c.SenhaRole = QString::fromLatin1(kDemoRolePassword);
    return c;
}

bool TConfiguracaoLibrary::BancoDemonstracao() const
{
    const TConfiguracaoLibrary padrao = Padrao();
    return Driver.compare(padrao.Driver, Qt::CaseInsensitive) == 0 &&
           QFileInfo(Database).absoluteFilePath() == QFileInfo(padrao.Database).absoluteFilePath();
}

QTimeZone TConfiguracaoLibrary::FusoHorarioPlanta() const
{
    const QString nome = FusoHorario.trimmed();
    if (nome.isEmpty())
        return QTimeZone::systemTimeZone();
    const QTimeZone fuso(nome.toUtf8());
    if (!fuso.isValid())
        throw std::runtime_error(
            QStringLiteral("fuso horário da planta desconhecido: \"%1\" (R10_PLANT_TIME_ZONE ou Plant/TimeZone); use "
                           "um nome do banco de fusos horários, por exemplo America/Sao_Paulo")
                .arg(nome.left(64))
                .toStdString());
    return fuso;
}

void TConfiguracaoLibrary::AplicaArquivo(const QString& caminho)
{
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return;
    const QSettings ini(caminho, QSettings::IniFormat);
    for (const Chave& k : kChaves) {
        const QVariant v = ini.value(QString::fromLatin1(k.arquivo));
        if (!v.isValid())
            continue;
        // An unquoted value with commas reads as a list; put it back together.
        this->*k.campo = v.metaType().id() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
    }
}

void TConfiguracaoLibrary::AplicaAmbiente()
{
    for (const Chave& k : kChaves) {
        const QString v = qEnvironmentVariable(k.ambiente);
        if (!v.isEmpty())
            this->*k.campo = v;
    }
}

TConfiguracaoLibrary TConfiguracaoLibrary::Carrega()
{
    TConfiguracaoLibrary c = Padrao();
    for (const QString& arquivo : db::settingsFiles())
        c.AplicaArquivo(arquivo);
    c.AplicaAmbiente();
    return c;
}
