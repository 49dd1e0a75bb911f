// The pH register's statement texts: the fixed statements line by line, the condition blocks
// several of them share, and the statements composed at run time.
#include "RMapaRegistroPHV6Sql.h"

#include <QRegularExpression>

#include <cmath>

namespace ph_register::sql {

QString conformePara()
{
    return QStringLiteral(
        "SUBSTR(DECODE(T.GRAXARIA,1,T.MOTIVO_DESCLASSIFICACAO,TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_"
        "REGISTRO_ABATE, DECODE(P.UTILIZA_DESCLASSIFICACAO_BANDA , 1 , DECODE(I.BANDA,1,'A','B') , 'AB'))),1,100)");
}

namespace {

// --- condition blocks shared by several statements -------------------------------------------

// The carcass's classification result decides, not the half's.
const QStringList kSituacao = {
    "   AND (", "      ((:SITUACAO = 0) AND (R.RESULTADO_CLASSIFICACAO = 'EX'))",
    "      OR", "      ((:SITUACAO = 1) AND (R.RESULTADO_CLASSIFICACAO <> 'EX'))",
    "      OR", "      (:SITUACAO = 2)",
    "       )",
};

const QStringList kProcedencia = {
    "   AND (((:FILTRARPROCEDENCIA = 1) AND",
    "         (DA.SIGLA IN (SELECT CARACTER FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 3))) OR",
    "        (:FILTRARPROCEDENCIA = 0))",
};

QStringList filtroLote(const char* alias)
{
    return {
        "   AND (((:FILTRARLOTE = 1) AND",
        QStringLiteral("         (%1.SEQUENCIA IN (SELECT NUMERO FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 4))) OR")
            .arg(QLatin1String(alias)),
        "        (:FILTRARLOTE = 0))",
    };
}

const QStringList kCamara = {
    "   AND (((:FILTRARCAMARA = 1) AND",
    "         (C.CODIGO_CAMARA IN (SELECT NUMERO FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 2))) OR",
    "        (:FILTRARCAMARA = 0))",
};

// The chamber openings of a line and day with their items, as the master and the anomalies
// statement join them (FROM list and the joins before the pH destination line).
const QStringList kFromAberturas = {
    "  FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H,",
    "       TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HI,",
    "       TAVRO_PEC.REGISTRO_ABATE R,",
    "       TAVRO_PEC.LOTE_ABATE LO,",
    "       TAVRO_PEC.DESTINO_ABATE DA,",
    "       TAVRO_PEC.PARAMETROS P,",
    "       TAVRO_PCP.LINHA_PRODUCAO L,",
    "       TAVRO_MAT.CAMARA C,",
    "       TAVRO_FIS.EMPRESA EMP,",
    "       TAVRO_VEN.ENTIDADE E",
    " WHERE H.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO",
    "   AND H.ID_CAMARA = C.ID_CAMARA",
    "   AND H.ID_ENTIDADE_FUNCIONARIO = E.ID_ENTIDADE (+)",
    "   AND P.CODIGO_EMPRESA (+) = EMP.CODIGO_EMPRESA",
    "   AND L.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA",
};

// The conditions after the slaughter date in the master and the anomalies statement.
QStringList filtrosAberturas()
{
    QStringList s = kSituacao;
    s << "   AND LO.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
      << "   AND R.ID_REGISTRO_ABATE = HI.ID_REGISTRO_ABATE"
      << "   AND H.ID_HISTORICO_ABERTURA_CAMARA = HI.ID_HISTORICO_ABERTURA_CAMARA"
      << "   AND C.ATIVO = 1"
      << "   AND C.TIPO_CAMARA = 'C'";
    s << kCamara << kProcedencia << filtroLote("LO");
    return s;
}

// The pH destination of each side: side A the carcass's, else the lot's; side B its own, else
// the carcass's, else the lot's.
const QString kDestinoLadoA = "   AND DA.ID_DESTINO_ABATE             = NVL(r.procedencia_ph, L.ID_DESTINO_ABATE)";
const QString kDestinoLadoB =
    "   AND DA.ID_DESTINO_ABATE             = NVL(nvl(r.procedencia_ph_b,r.procedencia_ph), L.ID_DESTINO_ABATE)";

// The status text: the rendering reason, or the destinations the carcass (or side) conforms to.
const QString kStatus2 = "       " + conformePara() + " STATUS2,";

// --- the per-side branches of the union statements --------------------------------------------

QStringList relatorioItemBranch(int banda)
{
    QStringList s = {
        "SELECT I.ID_HISTORICO_ABERTURA_CAMARA,",
        "       L.SEQUENCIA NUMERO_LOTE,",
        "       R.SEQUENCIA_ABATE SEQUENCIAL,",
        "       DECODE(I.BANDA,1,'A','B') BANDA,",
        "       NVL(D.NUMERO_DIA,R.NUMERO_BRINCO) NUMERO_DIA,",
        "       I.VALOR_PH,",
        "       i.resultado_classificacao  STATUS1,",
        kStatus2,
        "       L.SEQUENCIA LOTE,",
        "       R.SEQUENCIA_ABATE ||'-'||DECODE(I.BANDA,1,'A','B')  SEQUENCIA_ABATE,",
        "       DA.CLASSIFICACAO_RASTREABILIDADE,",
        "       DA.SIGLA PROCEDENCIA,",
        "       SUBSTR(TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, "
        "0, DECODE(P.UTILIZA_DESCLASSIFICACAO_BANDA , 1 , DECODE(I.BANDA,1,'A','B') , 'AB') ),0,40) ANOMALIAS",
        "  FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I,",
        "       TAVRO_PEC.REGISTRO_ABATE R,",
        "       TAVRO_PEC.LOTE_ABATE L,",
        "       TAVRO_PEC.DIA D,",
        "       TAVRO_PEC.DESTINO_ABATE DA,",
        "       TAVRO_PEC.TIPIFICACAO_GADO T ,",
        "       TAVRO_PEC.PARAMETROS P",
        " WHERE I.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE",
        "   AND P.CODIGO_EMPRESA = R.CODIGO_EMPRESA",
        "   AND R.ID_LOTE_ABATE = L.ID_LOTE_ABATE",
    };
    s << kSituacao;
    s << "   AND R.ID_DIA = D.ID_DIA (+)"
      << "   AND I.ID_HISTORICO_ABERTURA_CAMARA = :ID_HISTORICO_ABERTURA_CAMARA"
      << (banda == 1 ? kDestinoLadoA : kDestinoLadoB)
      << "   AND R.ID_TIPIFICACAO                = T.ID_TIPIFICACAO_GADO"
      << QStringLiteral("   and i.banda = %1").arg(banda);
    s << kProcedencia << filtroLote("L");
    return s;
}

QStringList lotesBranch(int banda)
{
    QStringList s = {
        "SELECT I.ID_HISTORICO_ABERTURA_CAMARA,",
        "       L.SEQUENCIA NUMERO_LOTE,",
        "       R.SEQUENCIA_ABATE SEQUENCIAL,",
        "       DECODE(I.BANDA,1,'A','B') BANDA,",
        "       D.NUMERO_DIA,",
        "       I.VALOR_PH,",
        "       I.RESULTADO_CLASSIFICACAO STATUS,",
        "       L.SEQUENCIA LOTE,",
        "       R.SEQUENCIA_ABATE ||'-'||DECODE(I.BANDA,1,'A','B')  SEQUENCIA_ABATE,",
        "       DA.CLASSIFICACAO_RASTREABILIDADE,",
        "       DA.SIGLA PROCEDENCIA",
        "  FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I,",
        "       TAVRO_PEC.REGISTRO_ABATE R,",
        "       TAVRO_PEC.LOTE_ABATE L,",
        "       TAVRO_PEC.DIA D,",
        "       TAVRO_PEC.DESTINO_ABATE DA",
        " WHERE I.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE",
        "   AND R.ID_LOTE_ABATE = L.ID_LOTE_ABATE",
    };
    s << kSituacao;
    s << "   AND R.ID_DIA = D.ID_DIA (+)"
      << "   AND I.ID_HISTORICO_ABERTURA_CAMARA = :ID_HISTORICO_ABERTURA_CAMARA"
      << (banda == 1 ? kDestinoLadoA : kDestinoLadoB) << QStringLiteral("   and i.banda = %1").arg(banda);
    s << kProcedencia << filtroLote("L");
    return s;
}

// The branch of the totals statements; the grand totals add the key-8 condition and leave the
// chamber opening's own condition out.
QStringList totalBranch(int banda, bool geral)
{
    QStringList s = {
        "SELECT i.Id_Historico_Abertura_Camara,",
        "       to_char(l.sequencia,'00')||'-'||to_char(r.sequencia_abate,'0000')||'-'||i.banda lote_seq_banda,",
        "       d.numero_dia,",
        "       i.valor_ph,",
        "       i.resultado_classificacao  STATUS1 ,",
        kStatus2,
        "       i.banda",
        "  FROM tavro_pec.historico_abertura_camara_item i,",
        "       tavro_pec.registro_abate r,",
        "       tavro_pec.lote_abate l,",
        "       tavro_pec.dia d,",
        "       tavro_pec.tipificacao_gado t ,",
        "       tavro_pec.destino_abate da,",
        "       tavro_pec.parametros p",
        " WHERE i.id_registro_abate = r.id_registro_abate",
        "   AND r.id_lote_abate = l.id_lote_abate",
        "   AND p.codigo_empresa = r.codigo_empresa",
        "   AND r.id_dia = d.id_dia (+)",
    };
    if (!geral)
        s << "   AND i.Id_Historico_Abertura_Camara = :Id_Historico_Abertura_Camara";
    s << "   AND r.id_tipificacao = t.id_tipificacao_gado" << (banda == 1 ? kDestinoLadoA : kDestinoLadoB)
      << QStringLiteral("   and i.banda = %1").arg(banda);
    s << kSituacao << kProcedencia << filtroLote("L");
    if (geral)
        s << "   and exists (select 1 from tavro.clausula_in ci where ci.numero = i.id_historico_abertura_camara and "
             "chave = 8)";
    return s;
}

QStringList anomaliasBranch(int banda)
{
    QStringList s = {
        "SELECT SUBSTR(TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, "
        "0, DECODE(P.UTILIZA_DESCLASSIFICACAO_BANDA , 1 , DECODE(HI.BANDA,1,'A','B') , 'AB') ),0,40) ANOMALIAS,",
        "       DA.SIGLA",
    };
    s << kFromAberturas;
    s << (banda == 1 ? "   AND DA.ID_DESTINO_ABATE             = NVL(r.procedencia_ph, lo.ID_DESTINO_ABATE)"
                     : "   AND DA.ID_DESTINO_ABATE             = nvl(NVL(r.procedencia_ph_b,r.procedencia_ph), "
                       "lo.ID_DESTINO_ABATE)")
      << QStringLiteral("   and hi.banda =%1").arg(banda) << "   AND H.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"
      << "   AND H.DATA_ABATE = :DATA_ABATE";
    s << filtrosAberturas();
    return s;
}

// The head of both totals statements, down to the innermost FROM(.
QStringList totalHead()
{
    return {
        "SELECT /*PRG#8431*/ status,",
        "       decode(status1, 'EX', 'Número de Carcaças Aprovadas:', 'Número de Carcaças Reprovadas:') situacao,",
        "       quantidade,",
        "       SUM(quantidade) over() qtde_total",
        "  FROM (",
        "SELECT t.status1,",
        "       t.STATUS2 STATUS,",
        "       count(t.banda) quantidade",
        "  FROM(",
        "SELECT",
        "       DISTINCT x.*",
        " FROM(",
    };
}

} // namespace

QStringList linhaProducao()
{
    QStringList s = {
        "select /*PRG#8431*/ *",
        " from(",
        "select l.id_linha_producao,",
        "       l.codigo_empresa,",
        "       l.descricao descricao,",
        "       decode(l.codigo_empresa, TAVRO.PKG_TAVRO.Get_Empresa, 1, 2) campo_ordem",
        "from tavro_pcp.linha_producao l,",
        "     tavro_fis.empresa e",
        "where l.codigo_empresa = e.codigo_empresa",
        "  AND l.Ativa=1",
        "  AND TAVRO.PERMISSAO_EMPRESA( e.codigo_empresa) = 1",
        "  AND l.tipo_processo = 'M'",
        ")order by campo_ordem, descricao",
    };
    // The stored text ends with lines that are empty or hold one blank.
    s << ""
      << " "
      << ""
      << " "
      << ""
      << " ";
    return s;
}

QStringList relatorio()
{
    QStringList s = {
        "SELECT * /*PRG#8431*/ FROM (",
        "SELECT DISTINCT H.*,",
        "       'Serviço de Inspeção Federal - '||CASE WHEN (NOT (L.SIF IS NULL)) AND (NOT (L.LOCAL_PRODUCAO IS NULL)) "
        "THEN",
        "                                 L.SIF||' - '||L.LOCAL_PRODUCAO",
        "                         ELSE (EMP.SIF||' - '|| NVL(L.LOCAL_PRODUCAO,(EMP.CIDADE || '-' || EMP.UF))) END SIF,",
        "       L.DESCRICAO DESCRICAO_LINHA,",
        "       C.CODIGO_CAMARA,",
        "       C.NUMERO_CAMARA||' - '||C.DESCRICAO DESCRICAO_CAMARA,",
        "       E.CODIGO_ENTIDADE,",
        "       E.NOME NOME_ENTIDADE,",
        "       TRIM(USER) USUARIO,",
        "       REPLACE( TO_CHAR(TAVRO.HORAS(TAVRO.DIFERENCA_DATA_HORA(H.DATA_ABERTURA_CAMARA, "
        "H.DATA_FECHAMENTO_CAMARA)) , 'FM999900D00') , ',', ':' ) TOTAL_HORAS,",
        "       DECODE(H.MATURACAO,1,'MATURAÇÃO','SEM MATURAÇÃO') DESC_MATURACA,",
        "       DECODE(:SITUACAO,0,'Conforme',DECODE(:SITUACAO,1,'Não Conforme','Todas')) SITUACAO_FILTRO,",
        "       P.OBSERVACAO_CHECAGEM_PH,",
        "       (COUNT(*) OVER(PARTITION BY C.DESCRICAO ORDER BY C.DESCRICAO))/2 TOTAL_CABECAS_CAMARA",
    };
    s << kFromAberturas;
    s << "   AND DA.ID_DESTINO_ABATE             = NVL(R.PROCEDENCIA_PH, LO.ID_DESTINO_ABATE)"
      << "   AND H.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"
      << "   AND H.DATA_ABATE = :DATA_ABATE";
    s << filtrosAberturas();
    s << ")"
      << "ORDER BY DESCRICAO_CAMARA";
    return s;
}

QStringList relatorioItem()
{
    QStringList s = {
        "SELECT /*PRG#8431*/ DISTINCT T.*,",
        "       MAX(T.LOTE) OVER(PARTITION BY T.LOTE, T.SEQUENCIAL, T.BANDA ORDER BY T.LOTE, T.SEQUENCIAL, T.BANDA),",
        "       COUNT(*) OVER(PARTITION BY DESCRICAO_CAMARA, STATUS ORDER BY DESCRICAO_CAMARA, STATUS) TOTAL_CABECAS",
        "  FROM(",
        "SELECT",
        "       H.ID_CAMARA,",
        "       C.CODIGO_CAMARA,",
        "       C.NUMERO_CAMARA||' - '||C.DESCRICAO DESCRICAO_CAMARA,",
        "       X.LOTE,",
        "       X.SEQUENCIAL,",
        "       X.BANDA,",
        "       X.NUMERO_DIA,",
        "       X.VALOR_PH,",
        "       X.STATUS1,",
        "       X.STATUS2 STATUS,",
        "       X.SEQUENCIA_ABATE,",
        "       X.CLASSIFICACAO_RASTREABILIDADE,",
        "       X.PROCEDENCIA,",
        "       X.ANOMALIAS,",
        "       X.ID_HISTORICO_ABERTURA_CAMARA",
        " FROM(",
    };
    s << relatorioItemBranch(1) << "union all" << relatorioItemBranch(2);
    s << "      )X,"
      << "       TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H,"
      << "       TAVRO_MAT.CAMARA C"
      << " WHERE H.ID_CAMARA = C.ID_CAMARA"
      << "   AND H.ID_HISTORICO_ABERTURA_CAMARA = NVL(X.ID_HISTORICO_ABERTURA_CAMARA,H.ID_HISTORICO_ABERTURA_CAMARA)"
      << "   AND H.ID_CAMARA = :ID_CAMARA"
      << ")T"
      << "ORDER BY T.LOTE, T.SEQUENCIAL, T.BANDA";
    return s;
}

QStringList lotes()
{
    QStringList s = {
        "SELECT /*PRG#8431*/ DISTINCT T.LOTE",
        "  FROM(",
        "SELECT",
        "       H.ID_CAMARA,",
        "       C.NUMERO_CAMARA,",
        "       C.NUMERO_CAMARA||' - '||C.DESCRICAO DESCRICAO_CAMARA,",
        "       X.LOTE,",
        "       X.SEQUENCIAL,",
        "       X.BANDA,",
        "       X.NUMERO_DIA,",
        "       X.VALOR_PH,",
        "       X.STATUS,",
        "       X.SEQUENCIA_ABATE,",
        "       X.CLASSIFICACAO_RASTREABILIDADE",
        " FROM(",
    };
    s << lotesBranch(1) << "union all" << lotesBranch(2);
    s << "      )X,"
      << "       TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H,"
      << "       TAVRO_MAT.CAMARA C"
      << " WHERE H.ID_CAMARA = C.ID_CAMARA"
      << "   AND H.ID_HISTORICO_ABERTURA_CAMARA = NVL(X.ID_HISTORICO_ABERTURA_CAMARA,H.ID_HISTORICO_ABERTURA_CAMARA)"
      << "   AND H.ID_CAMARA = :ID_CAMARA"
      << ")T"
      << "ORDER BY T.LOTE";
    return s;
}

QStringList total()
{
    QStringList s = totalHead();
    s << totalBranch(1, false) << "union all" << totalBranch(2, false);
    s << "      )x,"
      << "       tavro_pec.historico_abertura_camara h"
      << " WHERE h.Id_Historico_Abertura_Camara = nvl(x.Id_Historico_Abertura_Camara,h.Id_Historico_Abertura_Camara)"
      << "   and h.id_camara = :id_camara"
      << ")t"
      << " GROUP BY t.status1, t.status2"
      << ")";
    return s;
}

QStringList legenda()
{
    return {
        "SELECT  /*PRG#8431*/",
        "        CLASSIFICACAO_RASTREABILIDADE",
        "       ,DESCRICAO",
        "       ,DECODE(MATURACAO,0,PH,PH_MATURADO) PH",
        "       ,MINIMO_PH",
        "       ,LIMITE_PH",
        "       ,MINIMO_PH_MATURADO",
        "       ,LIMITE_PH_MATURADO",
        "       ,ID_CAMARA",
        "       ,DESCRICAO_PH",
        "       ,MATURACAO",
        "FROM (",
        "SELECT  A.CLASSIFICACAO_RASTREABILIDADE",
        "       ,A.SIGLA||' - '||A.DESCRICAO DESCRICAO",
        "       ,CASE WHEN (A.MINIMO_PH IS NOT NULL) AND (A.LIMITE_PH IS NOT NULL) THEN",
        "                 '>= '||to_char(A.MINIMO_PH, 'FM999G999G999D90')||' E <= '||to_char(A.LIMITE_PH, "
        "'FM999G999G999D90')",
        "               WHEN (A.MINIMO_PH IS NOT NULL) THEN",
        "                 '>= '||to_char(A.MINIMO_PH, 'FM999G999G999D90')",
        "               WHEN (A.LIMITE_PH IS NOT NULL) THEN",
        "                 '<= '||to_char(A.LIMITE_PH, 'FM999G999G999D90')",
        "         END PH",
        "         ,CASE WHEN (A.MINIMO_PH_MATURADO IS NOT NULL) AND (A.LIMITE_PH_MATURADO IS NOT NULL) THEN",
        "                 '>= '||to_char(A.MINIMO_PH_MATURADO, 'FM999G999G999D90')||' E <= "
        "'||to_char(A.LIMITE_PH_MATURADO, 'FM999G999G999D90')",
        "               WHEN (A.MINIMO_PH_MATURADO IS NOT NULL) THEN",
        "                 '>= '||to_char(A.MINIMO_PH_MATURADO, 'FM999G999G999D90')",
        "               WHEN (A.LIMITE_PH_MATURADO IS NOT NULL) THEN",
        "                 '<= '||to_char(A.LIMITE_PH_MATURADO, 'FM999G999G999D90')",
        "         END PH_MATURADO",
        "       ,A.MINIMO_PH",
        "       ,A.LIMITE_PH",
        "       ,A.MINIMO_PH_MATURADO",
        "       ,A.LIMITE_PH_MATURADO",
        "       ,C.ID_CAMARA",
        "       ,DECODE(H.MATURACAO,0,'pH Aceito','pH Aceito Maturacao') DESCRICAO_PH",
        "       ,H.MATURACAO",
        "  FROM  TAVRO_PEC.DESTINO_ABATE A,",
        "        TAVRO_MAT.CAMARA C,",
        "        TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HA,",
        "        TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H",
        " WHERE A.CLASSIFICACAO_RASTREABILIDADE IS NOT NULL",
        "   AND A.ID_DESTINO_ABATE = HA.ID_DESTINO_ABATE",
        "   AND H.ID_HISTORICO_ABERTURA_CAMARA = HA.ID_HISTORICO_ABERTURA_CAMARA",
        "   AND H.ID_CAMARA = C.ID_CAMARA",
        "   AND H.ID_CAMARA = :ID_CAMARA",
        "   AND H.ID_HISTORICO_ABERTURA_CAMARA = :ID_HISTORICO_ABERTURA_CAMARA",
        "   AND A.SIGLA IN (SELECT CARACTER FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 5)",
        ")",
        " GROUP BY  CLASSIFICACAO_RASTREABILIDADE",
        "          ,DESCRICAO",
        "          ,DECODE(MATURACAO,0,PH,PH_MATURADO)",
        "          ,MINIMO_PH",
        "          ,LIMITE_PH",
        "          ,MINIMO_PH_MATURADO",
        "          ,LIMITE_PH_MATURADO",
        "          ,ID_CAMARA",
        "          ,DESCRICAO_PH",
        "          ,MATURACAO",
        " ORDER BY CLASSIFICACAO_RASTREABILIDADE",
    };
}

QStringList anomalias()
{
    QStringList s = {"SELECT * /*PRG#8431*/ FROM ("};
    s << anomaliasBranch(1) << "union all" << anomaliasBranch(2) << ")";
    return s;
}

QStringList legendaAnomalias()
{
    return {
        "SELECT MD.CODIGO, MD.DESCRICAO , SUM(CL.NUMERO) QTDE",
        "  FROM TAVRO_PEC.MOTIVO_DESCLASSIFICACAO MD, TAVRO.CLAUSULA_IN CL",
        " WHERE TO_CHAR(CL.CARACTER) = MD.CODIGO",
        "   AND CL.CHAVE = 6",
        " GROUP BY MD.CODIGO, MD.DESCRICAO",
        " ORDER BY MD.CODIGO",
    };
}

QStringList totalGeral()
{
    // The leading comment (an example of key 8's rows) is part of the stored text.
    QStringList s = {
        "/*",
        "insert into tavro.clausula_in (CHAVE,NUMERO)",
        " select 8, 5550 from dual union",
        " select 8, 5551 from dual union",
        " select 8, 5552 from dual ;",
        "*/",
    };
    s << totalHead();
    s << totalBranch(1, true) << "union all" << totalBranch(2, true);
    s << "      )x"
      << ")t"
      << " GROUP BY t.status1, t.status2"
      << ")";
    return s;
}

QStringList emissaoRelatorio()
{
    return {"select data_emissao_relatorio", "  from tavro_pec.parametros", "  where codigo_empresa = :codigo_empresa"};
}

QStringList inserirTextoQuantidade()
{
    return {"INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)", "VALUES ( :CHAVE , :HABILITACAO, :QTDE )"};
}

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
