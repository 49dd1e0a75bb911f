#pragma once
// The library's data module: the main database connection on which every statement of the
// library runs, the session set-up each new database session receives (role, national-language
// settings, current company), a second connection this library never opens, and the
// notification log. A plain object, never shown; one instance, Global_Library, lives from the
// library's start-up to LibExit.
//
// The grid style repository and the two image lists of the original module are left out:
// nothing in this library uses them.

#include "data/Configuracao.h"
#include "data/LogNotificacoes.h"
#include "platform/db/connection.h"
#include "platform/db/format_settings.h"

#include <QObject>
#include <QString>

#include <vector>

class TGlobal_Library : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ePDVOFFLine READ ePDVOFFLine WRITE setePDVOFFLine)

public:
    // Builds the module with the library's settings (TConfiguracaoLibrary::Carrega()) and runs
    // FormCreate. Nothing is opened.
    explicit TGlobal_Library(QObject* AOwner = nullptr);
    TGlobal_Library(const TConfiguracaoLibrary& configuracao, QObject* AOwner = nullptr);
    ~TGlobal_Library() override;

    db::Connection SQLconectionThreads;
    db::Connection DBXConnection;

    bool ePDVOFFLine() const { return FePDVOFFLine; }
    void setePDVOFFLine(bool v) { FePDVOFFLine = v; }

    // Sets the current company of the main connection's session; "DEFAULT COMPANY" is left as
    // it is. Opens the connection when it is closed (the set-up runs first). A code that is not
    // a company code (validaCodigoEmpresa) is refused with std::invalid_argument, nothing done.
    void SetEmpresa(double codigo_empresa);

    // Appends a message to the daily notification file (see TLogNotificacoes).
    void SaveLog(const QString& msg, const QString& Nome);
    TLogNotificacoes& Log() { return FLog; }

    // Handlers.
    void FormCreate(QObject* Sender);
    void DBXConnectionAfterConnect(db::Connection& Sender);
    void SQLconectionThreadsBeforeConnect(db::Connection& Sender);
    void SQLconectionThreadsAfterConnect(db::Connection& Sender);

    const TConfiguracaoLibrary& Configuracao() const { return FConfiguracao; }

    // The type-mapping rules of the main connection.
    static std::vector<db::TypeMapRule> RegrasMapeamentoTipos();
    // The design-time parameters of the second connection.
    static std::vector<std::pair<QString, QString>> ParametrosProjetoThreads();

private:
    void ConfiguraSessao(db::Connection& conexao);

    TConfiguracaoLibrary FConfiguracao;
    TLogNotificacoes FLog;
    bool FePDVOFFLine = false;
};

// The data module of the library; null before start-up and after LibExit.
extern TGlobal_Library* Global_Library;

// The connection a routine or window works on: the one given, else the main connection of
// Global_Library; a usage error when there is neither.
db::Connection& ConexaoPrincipal(db::Connection* conexao = nullptr);

// "DEFAULT COMPANY" read as a decimal number with the given settings: only their decimal
// separator is accepted, surrounding blanks are ignored; empty or non-numeric text gives 0.
double EmpresaPadrao(const QString& texto, const db::FormatSettings& fs);

// The statement that enables the role TAVRO_USER. Throws db::DatabaseError when the password
// has characters a password cannot have in the statement (the password is not named in the
// error).
QString ComandoHabilitaRole(const QString& senha);
