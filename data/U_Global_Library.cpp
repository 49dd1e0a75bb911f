// The data module: the main connection set up from the library's settings, the type-mapping
// rules and the session set-up every new session receives (role, national-language settings,
// company), with the role password kept out of every error message that might quote it.
#include "data/U_Global_Library.h"

#include "data/CodigoEmpresa.h"

#include "platform/db/role_password.h"

#include "platform/db/db_error.h"
#include "platform/db/query.h"
#ifdef R10_WITH_ORACLE
#include "platform/db/oracle_driver/oracle_driver.h"
#endif

#include <QRegularExpression>

#include <cmath>

TGlobal_Library* Global_Library = nullptr;

db::Connection& ConexaoPrincipal(db::Connection* conexao)
{
    if (conexao)
        return *conexao;
    if (!Global_Library)
        throw db::DatabaseError(QStringLiteral("Global_Library não foi criado"), db::DatabaseError::Kind::Usage);
    return Global_Library->DBXConnection;
}

namespace {

const QString kSetEmpresa = QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;");
const QString kSetNls = QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;");
const QString kDefaultCompany = QStringLiteral("DEFAULT COMPANY");

// Runs `passo`, and when it fails with a database error, rethrows it with `segredo` masked in
// its message: a server may quote the statement (and so the password) in its error.
template <typename F> void semSegredoNoErro(const QString& segredo, F&& passo)
{
    try {
        passo();
    } catch (const db::DatabaseError& e) {
        if (segredo.isEmpty() || !e.message().contains(segredo))
            throw;
        QString msg = e.message();
        msg.replace(segredo, QStringLiteral("********"));
        throw db::DatabaseError(msg, e.kind(), e.code());
    }
}

} // namespace

double EmpresaPadrao(const QString& texto, const db::FormatSettings& fs)
{
    const QString t = texto.trimmed();
    const QString sep = QRegularExpression::escape(QString(fs.decimalSeparator));
    const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(sep));
    if (t.isEmpty() || !numero.match(t).hasMatch())
        return 0.0;
    QString c = t;
    c.replace(fs.decimalSeparator, u'.');
    bool ok = false;
    const double v = c.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString ComandoHabilitaRole(const QString& senha)
{
    // The password goes into the statement text (SET ROLE takes no bind parameters), so only
    // characters of an Oracle password written as a plain or quoted identifier pass.
    if (!db::isValidRolePassword(senha))
        throw db::DatabaseError(db::invalidRolePasswordMessage(), db::DatabaseError::Kind::Usage);
    const bool identificadorSimples = senha.at(0).isLetter();
    return QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") + (identificadorSimples ? senha : u'"' + senha + u'"');
}

TGlobal_Library::TGlobal_Library(QObject* AOwner) : TGlobal_Library(TConfiguracaoLibrary::Carrega(), AOwner) { }

