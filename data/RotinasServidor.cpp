// The server routines of the library: the company logo and the server's clock read from the
// main connection, and the IN-list table's delete and insert, whose value column is chosen by
// the kind of the value given.
#include "data/RotinasServidor.h"

#include "data/LogotipoBmp.h"
#include "data/U_Global_Library.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

// what() carries the message converted to UTF-8 by toStdString.
ETipoDadoInvalido::ETipoDadoInvalido() : std::invalid_argument(Mensagem().toStdString()) { }

QString ETipoDadoInvalido::Mensagem() { return QStringLiteral("Tipo de dado inválido!"); }

std::optional<QImage> GetLogotipoEmpresa()
{
    // ConexaoPrincipal throws when Global_Library was not created; that failure is caught too and
    // yields no logo.
    try {
        return GetLogotipoEmpresa(ConexaoPrincipal());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QImage> GetLogotipoEmpresa(db::Connection& conexao)
{
    try {
        db::Query q(&conexao);
        // The company is the one the session's SET_EMPRESA call set, read back through the package
        // function.
        q.setSql({QStringLiteral("SELECT LOGOTIPO FROM TAVRO_FIS.EMPRESA"),
                  QStringLiteral(" WHERE CODIGO_EMPRESA = TAVRO.PKG_TAVRO.GET_EMPRESA")});
        q.open();
        // No company row gives no logo.
        if (q.eof())
            return std::nullopt;
        const db::Field& logotipo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logotipo.isNull())
            return std::nullopt;
        return CarregaLogotipo(logotipo.asBytes());
    } catch (...) {
        // The logo is decoration: any failure leaves the report without it.
        return std::nullopt;
    }
}

// No catch here: unlike the logo, a failure to read the clock reaches the caller.
double GetDataHoraServidor() { return GetDataHoraServidor(ConexaoPrincipal()); }

double GetDataHoraServidor(db::Connection& conexao)
{
    db::Query q(&conexao);
    q.setSqlText(QStringLiteral("SELECT SYSDATE AS \"Data\" FROM DUAL"));
    q.open();
    // asDateTime gives the value as a day count, copied out before the statement is closed.
    const double valor = q.fieldByName(QStringLiteral("Data")).asDateTime();
    q.close();
    return valor;
}

void DeleteClausulaIn(std::int32_t Chave) { DeleteClausulaIn(ConexaoPrincipal(), Chave); }

void DeleteClausulaIn(db::Connection& conexao, std::int32_t Chave)
{
    db::Query q(&conexao);
    // Removes every row of the key.
    q.setSqlText(QStringLiteral("DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(Chave);
    q.execSql();
}

QString ColunaClausulaIn(db::VarType tipo)
{
    using db::VarType;
    switch (tipo) {
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
        // The text closes the column list; setSql places it between the insert's opening part and
        // its VALUES part.
        return QStringLiteral("NUMERO ) ");
    case VarType::Date:
        return QStringLiteral("DATA )");
    case VarType::AnsiString:
    case VarType::UString:
        return QStringLiteral("CARACTER ) ");
    default:
        // Every kind not listed above has no column.
        throw ETipoDadoInvalido();
    }
}

void InsertClausulaIn(std::int32_t Chave, const db::Variant& Dados)
{
    // Checked first, so a refused kind throws ETipoDadoInvalido even when Global_Library does not
    // exist; the column name itself is discarded here.
    ColunaClausulaIn(Dados.type()); // a refused kind stops before the connection is touched
    InsertClausulaIn(ConexaoPrincipal(), Chave, Dados);
}

void InsertClausulaIn(db::Connection& conexao, std::int32_t Chave, const db::Variant& Dados)
{
    // A refused kind throws here, before the statement object is created.
    const QString coluna = ColunaClausulaIn(Dados.type());
    db::Query q(&conexao);
    q.setSql({QStringLiteral("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , "), coluna,
              QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(Chave);
    // The value is bound with its own kind, matching the column chosen for it.
    q.paramByName(QStringLiteral("DADOS")).setValue(Dados);
    q.execSql();
}
