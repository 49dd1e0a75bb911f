// The statements of the pH quality of a period and the reading of their rows into the figures'
// input: the counted halves (one statement, read forward), then the names of the ranchers,
// farms, chambers and destinations they refer to.
#include "QualidadePhDados.h"

#include "data/RotinasServidor.h"
#include "platform/db/query.h"
#include "reports/ph_register/RMapaRegistroPHV6Sql.h"

#include <cmath>

namespace qualidade {

namespace {

// The period's chamber openings on the lines of the run, in the chambers the register lists.
const QStringList kPeriodoAberturas = {
    "   AND H.DATA_ABATE >= :DE",
    "   AND H.DATA_ABATE < :ATE",
    QStringLiteral("   AND H.ID_LINHA_PRODUCAO IN (SELECT NUMERO FROM TAVRO.CLAUSULA_IN WHERE CHAVE = %1)")
        .arg(kChaveLinhas),
};

// The lots of the period's carcasses (for the names of their ranchers and farms).
const QStringList kLotesDoPeriodo = {
    "   AND L.ID_LOTE_ABATE IN (SELECT R.ID_LOTE_ABATE",
    "                             FROM TAVRO_PEC.REGISTRO_ABATE R",
    "                            WHERE R.DATA_ABATE >= :DE",
    "                              AND R.DATA_ABATE < :ATE",
    QStringLiteral("                              AND R.ID_LINHA_PRODUCAO IN (SELECT NUMERO FROM TAVRO.CLAUSULA_IN "
                   "WHERE CHAVE = %1))")
        .arg(kChaveLinhas),
};

void periodo(db::Query& q, int de, int ate)
{
    q.paramByName(QStringLiteral("DE")).setAsDate(de);
    q.paramByName(QStringLiteral("ATE")).setAsDate(ate + 1.0);
}

QString texto(const db::Field& f) { return f.isNull() ? QString() : f.asString().trimmed(); }
double numero(const db::Field& f) { return f.isNull() ? 0.0 : f.asFloat(); }

} // namespace

QStringList sqlMeias()
{
    QStringList s = {
        "SELECT I.ID_REGISTRO_ABATE,",
        "       I.BANDA,",
        "       I.DATA_ABATE,",
        "       I.ID_LINHA_PRODUCAO,",
        "       I.ID_CAMARA,",
        "       I.VALOR_PH,",
        "       O.ID_ENTIDADE_PECUARISTA,",
        "       O.ID_PROPRIEDADE_RURAL,",
        "       T.SEXO,",
        "       T.DENTICAO,",
        "       T.GRAXARIA,",
        "       " + ph_register::sql::conformePara() + " CONFORME_PARA",
        "  FROM (SELECT HI.ID_REGISTRO_ABATE,",
        "               HI.BANDA,",
        "               HI.VALOR_PH,",
        "               H.DATA_ABATE,",
        "               H.ID_LINHA_PRODUCAO,",
        "               H.ID_CAMARA,",
        // the half's last measurement in time: records with pH first, then the latest opening
        "               ROW_NUMBER() OVER (PARTITION BY HI.ID_REGISTRO_ABATE, HI.BANDA",
        "                                  ORDER BY DECODE(HI.VALOR_PH, NULL, 1, 0),",
        "                                           H.DATA_ABERTURA_CAMARA DESC,",
        "                                           HI.ID_HISTORICO_ABERTURA_CAMARA_ITEM DESC) ORDEM",
        "          FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H,",
        "               TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HI,",
        "               TAVRO_MAT.CAMARA C",
        "         WHERE HI.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA",
        "           AND H.ID_CAMARA = C.ID_CAMARA",
        "           AND C.ATIVO = 1",
        "           AND C.TIPO_CAMARA = 'C'",
    };
    for (const QString& l : kPeriodoAberturas)
        s << "        " + l;
    s << "       ) I,"
      << "       TAVRO_PEC.REGISTRO_ABATE R,"
      << "       TAVRO_PEC.LOTE_ABATE L,"
      << "       TAVRO_PEC.ORDEM_COMPRA_GADO O,"
      << "       TAVRO_PEC.TIPIFICACAO_GADO T,"
      << "       TAVRO_PEC.PARAMETROS P"
      << " WHERE I.ORDEM = 1"
      << "   AND R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE"
      << "   AND L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
      << "   AND O.ID_ORDEM_COMPRA_GADO (+) = L.ID_ORDEM_COMPRA_GADO"
      << "   AND T.ID_TIPIFICACAO_GADO (+) = R.ID_TIPIFICACAO"
      << "   AND P.CODIGO_EMPRESA (+) = R.CODIGO_EMPRESA";
    return s;
}

QStringList sqlPecuaristas()
{
    QStringList s = {
        "SELECT DISTINCT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME",
        "  FROM TAVRO_PEC.LOTE_ABATE L,",
        "       TAVRO_PEC.ORDEM_COMPRA_GADO O,",
        "       TAVRO_VEN.ENTIDADE E",
        " WHERE O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO",
        "   AND E.ID_ENTIDADE = O.ID_ENTIDADE_PECUARISTA",
    };
    return s << kLotesDoPeriodo;
}

QStringList sqlPropriedades()
{
    QStringList s = {
        "SELECT DISTINCT F.ID_PROPRIEDADE_RURAL, F.NOME, F.MUNICIPIO, F.UF, O.ID_ENTIDADE_PECUARISTA",
        "  FROM TAVRO_PEC.LOTE_ABATE L,",
        "       TAVRO_PEC.ORDEM_COMPRA_GADO O,",
        "       TAVRO_PEC.PROPRIEDADE_RURAL F",
        " WHERE O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO",
        "   AND F.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL",
    };
    return s << kLotesDoPeriodo;
}

QStringList sqlCamaras()
{
    return {"SELECT C.ID_CAMARA, C.NUMERO_CAMARA||' - '||C.DESCRICAO DESCRICAO_CAMARA", "  FROM TAVRO_MAT.CAMARA C",
            " WHERE C.TIPO_CAMARA = 'C'"};
}

QStringList sqlDestinos()
{
    return {"SELECT D.SIGLA, D.DESCRICAO", "  FROM TAVRO_PEC.DESTINO_ABATE D", " WHERE D.TIPO_DESTINO = 'P'",
            "   AND D.ATIVO = 1", " ORDER BY D.PRIORIDADE, D.SIGLA"};
}

QStringList sqlLinhas()
{
    return {"SELECT L.ID_LINHA_PRODUCAO, L.DESCRICAO, E.CODIGO_EMPRESA, E.RAZAO_SOCIAL",
            "  FROM TAVRO_PCP.LINHA_PRODUCAO L,",
            "       TAVRO_FIS.EMPRESA E",
            " WHERE E.CODIGO_EMPRESA = L.CODIGO_EMPRESA",
            QStringLiteral("   AND L.ID_LINHA_PRODUCAO IN (SELECT NUMERO FROM TAVRO.CLAUSULA_IN WHERE CHAVE = %1)")
                .arg(kChaveLinhas),
            " ORDER BY E.CODIGO_EMPRESA, L.DESCRICAO"};
}

Dados leDados(db::Connection& conexao, int de, int ate, const std::vector<double>& linhas)
{
    Dados d;
    d.de = de;
    d.ate = ate;

    DeleteClausulaIn(conexao, kChaveLinhas);
    for (double l : linhas)
        InsertClausulaIn(conexao, kChaveLinhas, db::Variant::fromDouble(l));

    db::Query q(&conexao);
    q.setSql(sqlLinhas());
    q.open();
    QStringList empresas;
    for (; !q.eof(); q.next()) {
        d.linhas << QStringLiteral("%1 - %2").arg(QString::number(q.field(0).asFloat(), 'g', 15), texto(q.field(1)));
        const QString e =
            QStringLiteral("%1 - %2").arg(QString::number(q.field(2).asFloat(), 'g', 15), texto(q.field(3)));
        if (!empresas.contains(e))
            empresas << e;
    }
    q.close();
    d.empresa = empresas.join(QStringLiteral("; "));

    q.setSql(sqlDestinos());
    q.open();
    for (; !q.eof(); q.next())
        d.destinos.push_back({texto(q.field(0)), texto(q.field(1))});
    q.close();

    q.setSql(sqlMeias());
    periodo(q, de, ate);
    q.open();
    std::map<QString, int> bits; // "Conforme Para" code -> bit
    for (std::size_t i = 0; i < d.destinos.size(); ++i)
        bits.emplace(d.destinos[i].sigla, int(i));
    for (; !q.eof(); q.next()) {
        MeiaPh m;
        m.carcaca = std::llround(q.field(0).asFloat());
        m.lado = q.field(1).asInteger();
        m.dia = int(std::floor(q.field(2).asDateTime()));
        m.linha = numero(q.field(3));
        m.camara = numero(q.field(4));
        if (!q.field(5).isNull())
            m.phCentesimos = int(std::llround(q.field(5).asFloat() * 100.0));
        m.pecuarista = numero(q.field(6));
        m.propriedade = numero(q.field(7));
        m.sexo = texto(q.field(8));
        m.denticao = q.field(9).isNull() ? -1 : q.field(9).asInteger();
        // a carcass to rendering shows its reason there, and conforms to no destination
        if (numero(q.field(10)) != 1 && !q.field(11).isNull()) {
            for (const QString& c : q.field(11).asString().split(u',', Qt::SkipEmptyParts)) {
                const QString sigla = c.trimmed();
                auto it = bits.find(sigla);
                if (it == bits.end() && bits.size() < 64) { // listed by the server, not an active "P" one
                    it = bits.emplace(sigla, int(d.destinos.size())).first;
                    d.destinos.push_back({sigla, QString()});
                }
                if (it != bits.end())
                    m.conformes |= std::uint64_t(1) << it->second;
            }
        }
        d.meias.push_back(std::move(m));
    }
    q.close();

    q.setSql(sqlPecuaristas());
    periodo(q, de, ate);
    q.open();
    for (; !q.eof(); q.next())
        d.pecuaristas[q.field(0).asFloat()] = {numero(q.field(1)), texto(q.field(2))};
    q.close();

    q.setSql(sqlPropriedades());
    periodo(q, de, ate);
    q.open();
    for (; !q.eof(); q.next())
        d.propriedades[q.field(0).asFloat()] = {texto(q.field(1)), texto(q.field(2)), texto(q.field(3)),
                                                numero(q.field(4))};
    q.close();

    q.setSql(sqlCamaras());
    q.open();
    for (; !q.eof(); q.next())
        d.camaras[q.field(0).asFloat()] = texto(q.field(1));
    q.close();
    return d;
}

} // namespace qualidade