TGlobal_Library::TGlobal_Library(const TConfiguracaoLibrary& configuracao, QObject* AOwner)
    : QObject(AOwner),
      SQLconectionThreads(QStringLiteral("OracleConnection")),
      DBXConnection(QStringLiteral("OracleConnection")),
      FConfiguracao(configuracao)
{
    setObjectName(QStringLiteral("Global_Library"));
#ifdef R10_WITH_ORACLE
    db::oracle_driver::registerDriver(); // "Ora", for settings that name the plant's Oracle
#endif

    SQLconectionThreads.setParams(ParametrosProjetoThreads());
    SQLconectionThreads.setLoginPrompt(false);
    SQLconectionThreads.setAutoReconnect(true);
    SQLconectionThreads.beforeConnect = [this](db::Connection& c) { SQLconectionThreadsBeforeConnect(c); };

    DBXConnection.setDriverName(FConfiguracao.Driver);
    DBXConnection.setDatabase(FConfiguracao.Database);
    DBXConnection.setUserName(FConfiguracao.UserName);
    DBXConnection.setPassword(FConfiguracao.Password);
    // The embedded database must not create an empty file for a mistyped name.
    if (FConfiguracao.Driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        DBXConnection.setParam(QStringLiteral("CREATE"), QStringLiteral("0"));
    DBXConnection.setFetchRows(300);
    DBXConnection.setLoginPrompt(false);
    DBXConnection.setAutoReconnect(true);
    DBXConnection.setTypeMapRules(RegrasMapeamentoTipos());
    DBXConnection.afterConnect = [this](db::Connection& c) { DBXConnectionAfterConnect(c); };

    FormCreate(this);
}

TGlobal_Library::~TGlobal_Library()
{
    if (Global_Library == this)
        Global_Library = nullptr;
    DBXConnection.close();
    SQLconectionThreads.close();
}

std::vector<db::TypeMapRule> TGlobal_Library::RegrasMapeamentoTipos()
{
    using db::FieldType;
    using db::SourceType;
    return {
        {SourceType::FmtBcd, 0, 38, 1, 38, FieldType::Double},
        {SourceType::Bcd, 0, 2, 0, 0, FieldType::Int8},
        {SourceType::Bcd, 3, 4, 0, 0, FieldType::Int16},
        {SourceType::Bcd, 5, 8, 0, 0, FieldType::Int32},
        {SourceType::DateTime, -1, -1, -1, -1, FieldType::TimeStamp},
    };
}

std::vector<std::pair<QString, QString>> TGlobal_Library::ParametrosProjetoThreads()
{
    // An older driver's style, with placeholders only; the before-connect handler replaces
    // them with real values. The account's password is not kept here at all.
    return {
        {QStringLiteral("DriverName"), QStringLiteral("Oracle")},
        {QStringLiteral("DataBase"), QStringLiteral("Database Name")},
        {QStringLiteral("User_Name"), QStringLiteral("user")},
        {QStringLiteral("RowsetSize"), QStringLiteral("20")},
        {QStringLiteral("BlobSize"), QStringLiteral("-1")},
        {QStringLiteral("Oracle TransIsolation"), QStringLiteral("ReadCommited")},
        {QStringLiteral("OS Authentication"), QStringLiteral("False")},
        {QStringLiteral("Multiple Transaction"), QStringLiteral("False")},
        {QStringLiteral("Trim Char"), QStringLiteral("False")},
    };
}

void TGlobal_Library::FormCreate(QObject*) { SQLconectionThreads.close(); }

void TGlobal_Library::ConfiguraSessao(db::Connection& conexao)
{
    if (FePDVOFFLine)
        return;
    db::Query q(&conexao);
    semSegredoNoErro(FConfiguracao.SenhaRole, [&] {
        q.setSqlText(ComandoHabilitaRole(FConfiguracao.SenhaRole));
        q.execSql();
    });
    q.setSqlText(kSetNls);
    q.execSql();
    q.setSqlText(kSetEmpresa);
    q.paramByName(QStringLiteral("empresa"))
        .setAsFloat(EmpresaPadrao(conexao.param(kDefaultCompany), db::FormatSettings::current()));
    q.execSql();
}

void TGlobal_Library::DBXConnectionAfterConnect(db::Connection& Sender) { ConfiguraSessao(Sender); }

void TGlobal_Library::SQLconectionThreadsAfterConnect(db::Connection& Sender) { ConfiguraSessao(Sender); }

void TGlobal_Library::SQLconectionThreadsBeforeConnect(db::Connection& Sender)
{
    if (!FePDVOFFLine) {
        Sender.setDriverName(DBXConnection.driverName());
        Sender.setParams(DBXConnection.params());
    } else {
        Sender.setParam(QStringLiteral("DriverName"), QStringLiteral("Oracle (Core Lab)"));
        Sender.setParam(QStringLiteral("ConnectionName"), QStringLiteral("Oracle (Core Lab)"));
        Sender.setParam(QStringLiteral("LibraryName"), QStringLiteral("dbexpoda.dll"));
        Sender.setParam(QStringLiteral("GetDriverFunc"), QStringLiteral("getSQLDriverORA"));
        Sender.setParam(QStringLiteral("DATABASE"), DBXConnection.param(QStringLiteral("DATABASE")));
        Sender.setParam(QStringLiteral("USER_NAME"), QStringLiteral("TAVRO$PDV"));
        Sender.setParam(QStringLiteral("PASSWORD"), FConfiguracao.SenhaPDV);
        Sender.setParam(kDefaultCompany, DBXConnection.param(kDefaultCompany));
    }
    Sender.setParam(QStringLiteral("EnableBCD"), QStringLiteral("False"));
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    validaCodigoEmpresa(codigo_empresa, QStringLiteral("SetEmpresa")); // before anything is opened
    db::Query q(&DBXConnection);
    q.setSqlText(kSetEmpresa);
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
}

void TGlobal_Library::SaveLog(const QString& msg, const QString& Nome) { FLog.SaveLog(msg, Nome); }
