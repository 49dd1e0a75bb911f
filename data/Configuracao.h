#pragma once
// The library's own settings: the driver and the design-time database, account and password of
// the main connection, the password of the role TAVRO_USER and the password of the offline
// point-of-sale account TAVRO$PDV, and the plant's time zone. They come from INI settings files
// and from environment variables (which win), never from code; see data/settings.md. The
// defaults open the embedded demo database.

#include <QString>
#include <QTimeZone>

struct TConfiguracaoLibrary {
    QString Driver;      // data-access driver of the main connection ("SQLite", "Ora")
    QString Database;    // design-time database (file of the embedded database, or net service name)
    QString UserName;    // design-time account
    QString Password;    // design-time password
    QString SenhaRole;   // password of the role TAVRO_USER
    QString SenhaPDV;    // password of the account TAVRO$PDV
    QString FusoHorario; // the plant's time zone (a time-zone database name); empty: the system's

    // Defaults, then the INI files in the order of db::settingsFiles() (the system's, the
    // user's, the one R10_SETTINGS names), then the environment. Throws std::runtime_error
    // naming the file when R10_SETTINGS names none, or a file cannot be read.
    static TConfiguracaoLibrary Carrega();

    // The values that open the embedded demo database: driver "SQLite", the file
    // "r10-demo.db" in PastaDemonstracao(), the schema owner's account, the demo role password.
    static TConfiguracaoLibrary Padrao();

    // The folder of the demo database: the user's data folder of r10 when the program runs
    // from an installed tree (created when missing), else the host program's folder (a build
    // tree).
    static QString PastaDemonstracao();

    // Whether the database is the embedded demo database at its own default path, which the
    // program may build on first use. Any other database (a configured name) must exist.
    bool BancoDemonstracao() const;

    // The plant's time zone: FusoHorario, or the system's zone when it is empty. Throws
    // std::runtime_error (a message saying what to set) when FusoHorario names no zone.
    QTimeZone FusoHorarioPlanta() const;

    // Overlays the keys the file defines (a missing file changes nothing).
    void AplicaArquivo(const QString& caminho);
    // Overlays the environment variables that are set and not empty.
    void AplicaAmbiente();
};
