// The settings files in the order they are read, and the checks that make a missing or
// unreadable file an error instead of a silent fall-back to the defaults.
#include "settings_files.h"

#include "role_password.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace db {

namespace {

// Every refusal is a std::runtime_error carrying the Portuguese text as UTF-8, the form
// settingsFiles() promises its callers.
[[noreturn]] void refuse(const QString& text) { throw std::runtime_error(text.toStdString()); }

// A file that is there must be a readable INI file.
void checkReadable(const QString& file, const QString& origin)
{
    // The checks go from coarse to fine, so the message names the first thing wrong: a directory
    // or device is refused before permissions are looked at, and permissions before the INI
    // content.
    const QFileInfo info(file);
    if (!info.isFile())
        refuse(QStringLiteral("o arquivo de configuração '%1' (%2) não é um arquivo comum; corrija o caminho")
                   .arg(file, origin));
    if (!info.isReadable())
        refuse(QStringLiteral("o arquivo de configuração '%1' (%2) não pode ser lido por este usuário; "
                              "peça acesso de leitura a quem administra o computador")
                   .arg(file, origin));
    const QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        refuse(QStringLiteral("o arquivo de configuração '%1' (%2) não é um arquivo INI válido; "
                              "corrija-o (veja o exemplo em /etc/r10/r10.ini)")
                   .arg(file, origin));
}

} // namespace

QString userSettingsFile()
{
    // Empty when the platform reports no configuration location; settingsFiles() then skips the
    // user file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/r10/r10.ini");
}

QStringList settingsFiles(const QString& systemFile)
{
    QStringList files;
    // The system and user files are optional and are skipped without a word when absent; once
    // present they must pass checkReadable().
    if (!systemFile.isEmpty() && QFileInfo::exists(systemFile)) {
        checkReadable(systemFile, QStringLiteral("configuração do sistema"));
        files << systemFile;
    }
    const QString user = userSettingsFile();
    if (!user.isEmpty() && QFileInfo::exists(user)) {
        checkReadable(user, QStringLiteral("configuração do usuário"));
        files << user;
    }
    // Unlike the other two, a set R10_SETTINGS must name an existing file, so a mistyped path
    // stops the run instead of being ignored; it is appended last, so its keys win.
    const QString named = qEnvironmentVariable(kSettingsFileVariable);
    if (!named.isEmpty()) {
        const QString origin = QString::fromLatin1(kSettingsFileVariable);
        if (!QFileInfo::exists(named))
            refuse(QStringLiteral("o arquivo de configuração '%1' (%2) não existe; corrija o caminho em %2 "
                                  "ou remova a variável")
                       .arg(named, origin));
        checkReadable(named, origin);
        files << named;
    }
    return files;
}

} // namespace db
