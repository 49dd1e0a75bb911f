#pragma once
// The library's own settings: the design-time database, account and password of the main
// connection, the password of the role TAVRO_USER and the password of the offline
// point-of-sale account TAVRO$PDV. They come from a settings file and from environment
// variables (which win), never from code; see data/settings.md. The defaults open the embedded
// demo database.

#include <QString>

struct TConfiguracaoLibrary {
    QString Driver;           // data-access driver of the main connection ("SQLite", "Ora")
    QString Database;         // design-time database (file of the embedded database, or net service name)
    QString UserName;         // design-time account
    QString Password;         // design-time password
    QString SenhaRole;        // password of the role TAVRO_USER
    QString SenhaPDV;         // password of the account TAVRO$PDV

    // Defaults, then the settings file, then the environment. The file is the one named by
    // R10_CONFIG, else "r10.ini" beside the host program when it exists.
    static TConfiguracaoLibrary Carrega();
    // Defaults overlaid with one settings file (a missing file changes nothing).
    static TConfiguracaoLibrary DoArquivo(const QString& caminho);

    // The values that open the embedded demo database.
    static TConfiguracaoLibrary Padrao();

    // Overlays the keys the file defines.
    void AplicaArquivo(const QString& caminho);
    // Overlays the environment variables that are set.
    void AplicaAmbiente();
};
