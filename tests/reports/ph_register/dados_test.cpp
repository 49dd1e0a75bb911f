// The pH register's statements on small hand-made plants, each fixture showing one rule.
#include "planta_teste.h"
#include "tests/qt_printers.h"

#include "data/RotinasServidor.h"
#include "reports/ph_register/RMapaRegistroPHV6DataSets.h"
#include "reports/ph_register/RMapaRegistroPHV6Sql.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ph_teste;
using ph_register::Filtros;
using ph_register::RMapaRegistroPHV6DataSets;

namespace {

// The rows of a data set, the named fields of each joined by '|'.
QStringList linhas(db::DataSet& ds, const QStringList& campos)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList valores;
        for (const QString& c : campos)
            valores << ds.fieldByName(c).asString();
        out << valores.join(u'|');
    }
    return out;
}

// Every detail row of the run, whatever master row is current: walks the master.
QStringList todosItens(RMapaRegistroPHV6DataSets& d, const QStringList& campos)
{
    QStringList out;
    for (d.cds_Relatorio.first(); !d.cds_Relatorio.eof(); d.cds_Relatorio.next())
        out << linhas(d.cds_RelatorioItem, campos);
    return out;
}

// A plant with one company, one line, destinations UE (class A, 5,5-5,8, matured 5,5-6,0),
// CHI (class B, 5,5-6,0), MI (no class, no range); lots 1 (destination MI) and 2 (UE); chambers
// 1 and 2; a normal typification and one sent to rendering.
class Dados : public ::testing::Test {
protected:
    void SetUp() override
    {
        p.empresa(1);
        p.linha(1, 1);
        p.camara(1, 101, "01", "RESFRIAMENTO A");
        p.camara(2, 102, "02", "RESFRIAMENTO B");
        p.destino(1, "UE", "A", "5.5", "5.8", "5.5", "6.0");
        p.destino(2, "CHI", "B", "5.5", "6.0");
        p.destino(3, "MI", "", "NULL", "NULL");
        p.lote(1, 1, 1, 3);
        p.lote(2, 1, 2, 1);
        p.tipificacao(1);
        p.tipificacao(2, 1, "CONTUSÃO GENERALIZADA");
        p.motivo(12, "PH ALTO");
        p.motivo(15, "HEMATOMA");
    }

    // A carcass with both halves in an opening.
    void carcaca(PlantaTeste::Carcaca c, int abertura, double phA = 5.6, double phB = 5.6)
    {
        p.carcaca(c);
        p.meia(abertura, c.id, 1, phA);
        p.meia(abertura, c.id, 2, phB);
    }

    RMapaRegistroPHV6DataSets& abre(Filtros f = {}, double data = dia(14))
    {
        if (!lib)
            lib = p.biblioteca();
        dados = std::make_unique<RMapaRegistroPHV6DataSets>(&lib->DBXConnection);
        if (dados->abrirRelatorio(1, data, f))
            dados->carregarItens(f);
        return *dados;
    }

    void lista(int chave, const QList<db::Variant>& valores)
    {
        if (!lib)
            lib = p.biblioteca();
        DeleteClausulaIn(lib->DBXConnection, chave);
        for (const db::Variant& v : valores)
            InsertClausulaIn(lib->DBXConnection, chave, v);
    }

    PlantaTeste p;
    std::unique_ptr<TGlobal_Library> lib;
    std::unique_ptr<RMapaRegistroPHV6DataSets> dados;
};

const QStringList kSeqBanda = {QStringLiteral("SEQUENCIAL"), QStringLiteral("BANDA")};

} // namespace

