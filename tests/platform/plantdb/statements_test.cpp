// The pH register's statements, exactly as the report sends them to the plant's server, run on a
// demo plant in the order a report run opens them: each one returns rows, and the counts agree
// with the plant's own tables.

#include "plantdb_fixture.h"

#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/plantdb/settings.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include "tests/demo_plant_suite.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace plantdb::test {
namespace {

// Reads a report statement from the directory compiled in as PLANTDB_STATEMENTS_DIR. A missing
// file records a failure but still returns the empty text, so the test goes on and fails again at
// prepare.
QString statement(const char* name)
{
    QFile f(QStringLiteral(PLANTDB_STATEMENTS_DIR "/%1.sql").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing statement " << name;
    return QString::fromUtf8(f.readAll());
}

using Row = std::map<QString, db::Variant>;
using Binds = std::vector<std::pair<QString, db::Variant>>;

// Fixture over a larger demo plant than the console tests (400 heads, seed 11), on the same
// slaughter date used in the binds and literals below.
class PlantReportStatements : public teste::DemoPlantSuite<PlantReportStatements> {
public:
    static plantdb::DemoOptions demoOptions()
    {
        plantdb::DemoOptions o;
        o.heads = 400;
        o.date = QDate(2026, 12, 14);
        o.seed = 11;
        return o;
    }

protected:
    // Each test opens its own session as R10 and prepares it in this order: the role first, then
    // the NLS parameters, then company 1. The statements after depend on this, for example USUARIO
    // showing R10 and GET_EMPRESA returning 1.
    void SetUp() override
    {
        m_session = embeddedDriver()->open(demoPlantFile(), QStringLiteral("R10"), {}, {});
        // the demo was built with the same role password setting
        run(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY %1").arg(rolePassword()));
        run(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
        run(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"),
            {{"empresa", db::Variant::fromDouble(1)}});
    }

    // Prepares the SQL, binds each pair by name in order, executes, and fetches until fetch
    // returns false. Each value is keyed by the column name at the same index, so a repeated
    // column name keeps only the last value.
    std::vector<Row> rows(const QString& sql, const Binds& binds = {})
    {
        std::vector<Row> out;
        try {
            auto st = m_session->prepare(sql);
            for (const auto& [name, value] : binds)
                st->bind(name, value);
            st->execute();
            std::vector<db::Variant> values;
            while (st->fetch(values)) {
                Row r;
                for (std::size_t i = 0; i < values.size(); ++i)
                    r[st->columns()[i].name] = values[i];
                out.push_back(std::move(r));
            }
        } catch (const db::DatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString() << "\nin\n" << sql.toStdString();
        }
        return out;
    }
    // Runs statements whose rows are not needed, such as blocks, inserts and deletes; errors still
    // fail the test through rows.
    void run(const QString& sql, const Binds& binds = {}) { rows(sql, binds); }

    // Adds one value to CLAUSULA_IN under the given key: a string goes to CARACTER, anything else
    // to NUMERO. The column name is spliced into the statement text and both values are bound.
    void insertKey(int key, const db::Variant& value)
    {
        const QString column = value.isString() ? QStringLiteral("CARACTER ) ") : QStringLiteral("NUMERO ) ");
        run(QStringLiteral("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , \n") + column +
                QStringLiteral("\nVALUES ( :CHAVE , :DADOS )"),
            {{"CHAVE", db::Variant::fromInt32(key)}, {"DADOS", value}});
    }
    // Tests call this before insertKey so that the key's list holds only the values they add.
    void deleteKey(int key)
    {
        run(QStringLiteral("DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave"), {{"Chave", db::Variant::fromInt32(key)}});
    }

    // Binds the situation and three filter flags, all flags defaulting to 0. In the tests below, a
    // flag of 1 together with a filled key list (2 chambers, 3 destinations, 4 lots) narrows the
    // master.
    static Binds filters(int situacao, int camara = 0, int procedencia = 0, int lote = 0)
    {
        return {{"SITUACAO", db::Variant::fromInt32(situacao)},
                {"FILTRARCAMARA", db::Variant::fromInt32(camara)},
                {"FILTRARPROCEDENCIA", db::Variant::fromInt32(procedencia)},
                {"FILTRARLOTE", db::Variant::fromInt32(lote)}};
    }
    // Adds the line id and the slaughter date, bound as the day count of 14 Dec 2026, the date the
    // demo was generated for.
    static Binds masterBinds(double linha, int situacao, int camara = 0, int procedencia = 0, int lote = 0)
    {
        Binds b = filters(situacao, camara, procedencia, lote);
        b.push_back({"ID_LINHA_PRODUCAO", db::Variant::fromDouble(linha)});
        b.push_back({"DATA_ABATE", db::Variant::fromDate(db::dayCountFromDate(QDate(2026, 12, 14)))});
        return b;
    }

    // The detail as the window composes it: the opening and chamber conditions become value lists.
    static QString composedDetail(const std::vector<Row>& master)
    {
        QStringList openings, chambers;
        for (const Row& r : master) {
            // The ids are collected as text because they are spliced into the SQL rather than
            // bound.
            openings << r.at("ID_HISTORICO_ABERTURA_CAMARA").toText();
            chambers << r.at("ID_CAMARA").toText();
        }
        QString sql = statement("q_relatorio_item");
        // Each placeholder is matched case-insensitively with its leading " = " and replaced by a
        // list; for example, master openings 7 and 9 turn " = :Id_Historico_Abertura_Camara" into
        // " IN (7,9)".
        sql.replace(QRegularExpression(QStringLiteral(" = :Id_Historico_Abertura_Camara"),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral(" IN (") + openings.join(u',') + u')');
        sql.replace(QRegularExpression(QStringLiteral(" = :id_camara"), QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral(" IN (") + chambers.join(u',') + u')');
        return sql;
    }

    // Returns the first column of the first row as a 64-bit integer; if there is no row, at(0)
    // throws.
    long long count(const QString& sql) { return rows(sql).at(0).begin()->second.toInt64(); }

    std::unique_ptr<db::DriverSession> m_session;
};

TEST_F(PlantReportStatements, EveryStatementOfARunReturnsRows)
{
    // The line list orders company 1's line first; its id feeds the master binds.
    const auto lines = rows(statement("q_linha_producao"));
    ASSERT_EQ(lines.size(), 2u) << "the active slaughter lines of the two companies the user may see";
    EXPECT_EQ(lines[0].at("CODIGO_EMPRESA").toInt64(), 1) << "the current company's first";
    EXPECT_EQ(lines[0].at("CAMPO_ORDEM").toInt64(), 1);
    const double linha = lines[0].at("ID_LINHA_PRODUCAO").toDouble();

    const auto emissao = rows(statement("emissao_relatorio"), {{"codigo_empresa", db::Variant::fromDouble(1)}});
    ASSERT_EQ(emissao.size(), 1u);
    EXPECT_EQ(emissao[0].at("DATA_EMISSAO_RELATORIO").toInt64(), 1);

    // Key 8 is cleared before the master is read; it is filled with the master's openings only
    // later, in the loop further down.
    deleteKey(8);
    const auto master = rows(statement("q_relatorio"), masterBinds(linha, 2));
    ASSERT_FALSE(master.empty());
    const long long openings = count(
        "SELECT COUNT(*) FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H, TAVRO_MAT.CAMARA C WHERE H.ID_CAMARA = C.ID_CAMARA"
        " AND C.TIPO_CAMARA = 'C' AND C.ATIVO = 1 AND H.ID_LINHA_PRODUCAO = 11 AND H.DATA_ABATE = '14/12/2026'");
    EXPECT_EQ(static_cast<long long>(master.size()), openings)
        << "every opening of the line and day in an active cooling chamber";
    EXPECT_EQ(master[0].at("USUARIO").toText(), "R10");
    EXPECT_TRUE(master[0].at("SIF").toText().startsWith("Serviço de Inspeção Federal - 2543 - "))
        << master[0].at("SIF").toText().toStdString();
    EXPECT_TRUE(master[0].at("TOTAL_HORAS").toText().contains(u':'))
        << master[0].at("TOTAL_HORAS").toText().toStdString();

    // The detail runs with IN lists of every master opening and chamber, as the window composes
    // it, so it should cover all halves of the run.
    const auto detail = rows(composedDetail(master), filters(2));
    const long long halves =
        count("SELECT COUNT(*) FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I, TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H,"
              " TAVRO_MAT.CAMARA C WHERE I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA"
              " AND H.ID_CAMARA = C.ID_CAMARA AND C.TIPO_CAMARA = 'C' AND C.ATIVO = 1"
              " AND H.ID_LINHA_PRODUCAO = 11 AND H.DATA_ABATE = '14/12/2026'");
    EXPECT_EQ(static_cast<long long>(detail.size()), halves) << "one row per half carcass";
    std::set<QString> statuses;
    bool earTagShown = false, rendering = false;
    for (const Row& r : detail) {
        statuses.insert(r.at("STATUS").toText());
        rendering = rendering || r.at("STATUS").toText().startsWith("GRAXARIA");
        // A six-character NUMERO_DIA is taken as the ear tag shown in place of an identification
        // record.
        earTagShown = earTagShown || r.at("NUMERO_DIA").toText().size() == 6;
    }
    EXPECT_GT(statuses.size(), 3u);
    EXPECT_TRUE(rendering) << "a carcass sent to rendering shows its reason";
    EXPECT_TRUE(earTagShown) << "a carcass without identification record shows its ear tag";

    const Row& first = master[0];
    // q_lotes and q_total keep their bind placeholders and are run for the first master opening
    // only.
    Binds opening = filters(2);
    opening.push_back({"Id_Historico_Abertura_Camara", first.at("ID_HISTORICO_ABERTURA_CAMARA")});
    opening.push_back({"id_camara", first.at("ID_CAMARA")});
    EXPECT_FALSE(rows(statement("q_lotes"), opening).empty());
    const auto total = rows(statement("q_total"), opening);
    ASSERT_FALSE(total.empty());

    // Key 8 is filled with every master opening id, stored as a number.
    for (const Row& r : master)
        insertKey(8, db::Variant::fromDouble(r.at("ID_HISTORICO_ABERTURA_CAMARA").toDouble()));

    // keys 5 and 6 as the print-time logic fills them from the anomalies of the run
    deleteKey(5);
    deleteKey(6);
    // The anomaly statement yields one row per half, so its count must equal the detail count.
    const auto anomalias = rows(statement("q_anomalias"), masterBinds(linha, 2));
    EXPECT_EQ(static_cast<long long>(anomalias.size()), halves);
    const QString insert = statement("inserir_texto_quantidade");
    int reasons = 0;
    // Every row adds its SIGLA under key 5 with quantity 1; a null ANOMALIAS skips only the reason
    // codes. Each comma-separated code, trimmed, adds one row under key 6 and counts once in
    // reasons.
    for (const Row& r : anomalias) {
        run(insert, {{"CHAVE", db::Variant::fromInt32(5)},
                     {"HABILITACAO", r.at("SIGLA")},
                     {"QTDE", db::Variant::fromDouble(1)}});
        if (r.at("ANOMALIAS").isNull())
            continue;
        for (const QString& code : r.at("ANOMALIAS").toText().split(u',')) {
            run(insert, {{"CHAVE", db::Variant::fromInt32(6)},
                         {"HABILITACAO", db::Variant::fromString(code.trimmed())},
                         {"QTDE", db::Variant::fromDouble(1)}});
            ++reasons;
        }
    }
    EXPECT_GT(reasons, 0);
    Binds legendBinds{{"Id_Historico_Abertura_Camara", first.at("ID_HISTORICO_ABERTURA_CAMARA")},
                      {"id_camara", first.at("ID_CAMARA")}};
    const auto legend = rows(statement("q_legenda"), legendBinds);
    ASSERT_FALSE(legend.empty());
    for (const Row& r : legend)
        EXPECT_FALSE(r.at("CLASSIFICACAO_RASTREABILIDADE").isNull()) << "destinations without class are not listed";

    const auto legendaAnomalias = rows(statement("q_legenda_anomalias"));
    ASSERT_FALSE(legendaAnomalias.empty());
    double counted = 0;
    for (const Row& r : legendaAnomalias)
        counted += r.at("QTDE").toDouble();
    // For example, codes "A, B" on one half and "A" on another give three reasons, and the QTDE
    // values in the reason legend must also sum to 3.
    EXPECT_EQ(counted, reasons) << "every reason code met is a known reason";

    const auto totalGeral = rows(statement("q_total_geral"), filters(2));
    ASSERT_FALSE(totalGeral.empty());
    // The grand total reads the key lists filled above and must count every half of the printed
    // openings.
    EXPECT_EQ(totalGeral[0].at("QTDE_TOTAL").toInt64(), halves)
        << "the grand total counts every half of the printed openings";
}

TEST_F(PlantReportStatements, ClockLogoAndACompanyJudgingPerSide)
{
    const auto clock = rows(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    ASSERT_EQ(clock.size(), 1u);
    // SYSDATE and the local clock are compared as day counts, so the tolerance of 1.0 / 24 allows
    // one hour.
    EXPECT_NEAR(clock[0].at("Data").toDate(), db::dayCountFromDateTime(QDateTime::currentDateTime()), 1.0 / 24);

    const QString logo =
        QStringLiteral("SELECT LOGOTIPO FROM TAVRO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = TAVRO.PKG_TAVRO.GET_EMPRESA");
    // Company 1's logo is checked only by its first eight bytes.
    EXPECT_EQ(rows(logo).at(0).at("LOGOTIPO").toBytes().left(8).toHex(), "0100000136780000")
        << "company 1: with the prefix";
    // Switching the session to company 2 changes GET_EMPRESA for every later statement in this
    // test.
    run(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"), {{"empresa", db::Variant::fromDouble(2)}});
    EXPECT_EQ(rows(logo).at(0).at("LOGOTIPO").toBytes().left(2), "BM") << "company 2: a plain BMP";

    // the second company judges each side: its halves get destinations of their own
    const auto master = rows(statement("q_relatorio"), masterBinds(21, 2));
    ASSERT_FALSE(master.empty());
    EXPECT_TRUE(master[0].at("SIF").toText().startsWith("Serviço de Inspeção Federal - 4121 - Campo Grande-MS"))
        << "a line without SIF prints the company's SIF and town";
    const auto detail = rows(composedDetail(master), filters(2));
    ASSERT_FALSE(detail.empty());
    std::map<double, std::set<QString>> destinationsPerCarcass;
    // Each half is grouped under a carcass key built as opening id * 1e6 + SEQUENCIAL, for example
    // opening 5 and sequence 12 giving 5000012, with PROCEDENCIA gathered per key; more than one
    // destination under a key means the sides differ.
    for (const Row& r : detail)
        destinationsPerCarcass[r.at("ID_HISTORICO_ABERTURA_CAMARA").toDouble() * 1e6 + r.at("SEQUENCIAL").toDouble()]
            .insert(r.at("PROCEDENCIA").toText());
    bool sidesDiffer = false;
    for (const auto& [carcass, destinations] : destinationsPerCarcass)
        sidesDiffer = sidesDiffer || destinations.size() > 1;
    EXPECT_TRUE(sidesDiffer) << "some carcass has sides with different pH destinations";
}

TEST_F(PlantReportStatements, FiltersAndSituationsNarrowTheMaster)
{
    const double linha = 11;
    const auto all = rows(statement("q_relatorio"), masterBinds(linha, 2));
    ASSERT_FALSE(all.empty());
    // Situations 0 and 1 must each leave rows as well, next to situation 2 used everywhere else.
    EXPECT_FALSE(rows(statement("q_relatorio"), masterBinds(linha, 0)).empty()) << "Conforme";
    EXPECT_FALSE(rows(statement("q_relatorio"), masterBinds(linha, 1)).empty()) << "Não Conforme";

    deleteKey(2);
    // Key 2 gets the first master row's chamber code; with the chamber flag set, exactly one
    // master row remains.
    insertKey(2, db::Variant::fromInt32(int(all[0].at("CODIGO_CAMARA").toInt64())));
    EXPECT_EQ(rows(statement("q_relatorio"), masterBinds(linha, 2, 1)).size(), 1u) << "one chamber";
    deleteKey(3);
    insertKey(3, db::Variant::fromString(QStringLiteral("UE")));
    EXPECT_FALSE(rows(statement("q_relatorio"), masterBinds(linha, 2, 0, 1)).empty()) << "one destination";
    deleteKey(4);
    insertKey(4, db::Variant::fromInt32(1));
    EXPECT_FALSE(rows(statement("q_relatorio"), masterBinds(linha, 2, 0, 0, 1)).empty()) << "one lot";
    EXPECT_TRUE(rows(statement("q_relatorio"), masterBinds(99, 2)).empty()) << "a line without openings";
}

TEST_F(PlantReportStatements, SearchStatementsLeaveOutTheValuesAlreadyChosen)
{
    // Each search leaves out the values already stored under its key in CLAUSULA_IN: destinations
    // under key 3, lots under key 4, chambers under key 1.
    deleteKey(3);
    insertKey(3, db::Variant::fromString(QStringLiteral("UE")));
    const auto destinos = rows(QStringLiteral(
        "select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo from tavro_pec.destino_abate d "
        "where d.tipo_destino = 'P' and not exists (select 1 from tavro.clausula_in c where c.chave = 3 and c.caracter "
        "= d.sigla) "
        "order by prioridade"));
    ASSERT_FALSE(destinos.empty());
    for (const Row& r : destinos)
        EXPECT_NE(r.at("Destino").toText(), "UE");

    deleteKey(4);
    insertKey(4, db::Variant::fromInt32(1));
    const auto lotes = rows(QStringLiteral(
        "select 0 SEL, l.sequencia \"Sequência\", '( ' || l.sequencia || ' )' || "
        "tavro_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)"
        " || ' - ' || tavro_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\""
        " from tavro_pec.lote_abate l, tavro_pec.ordem_compra_gado o where l.id_ordem_compra_gado = "
        "o.id_ordem_compra_gado"
        " and o.codigo_empresa = 1 and l.data = '14/12/2026'"
        " and not exists (select 1 from tavro.clausula_in c where c.chave = 4 and c.numero = l.sequencia) order by "
        "l.sequencia"));
    ASSERT_FALSE(lotes.empty());
    // Lot 1 is already chosen, so the first lot left is sequence 2.
    EXPECT_EQ(lotes[0].at("Sequência").toInt64(), 2);
    EXPECT_TRUE(lotes[0].at("Propriedade Rural").toText().contains(" - FAZENDA "))
        << lotes[0].at("Propriedade Rural").toText().toStdString();

    deleteKey(1);
    insertKey(1, db::Variant::fromInt32(101));
    const auto camaras =
        rows(QStringLiteral("SELECT 0 SEL, C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.ATIVO FROM "
                            "TAVRO_MAT.CAMARA C WHERE C.TIPO_CAMARA = 'C'"
                            " AND C.CODIGO_CAMARA NOT IN (SELECT NUMERO FROM TAVRO.CLAUSULA_IN C WHERE C.CHAVE = 1)"
                            " AND EXISTS (SELECT 1 FROM TAVRO_MAT.ENDERECO_ALMOXARIFADO E, TAVRO_MAT.ALMOXARIFADO A "
                            "WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"
                            " AND A.CODIGO_EMPRESA = 1 AND E.ID_CAMARA = C.ID_CAMARA)"
                            " AND EXISTS (SELECT 1 FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.ID_CAMARA = "
                            "C.ID_CAMARA AND H.DATA_ABATE = '14/12/2026')"
                            " ORDER BY C.CODIGO_CAMARA ASC"));
    ASSERT_FALSE(camaras.empty());
    // Chamber 101 is under key 1, so the list starts at 102.
    EXPECT_EQ(camaras[0].at("Código").toInt64(), 102) << "chamber 101 already chosen";
}

} // namespace
} // namespace plantdb::test
