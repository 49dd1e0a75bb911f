// The pH register's statement texts: the stored statements, read from the files of sql/ that
// are compiled in (the plant database's and the dialect's tests run the same files), and the
// statements composed at run time.
#include "RMapaRegistroPHV6Sql.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>
#include <string>

namespace ph_register::sql {

QString conformePara()
{
    return QStringLiteral(
        "SUBSTR(DECODE(T.GRAXARIA,1,T.MOTIVO_DESCLASSIFICACAO,TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, DECODE(P.UTILIZA_DESCLASSIFICACAO_BANDA , 1 , DECODE(I.BANDA,1,'A','B') , 'AB'))),1,100)");
}

namespace {

// A stored statement of sql/ as compiled in, line by line: the file's last line break ends the
// last line; every other character, trailing blanks and empty lines included, is sent as written.
QStringList stored(const char* name)
{
    QFile f(QStringLiteral(":/ph_register/sql/%1.sql").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        throw std::logic_error(std::string("statement not built in: ") + name);
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

} // namespace

QStringList linhaProducao() { return stored("q_linha_producao"); }
QStringList relatorio() { return stored("q_relatorio"); }
QStringList relatorioItem() { return stored("q_relatorio_item"); }
QStringList lotes() { return stored("q_lotes"); }
QStringList total() { return stored("q_total"); }
QStringList legenda() { return stored("q_legenda"); }
QStringList anomalias() { return stored("q_anomalias"); }
QStringList legendaAnomalias() { return stored("q_legenda_anomalias"); }
QStringList totalGeral() { return stored("q_total_geral"); }
QStringList emissaoRelatorio() { return stored("emissao_relatorio"); }
QStringList inserirTextoQuantidade() { return stored("inserir_texto_quantidade"); }

QString composeDetail(const QString& storedText, const QString& aberturas, const QString& camaras)
{
    static const QRegularExpression abertura(QStringLiteral(" = :Id_Historico_Abertura_Camara"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression camara(QStringLiteral(" = :id_camara"), QRegularExpression::CaseInsensitiveOption);
    // The lists are ids written by the program, never user text; the replacement is literal.
    QString out = storedText;
    out.replace(abertura, QStringLiteral(" IN (") + aberturas + u')');
    out.replace(camara, QStringLiteral(" IN (") + camaras + u')');
    return out;
}

QString quoted(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

namespace {

// A number as SQL reads it: plain digits with a dot, whatever the locale.
QString sqlNumber(double v)
{
    if (std::trunc(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 17);
}

} // namespace

QString pesquisaDestino()
{
    return QStringLiteral(
        "select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo"
        " from tavro_pec.destino_abate d"
        " where d.tipo_destino = 'P'"
        " and not exists (select 1 from tavro.clausula_in c where c.chave = 3 and c.caracter = d.sigla)"
        " order by prioridade");
}

QString pesquisaLote(double codigoEmpresa, const QString& dataAbateTexto)
{
    return QStringLiteral(
               "select 0 SEL, l.sequencia \"Sequência\","
               " '( ' || l.sequencia || ' )' || tavro_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)"
               " || ' - ' || tavro_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\""
               " from tavro_pec.lote_abate l, tavro_pec.ordem_compra_gado o"
               " where l.id_ordem_compra_gado = o.id_ordem_compra_gado"
               " and o.codigo_empresa = %1"
               " and l.data = %2"
               " and not exists (select 1 from tavro.clausula_in c where c.chave = 4 and c.numero = l.sequencia)"
               " order by l.sequencia")
        .arg(sqlNumber(codigoEmpresa), quoted(dataAbateTexto));
}

QString pesquisaCamara(double codigoEmpresa, const QString& dataAbateTexto)
{
    return QStringLiteral("SELECT 0 SEL, C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.ATIVO"
                          " FROM TAVRO_MAT.CAMARA C"
                          " WHERE C.TIPO_CAMARA = 'C'"
                          " AND C.CODIGO_CAMARA NOT IN (SELECT NUMERO FROM TAVRO.CLAUSULA_IN C WHERE C.CHAVE = 1)"
                          " AND EXISTS (SELECT 1 FROM TAVRO_MAT.ENDERECO_ALMOXARIFADO E, TAVRO_MAT.ALMOXARIFADO A"
                          " WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = %1"
                          " AND E.ID_CAMARA = C.ID_CAMARA)"
                          " AND EXISTS (SELECT 1 FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H"
                          " WHERE H.ID_CAMARA = C.ID_CAMARA AND H.DATA_ABATE = %2)"
                          " ORDER BY C.CODIGO_CAMARA ASC")
        .arg(sqlNumber(codigoEmpresa), quoted(dataAbateTexto));
}

} // namespace ph_register::sql