TEST_F(Dados, SituationFollowsTheCarcassResult)
{
    p.abertura(10, 1);
    carcaca({.id = 1, .sequencia = 1, .resultado = "EX"}, 10);
    carcaca({.id = 2, .sequencia = 2, .resultado = "NC"}, 10);
    carcaca({.id = 3, .sequencia = 3, .resultado = ""}, 10); // no result
    // The half's own result does not decide: carcass 1 stays "Conforme" with a rejected half.
    p.sql("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET RESULTADO_CLASSIFICACAO = 'NC' WHERE ID_REGISTRO_ABATE "
          "= 1 AND BANDA = 2");
    const std::pair<int, QStringList> casos[] = {
        {0, {"1|A", "1|B"}},
        {1, {"2|A", "2|B"}},
        {2, {"1|A", "1|B", "2|A", "2|B", "3|A", "3|B"}},
    };
    for (const auto& [situacao, esperado] : casos) {
        auto& d = abre({.situacao = situacao});
        EXPECT_EQ(todosItens(d, kSeqBanda), esperado) << "SITUACAO " << situacao;
        EXPECT_EQ(d.cds_Relatorio.fieldByName(QStringLiteral("SITUACAO_FILTRO")).asString(),
                  (QStringList{"Conforme", "Não Conforme", "Todas"}[situacao]));
    }
}

TEST_F(Dados, PhDestinationPerSideAndTheMastersSideARule)
{
    p.abertura(10, 1);
    carcaca({.id = 1, .lote = 1, .sequencia = 1, .procedenciaPh = 1, .procedenciaPhB = 2}, 10); // A UE, B CHI
    carcaca({.id = 2, .lote = 1, .sequencia = 2, .procedenciaPh = 2}, 10); // B falls back to the carcass's
    carcaca({.id = 3, .lote = 2, .sequencia = 3}, 10);                     // both to the lot's (UE)
    carcaca({.id = 4, .lote = 1, .sequencia = 4}, 10);                     // the lot's MI
    auto& d = abre();
    EXPECT_EQ(
        todosItens(d, {"SEQUENCIAL", "BANDA", "PROCEDENCIA", "CLASSIFICACAO_RASTREABILIDADE"}),
        (QStringList{"1|A|UE|A", "1|B|CHI|B", "2|A|CHI|B", "2|B|CHI|B", "3|A|UE|A", "3|B|UE|A", "4|A|MI|", "4|B|MI|"}));

    // With only CHI under key 3, carcass 1 shows its side B alone; the master judges both sides
    // by side A's destination, so an opening whose carcasses are CHI only on side B is not listed.
    lista(3, {db::Variant::fromString(QStringLiteral("CHI"))});
    EXPECT_EQ(todosItens(abre({.filtrarProcedencia = 1}), kSeqBanda), (QStringList{"1|B", "2|A", "2|B"}));
    p.sql("DELETE FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE ID_REGISTRO_ABATE = 2");
    EXPECT_TRUE(abre({.filtrarProcedencia = 1}).cds_Relatorio.isEmpty());
}

TEST_F(Dados, LotAndChamberFiltersThroughTheirKeys)
{
    p.abertura(10, 1);
    p.abertura(20, 2);
    carcaca({.id = 1, .lote = 1, .sequencia = 1}, 10);
    carcaca({.id = 2, .lote = 2, .sequencia = 2}, 10);
    carcaca({.id = 3, .lote = 2, .sequencia = 3}, 20);
    lista(4, {db::Variant::fromInt32(2)});
    auto& porLote = abre({.filtrarLote = 1});
    EXPECT_EQ(todosItens(porLote, kSeqBanda), (QStringList{"2|A", "2|B", "3|A", "3|B"}));
    EXPECT_EQ(linhas(porLote.cds_Relatorio, {"CODIGO_CAMARA"}), (QStringList{"101", "102"}));

    lista(2, {db::Variant::fromInt32(102)});
    auto& porCamara = abre({.filtrarCamara = 1});
    EXPECT_EQ(linhas(porCamara.cds_Relatorio, {"ID_HISTORICO_ABERTURA_CAMARA", "DESCRICAO_CAMARA"}),
              (QStringList{"20|02 - RESFRIAMENTO B"}));
    EXPECT_EQ(todosItens(porCamara, kSeqBanda), (QStringList{"3|A", "3|B"}));
    // The filters' flags at 0 ignore what the keys hold.
    EXPECT_EQ(abre().cds_Relatorio.recordCount(), 2);
}

TEST_F(Dados, IdentificationRenderingAndTheCutsOfStatusAndReasons)
{
    p.abertura(10, 1);
    carcaca({.id = 1, .sequencia = 1, .numeroDia = "105000123456789"}, 10);
    carcaca({.id = 2, .sequencia = 2, .brinco = "BR777"}, 10); // no identification record
    const std::string longo(120, 'X');
    p.tipificacao(3, 1, longo);
    carcaca({.id = 3, .sequencia = 3, .tipificacao = 2}, 10);
    carcaca({.id = 4, .sequencia = 4, .tipificacao = 3}, 10);
    for (int codigo : {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112})
        p.motivo(codigo, "MOTIVO");
    for (int codigo : {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112})
        p.anomalia(2, 0, codigo); // "101,102,...,112" is 47 characters
    auto& d = abre();
    const QStringList itens = todosItens(d, {"SEQUENCIAL", "BANDA", "NUMERO_DIA", "STATUS", "ANOMALIAS"});
    ASSERT_EQ(itens.size(), 8);
    EXPECT_EQ(itens[0], "1|A|105000123456789|UE, CHI, MI|");
    EXPECT_EQ(itens[2], "2|A|BR777|UE, CHI, MI|101,102,103,104,105,106,107,108,109,110,");
    EXPECT_EQ(itens[4], "3|A|BR000|CONTUSÃO GENERALIZADA|");
    EXPECT_EQ(itens[6].section(u'|', 3, 3), QString(100, u'X'));
}

TEST_F(Dados, DestinationsAndReasonsPerSideWhenTheCompanyQualifiesBySide)
{
    p.abertura(10, 1);
    carcaca({.id = 1, .sequencia = 1}, 10, 5.6, 5.9); // side B above the EU limit
    p.anomalia(1, 2, 12);
    EXPECT_EQ(todosItens(abre(), {"BANDA", "STATUS", "ANOMALIAS"}), (QStringList{"A|CHI, MI|12", "B|CHI, MI|12"}));
    p.sql("UPDATE TAVRO_PEC__PARAMETROS SET UTILIZA_DESCLASSIFICACAO_BANDA = 1");
    EXPECT_EQ(todosItens(abre(), {"BANDA", "STATUS", "ANOMALIAS"}), (QStringList{"A|UE, CHI, MI|", "B|CHI, MI|12"}));
}

TEST_F(Dados, MasterColumnsHeadsAsHalfACountAndHours)
{
    p.camara(3, 103, "01", "RESFRIAMENTO A"); // same description as chamber 1
    p.abertura(10, 1, 1);
    p.abertura(30, 3, 0, 1, dia(14), dia(14, 8), dia(14, 9.25));
    carcaca({.id = 1, .sequencia = 1}, 10);
    p.carcaca({.id = 2, .sequencia = 2});
    p.meia(30, 2, 1, 5.7); // one half only: the count is odd
    auto& d = abre();
    QStringList master = linhas(d.cds_Relatorio, {"ID_HISTORICO_ABERTURA_CAMARA", "TOTAL_CABECAS_CAMARA", "TOTAL_HORAS",
                                                  "DESC_MATURACA", "USUARIO", "SIF", "NOME_ENTIDADE"});
    master.sort(); // one description: their order is not defined
    // Both chambers are "01 - RESFRIAMENTO A": three halves counted together.
    EXPECT_EQ(master,
              (QStringList{"10|1,5|24:30|MATURAÇÃO|QUALIDADE|Serviço de Inspeção Federal - 251 - Cidade-MT|",
                           "30|1,5|01:15|SEM MATURAÇÃO|QUALIDADE|Serviço de Inspeção Federal - 251 - Cidade-MT|"}));
    EXPECT_EQ(d.cds_Relatorio.fieldByName(QStringLiteral("TOTAL_CABECAS_CAMARA")).type(), db::FieldType::Double);
}

TEST_F(Dados, LegendListsClassedDestinationsUnderKey5WithTheirRanges)
{
    p.abertura(10, 1, 1); // with maturation: the matured range prints
    p.abertura(20, 2, 0);
    p.carcaca({.id = 1, .sequencia = 1});
    p.meia(10, 1, 1, 5.6, "EX", 1);
    p.meia(10, 1, 2, 5.6, "EX", 3); // MI has no class: never listed
    p.carcaca({.id = 2, .sequencia = 2});
    p.meia(20, 2, 1, 5.6, "EX", 1);
    p.meia(20, 2, 2, 5.9, "EX", 2);
    auto& d = abre();
    lista(5, {db::Variant::fromString(QStringLiteral("UE")), db::Variant::fromString(QStringLiteral("MI")),
              db::Variant::fromString(QStringLiteral("CHI"))});
    d.abrirLegenda();
    EXPECT_EQ(linhas(d.CDS_Legenda, {"CLASSIFICACAO_RASTREABILIDADE", "DESCRICAO", "PH", "DESCRICAO_PH"}),
              (QStringList{"A|UE - DESTINO UE|>= 5,50 E <= 6,00|pH Aceito Maturacao"}));
    d.cds_Relatorio.next();
    d.abrirLegenda();
    EXPECT_EQ(
        linhas(d.CDS_Legenda, {"DESCRICAO", "PH", "DESCRICAO_PH"}),
        (QStringList{"UE - DESTINO UE|>= 5,50 E <= 5,80|pH Aceito", "CHI - DESTINO CHI|>= 5,50 E <= 6,00|pH Aceito"}));
    lista(5, {db::Variant::fromString(QStringLiteral("CHI"))});
    d.abrirLegenda();
    EXPECT_EQ(linhas(d.CDS_Legenda, {"DESCRICAO"}), (QStringList{"CHI - DESTINO CHI"}));
}

TEST_F(Dados, TotalsPerOpeningAndGrandTotalsOverKey8)
{
    p.abertura(10, 1);
    p.abertura(20, 2);
    carcaca({.id = 1, .sequencia = 1}, 10);
    carcaca({.id = 2, .sequencia = 2}, 10, 5.6, 6.5);
    p.sql("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET RESULTADO_CLASSIFICACAO = 'NC' WHERE ID_REGISTRO_ABATE "
          "= 2 AND BANDA = 2");
    carcaca({.id = 3, .sequencia = 3}, 20);
    auto& d = abre();
    d.abrirTotal({});
    // Carcass 2 conforms to nothing as a whole (its side B is rejected): its halves count apart.
    QStringList totais = linhas(d.CDS_Total, {"SITUACAO", "STATUS", "QUANTIDADE", "QTDE_TOTAL"});
    totais.sort();
    EXPECT_EQ(totais, (QStringList{"Número de Carcaças Aprovadas:|UE, CHI, MI|2|4",
                                   "Número de Carcaças Aprovadas:||1|4", "Número de Carcaças Reprovadas:||1|4"}));

    // Grand totals read only the openings under key 8; one listed twice counts once.
    lista(8, {db::Variant::fromDouble(10), db::Variant::fromDouble(10)});
    d.abrirTotalGeral({});
    EXPECT_EQ(d.CDS_TotalGeral.fieldByName(QStringLiteral("QTDE_TOTAL")).asFloat(), 4.0);
    lista(8, {db::Variant::fromDouble(10), db::Variant::fromDouble(20)});
    d.abrirTotalGeral({});
    EXPECT_EQ(d.CDS_TotalGeral.fieldByName(QStringLiteral("QTDE_TOTAL")).asFloat(), 6.0);
}

TEST_F(Dados, AnOpeningsLotsTotalsAndLegendAreReadOnceWhileRemembered)
{
    p.abertura(10, 1);
    p.abertura(20, 2);
    carcaca({.id = 1, .sequencia = 1}, 10);
    carcaca({.id = 2, .sequencia = 2}, 20, 5.6, 6.5);
    auto& d = abre();
    lista(5, {db::Variant::fromString(QStringLiteral("UE"))});
    db::Connection& c = lib->DBXConnection;
    // The items fetch their chamber's rows as the master moves; closed, only the per-opening
    // statements count.
    d.cds_RelatorioItem.close();
    // Every opening's three data sets, as a pass of the report prints them: rows and statements.
    auto passagem = [&] {
        const long long antes = c.statementCount();
        QStringList lidas;
        for (d.cds_Relatorio.first(); !d.cds_Relatorio.eof(); d.cds_Relatorio.next()) {
            d.abrirLotes({});
            d.abrirTotal({});
            d.abrirLegenda();
            lidas << linhas(d.cds_lotes, {"LOTE"}) << linhas(d.CDS_Total, {"SITUACAO", "STATUS", "QUANTIDADE"})
                  << linhas(d.CDS_Legenda, {"DESCRICAO", "PH"});
        }
        return std::pair{c.statementCount() - antes, lidas};
    };
    const auto [semLembrar, lidas] = passagem();
    EXPECT_EQ(semLembrar, 6);
    EXPECT_EQ(passagem(), std::pair(6LL, lidas));
    d.lembrarLidos(true); // a production: its second pass reads nothing and prints the same
    EXPECT_EQ(passagem(), std::pair(6LL, lidas));
    EXPECT_EQ(passagem(), std::pair(0LL, lidas));

    // The next production reads afresh and sees what changed meanwhile.
    p.sql("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET RESULTADO_CLASSIFICACAO = 'NC' WHERE ID_REGISTRO_ABATE "
          "= 1");
    d.lembrarLidos(true);
    const auto [nova, novas] = passagem();
    EXPECT_EQ(nova, 6);
    EXPECT_NE(novas, lidas);
    EXPECT_EQ(passagem(), std::pair(0LL, novas));
    d.abrirRelatorio(1, dia(14), {}); // a new run remembers nothing
    EXPECT_EQ(passagem(), std::pair(6LL, novas));
    EXPECT_EQ(passagem(), std::pair(6LL, novas));
}

TEST_F(Dados, ReasonsSummedPerCodeFromKey6)
{
    lib = p.biblioteca();
    // Key 6 holds one row per occurrence of a code, each counting 1 (99 is no known reason).
    for (const char* codigo : {"12", "15", "12", "99"}) {
        db::Query q(&lib->DBXConnection);
        q.setSql(ph_register::sql::inserirTextoQuantidade());
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(6);
        q.paramByName(QStringLiteral("HABILITACAO")).setAsString(QString::fromLatin1(codigo));
        q.paramByName(QStringLiteral("QTDE")).setAsFloat(1);
        q.execSql();
    }
    RMapaRegistroPHV6DataSets d(&lib->DBXConnection);
    d.abrirLegendaAnomalias();
    EXPECT_EQ(linhas(d.cdsLegendaAnomalias, {"CODIGO", "DESCRICAO", "QTDE"}),
              (QStringList{"12|PH ALTO|2", "15|HEMATOMA|1"}));
}

TEST_F(Dados, ASecondRunComposesTheDetailForItsOwnOpenings)
{
    p.abertura(10, 1);
    p.abertura(40, 2, 0, 1, dia(15), dia(15, 8), dia(16, 8));
    carcaca({.id = 1, .sequencia = 1}, 10);
    carcaca({.id = 2, .sequencia = 7, .data = dia(15)}, 40);
    auto& primeira = abre();
    EXPECT_EQ(todosItens(primeira, kSeqBanda), (QStringList{"1|A", "1|B"}));
    auto& segunda = abre({}, dia(15));
    EXPECT_EQ(linhas(segunda.cds_Relatorio, {"ID_HISTORICO_ABERTURA_CAMARA"}), (QStringList{"40"}));
    EXPECT_EQ(todosItens(segunda, kSeqBanda), (QStringList{"7|A", "7|B"}));
    EXPECT_TRUE(segunda.Q_RelatorioItem.text().contains(u" IN (40)"));
    EXPECT_FALSE(segunda.Q_RelatorioItem.text().contains(u":ID_CAMARA", Qt::CaseInsensitive));
}

// Every field of every row, with the field's type and the value's kind.
QStringList linhasCompletas(db::DataSet& ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList valores;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const db::Field& f = ds.field(i);
            valores << QStringLiteral("%1:%2:%3=%4")
                           .arg(f.name(), QLatin1String(db::fieldTypeName(f.type())))
                           .arg(int(f.value().type()))
                           .arg(f.value().toText());
        }
        out << valores.join(u'|');
    }
    return out;
}

TEST_F(Dados, ItemsHeldPerChamberDescriptionEqualTheWholeRunsStatement)
{
    // Chamber 1 opened twice on the day, chamber 3 with chamber 1's description, chamber 2 apart:
    // TOTAL_CABECAS counts each status over every opening of a description.
    p.camara(3, 103, "01", "RESFRIAMENTO A");
    p.abertura(10, 1);
    p.abertura(30, 1, 0, 1, dia(14), dia(14, 14), dia(15, 14));
    p.abertura(40, 3);
    p.abertura(20, 2);
    carcaca({.id = 1, .lote = 1, .sequencia = 1}, 10);
    carcaca({.id = 2, .lote = 2, .sequencia = 2, .resultado = "NC"}, 10, 5.6, 6.5);
    carcaca({.id = 3, .lote = 1, .sequencia = 3, .tipificacao = 2}, 30);
    carcaca({.id = 4, .lote = 2, .sequencia = 4}, 30, 6.5, 5.6);
    carcaca({.id = 5, .lote = 1, .sequencia = 5}, 40);
    carcaca({.id = 6, .lote = 2, .sequencia = 6}, 20);
    carcaca({.id = 7, .lote = 1, .sequencia = 7, .resultado = "NC"}, 20, 6.5, 6.5);
    lista(4, {db::Variant::fromInt32(1)});

    const Filtros casos[] = {{}, {.situacao = 0}, {.situacao = 1}, {.filtrarLote = 1}};
    for (const Filtros& f : casos) {
        const QString caso = QStringLiteral("situacao %1 lote %2").arg(f.situacao).arg(f.filtrarLote);
        auto& d = abre(f);
        ASSERT_FALSE(d.cds_Relatorio.isEmpty()) << caso.toStdString();

        // The whole run's items in one statement, following the same master as the run's.
        QStringList aberturas, camaras;
        for (d.cds_Relatorio.first(); !d.cds_Relatorio.eof(); d.cds_Relatorio.next()) {
            aberturas << d.cds_Relatorio.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asString();
            camaras << d.cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA")).asString();
        }
        db::Query todo(&lib->DBXConnection);
        todo.setSqlText(ph_register::sql::composeDetail(ph_register::sql::relatorioItem().join(u'\n'),
                                                        aberturas.join(u','), camaras.join(u',')));
        todo.paramByName(QStringLiteral("SITUACAO")).setAsInteger(f.situacao);
        todo.paramByName(QStringLiteral("FILTRARPROCEDENCIA")).setAsInteger(f.filtrarProcedencia);
        todo.paramByName(QStringLiteral("FILTRARLOTE")).setAsInteger(f.filtrarLote);
        db::Provider provedor(&todo);
        db::ClientDataSet diaTodo;
        diaTodo.setProvider(&provedor);
        diaTodo.setMasterSource(&d.DS_Relatorio);
        diaTodo.setMasterFields(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA;ID_CAMARA"));
        diaTodo.setIndexFieldNames(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA;ID_CAMARA;SEQUENCIAL;BANDA"));
        diaTodo.open();

        QStringList porGrupo, deUmaVez;
        for (d.cds_Relatorio.first(); !d.cds_Relatorio.eof(); d.cds_Relatorio.next()) {
            porGrupo << linhasCompletas(d.cds_RelatorioItem) << QStringLiteral("--");
            deUmaVez << linhasCompletas(diaTodo) << QStringLiteral("--");
        }
        EXPECT_EQ(porGrupo, deUmaVez) << caso.toStdString();
        EXPECT_GT(porGrupo.size(), d.cds_Relatorio.recordCount()) << caso.toStdString(); // items were read
        // The last description's statement names its own opening only.
        EXPECT_TRUE(d.Q_RelatorioItem.text().contains(u" IN (20)")) << caso.toStdString();
    }
    // Opening 10's counts span the description's other openings: "UE, CHI, MI" carcasses 1 and 5
    // (chamber 3's opening 40), "MI" carcasses 2 and 4 (opening 30).
    auto& d = abre();
    ASSERT_TRUE(d.cds_Relatorio.locate(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), db::Variant::fromInt32(10)));
    EXPECT_EQ(linhas(d.cds_RelatorioItem, {"SEQUENCIAL", "BANDA", "STATUS", "TOTAL_CABECAS"}),
              (QStringList{"1|A|UE, CHI, MI|4", "1|B|UE, CHI, MI|4", "2|A|MI|4", "2|B|MI|4"}));
}

// The statements the window sends are the files of reports/ph_register/sql byte for byte (the
// trailing blank lines of Q_LinhaProducao included), and the quality report's "Conforme Para"
// expression is the one both sides of the detail and the totals use.
TEST(DadosTexto, StoredStatementsAreTheFilesAsWritten)
{
    namespace sql = ph_register::sql;
    const struct {
        const char* arquivo;
        QStringList (*texto)();
        int conformePara;
    } casos[] = {
        {"q_linha_producao", sql::linhaProducao, 0},
        {"q_relatorio", sql::relatorio, 0},
        {"q_relatorio_item", sql::relatorioItem, 2},
        {"q_lotes", sql::lotes, 0},
        {"q_total", sql::total, 2},
        {"q_legenda", sql::legenda, 0},
        {"q_anomalias", sql::anomalias, 0},
        {"q_legenda_anomalias", sql::legendaAnomalias, 0},
        {"q_total_geral", sql::totalGeral, 2},
        {"emissao_relatorio", sql::emissaoRelatorio, 0},
        {"inserir_texto_quantidade", sql::inserirTextoQuantidade, 0},
    };
    for (const auto& c : casos) {
        QFile f(QStringLiteral(R10_TEST_SOURCE_DIR "/reports/ph_register/sql/%1.sql").arg(QLatin1String(c.arquivo)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.arquivo;
        const QString texto = c.texto().join(u'\n');
        EXPECT_EQ((texto + u'\n').toStdString(), f.readAll().toStdString()) << c.arquivo;
        EXPECT_EQ(texto.count(sql::conformePara()), c.conformePara) << c.arquivo;
    }
    EXPECT_EQ(sql::linhaProducao().size(), 19) << "13 lines of text and the 6 empty or blank lines stored after them";
}

TEST(DadosTexto, DetailCompositionAndSearchStatements)
{
    const QString composto =
        ph_register::sql::composeDetail(ph_register::sql::relatorioItem().join(u'\n'), u"10,20,10"_qs, u"1,2,1"_qs);
    EXPECT_EQ(composto.count(u" IN (10,20,10)"), 2); // both sides' condition on the opening
    EXPECT_EQ(composto.count(u" IN (1,2,1)"), 1);
    EXPECT_TRUE(ph_register::sql::relatorio().join(u'\n').contains(u"/*PRG#8431*/"));
    EXPECT_FALSE(ph_register::sql::legendaAnomalias().join(u'\n').contains(u"PRG#8431"));
    // A typed date enters the search statements only as a quoted literal.
    const QString lote = ph_register::sql::pesquisaLote(1, u"14/12/2026' OR '1'='1"_qs);
    EXPECT_TRUE(lote.contains(u"l.data = '14/12/2026'' OR ''1''=''1'"));
    EXPECT_TRUE(ph_register::sql::pesquisaCamara(2, u"14/12/2026"_qs).contains(u"A.CODIGO_EMPRESA = 2"));
}
