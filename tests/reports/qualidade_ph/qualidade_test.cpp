// The pH quality of a period: Wilson intervals, the funnel's overdispersed limits and Laney's
// p′ limits against values worked out by hand in the comments; the carcass as the unit of the
// rates on a period built in memory; and a small hand-made plant read through the statements
// whose figures the test recomputes from its own table of records (latest measurement in time,
// a never-chambered carcass, a chamber deactivated today, impossible readings, two companies).
#include "reports/qualidade_ph/QualidadePh.h"
#include "reports/qualidade_ph/QualidadePhDados.h"
#include "reports/qualidade_ph/QualidadePhPaginas.h"

#include "platform/db/query.h"

#include "../ph_register/planta_teste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace qualidade;

TEST(QualidadePh, IntervaloDeWilsonContraValoresConhecidos)
{
    struct Caso {
        int acima, total;
        double inferior, superior;
    };
    for (const Caso& c : {Caso{5, 10, 0.236593, 0.763407}, Caso{0, 10, 0.0, 0.277533}, Caso{1, 1, 0.206549, 1.0},
                          Caso{10, 100, 0.055229, 0.174366}, Caso{0, 0, 0.0, 0.0}}) {
        const Intervalo i = wilson95(c.acima, c.total);
        EXPECT_NEAR(i.inferior, c.inferior, 1e-6) << c.acima << "/" << c.total;
        EXPECT_NEAR(i.superior, c.superior, 1e-6) << c.acima << "/" << c.total;
    }
}

// Spiegelhalter's additive funnel, worked by hand. p0 = 0,2 in every case, so p0(1−p0) = 0,16.
TEST(QualidadePh, FunilComSobredispersaoContraContasAMao)
{
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, int>> unidades; // (high, carcasses)
        double phi, tau2;
        int n; // the size whose limits are checked
        double inf998, sup998;
    };
    const std::vector<Caso> casos = {
        // Five units, I = 5: 10% of 5 rounds down to none winsorised.
        // z = (k/n − 0,2)/√(0,16/n): A −0,1/0,04 = −2,5; B +2,5; C −0,1/√0,0008 = −3,535534;
        // D −0,1/√0,0032 = −1,767767; E 0,5/√0,0032 = 8,838835.
        // Σz² = 6,25 + 6,25 + 12,5 + 3,125 + 78,125 = 106,25, φ = 21,25.
        // w = n/0,16 = 625, 625, 1250, 312,5, 312,5: Σw = 3125, Σw² = 2.539.062,5, Σw²/Σw = 812,5.
        // τ² = (5·21,25 − 4)/(3125 − 812,5) = 102,25/2312,5 = 0,0442162.
        // n = 100: s = √(0,0016 + 0,0442162) = 0,2140472; 0,2 ± 3,090232·s = −0,461456 (0) and 0,861456.
        {"cinco", {{10, 100}, {30, 100}, {20, 200}, {5, 50}, {35, 50}}, 21.25, 102.25 / 2312.5, 100, 0.0, 0.861456},
        // Ten units of 100, z = −5, −2,5, −1,25, 0, 0, 0, 0, 1,25, 2,5, 5. One winsorised each side:
        // −5 → −2,5 and 5 → 2,5. Σz² = 4·6,25 + 2·1,5625 = 28,125, φ = 2,8125 (65,625/10 without
        // winsorising). w = 625 each: Σw = 6250, Σw²/Σw = 625. τ² = (28,125 − 9)/5625 = 0,0034.
        // n = 100: s = √(0,0016 + 0,0034) = √0,005 = 0,0707107; 0,2 ± 3,090232·s = 0,2 ± 0,218512.
        {"dez",
         {{0, 100}, {10, 100}, {15, 100}, {20, 100}, {20, 100}, {20, 100}, {20, 100}, {25, 100}, {30, 100}, {40, 100}},
         2.8125,
         0.0034,
         100,
         0.0,
         0.418512},
        // All at p0: φ = 0, no overdispersion, binomial limits: n = 400, s = √(0,16/400) = 0,02;
        // 0,2 ± 3,090232·0,02 = 0,138195 and 0,261805.
        {"sem", {{20, 100}, {40, 200}, {80, 400}}, 0.0, 0.0, 400, 0.138195, 0.261805},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Funil f = funil(c.unidades, 0.2);
        EXPECT_NEAR(f.phi, c.phi, 1e-9);
        EXPECT_NEAR(f.tau2, c.tau2, 1e-12);
        const Limites l = f.limites(c.n, kZ998);
        EXPECT_NEAR(l.inferior, c.inf998, 1e-6);
        EXPECT_NEAR(l.superior, c.sup998, 1e-6);
    }
    // one unit: no between-unit variance can be measured
    EXPECT_EQ(funil({{50, 100}}, 0.2).tau2, 0.0);
}

// Laney's p′ limits, worked by hand. p0 = 0,2.
TEST(QualidadePh, LimitesDeLaneyContraContasAMao)
{
    // Days of 100 at 10, 30, 20, 20: z = −2,5, 2,5, 0, 0; moving ranges 5; 2,5; 0, mean 2,5.
    // σz = 2,5/(2/√π) = 2,5·0,886227 = 2,215567. n = 100: 0,2 ± 3·2,215567·0,04 = 0,2 ± 0,265868.
    const Laney a = laney({{10, 100}, {30, 100}, {20, 100}, {20, 100}}, 0.2);
    EXPECT_NEAR(a.sigmaZ, 2.215567, 1e-6);
    EXPECT_NEAR(a.limites(100).superior, 0.465868, 1e-6);
    EXPECT_EQ(a.limites(100).inferior, 0.0);
    // Days that vary less than a binomial: measured σz below 1 (z 0, 0,25, 0: ranges 0,25 and
    // 0,25, σz = 0,25/1,128379 = 0,221557) is kept at 1: 0,2 ± 3·0,04 = 0,08 and 0,32.
    const Laney b = laney({{20, 100}, {21, 100}, {20, 100}}, 0.2);
    EXPECT_NEAR(b.sigmaZMedido, 0.221557, 1e-6);
    EXPECT_EQ(b.sigmaZ, 1.0);
    EXPECT_NEAR(b.limites(100).inferior, 0.08, 1e-12);
    EXPECT_NEAR(b.limites(100).superior, 0.32, 1e-12);
    // one day: the plain p chart
    EXPECT_EQ(laney({{30, 100}}, 0.2).sigmaZ, 1.0);
}

// --- the carcass as the unit, on a period built in memory ------------------------------------

CarcacaPh carcaca(std::int64_t id, int dia, double pecuarista, std::optional<int> a, std::optional<int> b,
                  double camaraA = 1, double camaraB = 1)
{
    CarcacaPh c;
    c.id = id;
    c.dia = dia;
    c.pecuarista = pecuarista;
    c.resfriada = a || b;
    c.meias[0].phCentesimos = a;
    c.meias[0].camara = camaraA;
    c.meias[1].phCentesimos = b;
    c.meias[1].camara = camaraB;
    return c;
}

TEST(QualidadePh, CarcacaEhAUnidadeDasParcelas)
{
    Dados d;
    d.de = 46000;
    d.ate = 46001;
    d.pecuaristas[1] = {501, QStringLiteral("PESADO")};
    d.pecuaristas[2] = {502, QStringLiteral("LEVE")};
    d.camaras[1] = {101, QStringLiteral("01 - RESFRIAMENTO")};
    d.camaras[2] = {201, QStringLiteral("01 - RESFRIAMENTO")};
    d.carcacas = {
        carcaca(1, 46000, 1, 590, 600),                   // high: its highest half is 6,00
        carcaca(2, 46000, 1, 610, 620),                   // high, two high halves: one carcass
        carcaca(3, 46000, 2, 570, std::nullopt),          // one half counted, the other "sem medição"
        carcaca(4, 46001, 2, 580, 650, 1, 2),             // halves in two chambers: high in chamber 2 only
        carcaca(5, 46001, 2, std::nullopt, std::nullopt), // never in a cooling chamber
    };
    const Resultado r = calcula(d);
    EXPECT_EQ(r.carcacasPeriodo, 5);
    EXPECT_EQ(r.semCamara, 1);
    EXPECT_EQ(r.meiasSemMedicao, 3);
    EXPECT_EQ(r.geral.carcacas, 4);
    EXPECT_EQ(r.geral.carcacasAcima, 3);
    EXPECT_EQ(r.geral.meias, 7);
    EXPECT_EQ(r.geral.acima, 4);
    EXPECT_DOUBLE_EQ(r.media, 0.75);
    EXPECT_NEAR(r.geral.mediaPh(), (590 + 600 + 610 + 620 + 570 + 580 + 650) / 700.0, 1e-12);
    ASSERT_EQ(r.pecuaristas.size(), 2u);
    EXPECT_EQ(r.pecuaristas[0].nome, QStringLiteral("PESADO"));
    EXPECT_EQ(r.pecuaristas[0].carcacas, 2);
    EXPECT_EQ(r.pecuaristas[0].carcacasAcima, 2);
    EXPECT_EQ(r.pecuaristas[0].meias, 4);
    EXPECT_TRUE(r.pecuaristas[0].pequeno);
    EXPECT_EQ(r.pecuaristas[1].carcacasAcima, 1);
    // chambers: same description, told apart by their code; carcass 4 counts in both
    ASSERT_EQ(r.camaras.size(), 2u);
    EXPECT_EQ(r.camaras[0].codigo, QStringLiteral("101"));
    EXPECT_EQ(r.camaras[0].carcacas, 4);
    EXPECT_EQ(r.camaras[0].carcacasAcima, 2);
    EXPECT_EQ(r.camaras[1].codigo, QStringLiteral("201"));
    EXPECT_EQ(r.camaras[1].carcacas, 1);
    EXPECT_EQ(r.camaras[1].carcacasAcima, 1);
}

// On a day above the limits only the ranchers above their expectation weigh; on a day below,
// only those below it.
TEST(QualidadePh, DiasForaDosLimitesListamSoQuemPesou)
{
    Dados d;
    d.de = 46000;
    d.ate = 46006;
    for (int p = 1; p <= 3; ++p)
        d.pecuaristas[p] = {double(500 + p), QStringLiteral("P%1").arg(p)};
    std::int64_t id = 0;
    auto lote = [&](int dia, double pecuarista, int n, int altas) {
        for (int i = 0; i < n; ++i)
            d.carcacas.push_back(carcaca(++id, dia, pecuarista, i < altas ? 620 : 570, 570));
    };
    // six ordinary days at 20%, then a day where P1 sends 50 high of 50 and P2 and P3 fewer than
    // the period's 22,5% predicts (5 of 50 and 20 of 100): P1 alone weighs
    for (int dia = 46000; dia < 46006; ++dia) {
        lote(dia, 1, 100, 20);
        lote(dia, 2, 100, 20);
    }
    lote(46006, 1, 50, 50);
    lote(46006, 2, 50, 5);
    lote(46006, 3, 100, 20);
    const Resultado r = calcula(d);
    ASSERT_EQ(r.dias.size(), 7u);
    EXPECT_NEAR(r.media, 0.225, 1e-12);
    const DiaControle& ruim = r.dias.back();
    ASSERT_EQ(ruim.fora, 1);
    ASSERT_EQ(ruim.pesos.size(), 1u);
    EXPECT_EQ(ruim.pesos[0].pecuarista, QStringLiteral("P1"));
    EXPECT_NEAR(ruim.pesos[0].excesso, 50 - 50 * 0.225, 1e-9);
}

// Texts fit by rule: a long name is abbreviated (middle names to initials, joining words left
// out), codes are never cut, destination headings are whole codes.
TEST(QualidadePh, TextosCabemPorRegraSemCortarCodigos)
{
    Dados d;
    d.de = d.ate = 46000;
    const QString longo =
        QStringLiteral("JOÃO PEDRO DA SILVA SANTOS DE ALBUQUERQUE CAVALCANTI MONTENEGRO BRAGANÇA NETO");
    d.pecuaristas[1] = {12345678, longo};
    for (const char* sigla : {"CHI", "CHL", "UE", "ARABE"})
        d.destinos.push_back({QString::fromLatin1(sigla), QString()});
    for (int i = 0; i < 40; ++i)
        d.carcacas.push_back(carcaca(i + 1, 46000, 1, i < 10 ? 620 : 570, 570));
    const Resultado r = calcula(d);
    report::FixedMetricMeasurer medidor;
    const report::Document doc = documento(r, medidor);
    QStringList textos;
    for (const report::Page& pg : doc.pages)
        for (const report::Primitive& pr : pg.primitives)
            if (pr.kind == report::PrimitiveKind::Text)
                textos << pr.text;
    EXPECT_TRUE(textos.contains(QStringLiteral("12345678"))) << "the code whole";
    for (const char* sigla : {"CHI", "CHL", "UE", "ARABE"})
        EXPECT_TRUE(textos.contains(QString::fromLatin1(sigla))) << sigla << ": each heading a whole code";
    EXPECT_FALSE(textos.contains(longo)) << "too long for its column";
    const auto abreviado = std::find_if(textos.begin(), textos.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("JOÃO")) && t.endsWith(QStringLiteral("NETO"));
    });
    ASSERT_NE(abreviado, textos.end()) << textos.join(u'|').toStdString();
    // from the last middle name back, as far as needed: the first names stay whole
    EXPECT_TRUE(abreviado->contains(QStringLiteral("C. M. B. NETO"))) << abreviado->toStdString();
    EXPECT_TRUE(abreviado->startsWith(QStringLiteral("JOÃO PEDRO"))) << abreviado->toStdString();
    EXPECT_FALSE(abreviado->contains(QStringLiteral("…"))) << abreviado->toStdString();
}

// --- a hand-made plant -----------------------------------------------------------------------

using ph_teste::dia;
using ph_teste::PlantaTeste;

// One record of a half: opening, carcass, side, pH (NaN: none), measurement time (NaN: none).
// Openings 50-52 are of the period in cooling chambers (11 deactivated today); 53 is a tunnel,
// 54 a day after the period.
struct Registro {
    int abertura, carcaca, banda;
    double ph, medicao;
};
struct CarcacaTeste {
    int id, lote;
    double dia;
    const char* conformePara; // what the register's rule gives the carcass (both sides, "AB")
};
// lots: 1, 3 rancher 100 (ANA); 2 rancher 101 (BRUNO); 4 rancher 102 (CARLOS, one half);
// lot 5 of company 2
const std::map<int, int> kPecuaristaDoLote = {{1, 100}, {2, 101}, {3, 100}, {4, 102}, {5, 101}};
const std::vector<CarcacaTeste> kCarcacas = {
    {1, 1, dia(14), "UE,CHI,MI"}, {2, 1, dia(14), "MI"},  {3, 2, dia(14), "CHI,MI"}, {4, 2, dia(14), "UE,CHI,MI"},
    {5, 3, dia(15), ""},          {6, 4, dia(15), "MI"},  {7, 3, dia(15), ""},       {8, 3, dia(16), ""},
    {9, 3, dia(15), ""},          {10, 3, dia(15), "MI"}, {11, 3, dia(15), "MI"},
};
const double kSemHora = NAN;
const std::vector<Registro> kRegistros = {
    {50, 1, 1, 5.60, dia(15, 8)},
    {50, 1, 2, 5.70, dia(15, 8)},
    {50, 2, 1, 6.10, dia(15, 8)},
    {50, 2, 2, 6.05, dia(15, 8)},
    {50, 3, 1, 5.90, dia(15, 8)},
    {50, 3, 2, 6.00, kSemHora}, // exactly 6,00 counts as at or above; no time: still counted
    // side A measured again in a later opening, but earlier in time: 6,30 of 15/12 09:00 counts
    {50, 4, 1, 6.30, dia(15, 9)},
    {51, 4, 1, 5.75, dia(15, 7)},
    {50, 4, 2, 5.80, dia(15, 9)},
    {52, 5, 1, 5.65, dia(16, 8)},
    {52, 5, 2, NAN, kSemHora},    // side B never measured
    {52, 6, 1, 6.40, dia(16, 8)}, // the only half of rancher 102
    {53, 7, 1, 6.50, dia(16, 8)},
    {53, 7, 2, 6.50, dia(16, 8)}, // a tunnel only: never in a cooling chamber
    {54, 8, 1, 6.90, dia(17, 8)},
    {54, 8, 2, 6.90, dia(17, 8)}, // after the period
    // carcass 9 has no record at all
    {52, 10, 1, 14.5, dia(16, 8)},
    {52, 10, 2, -1, dia(16, 8)}, // impossible readings: listed apart, the halves "sem medição"
    {52, 11, 1, 1e308, dia(16, 8)},
    {52, 11, 2, 5.90, dia(16, 8)},
};
const std::map<int, int> kCamaraDaAbertura = {{50, 10}, {51, 11}, {52, 10}, {53, 12}, {54, 10}};
const std::map<int, double> kAberturaEm = {
    {50, dia(14, 10)}, {51, dia(14, 12)}, {52, dia(15, 10)}, {53, dia(15, 11)}, {54, dia(16, 10)}};

class PeriodoTeste : public ::testing::Test {
public:
    // The expected figures of a group, from the table.
    struct Esperado {
        int meias = 0, acima = 0;
        std::set<int> carcacas, carcacasAcima;
        std::map<QString, int> conformes;
    };

protected:
    void SetUp() override
    {
        p.empresa(1);
        p.empresa(2);
        p.linha(1, 1, "ABATE TESTE");
        p.linha(2, 2, "ABATE OUTRA");
        p.camara(10, 101, "01", "RESFRIAMENTO 01");
        p.camara(11, 102, "02", "RESFRIAMENTO 02", 0); // deactivated today: its past still counts
        p.camara(12, 103, "03", "TUNEL", 1, "T");
        p.destino(1, "UE", "E", "5.5", "5.8");
        p.destino(2, "CHI", "C", "NULL", "6.0");
        p.destino(3, "MI", "", "NULL", "NULL");
        for (int e : {100, 101, 102}) {
            p.sql(
                "INSERT INTO TAVRO_VEN__ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_PESSOA, CPF_CNPJ) VALUES (" +
                std::to_string(e) + ", " + std::to_string(e + 1900) + ", '" +
                (e == 100   ? "ANA"
                 : e == 101 ? "BRUNO"
                            : "CARLOS") +
                "', 'F', '123.456.789-0" + std::to_string(e % 10) + "')");
            p.sql("INSERT INTO TAVRO_PEC__PROPRIEDADE_RURAL VALUES (" + std::to_string(e + 100) + ", " +
                  std::to_string(e) + ", 'FAZENDA " + std::to_string(e) + "', 'Jataí', 'GO')");
            p.sql("INSERT INTO TAVRO_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, NUMERO_ORDEM, "
                  "DATA_ORDEM, ID_ENTIDADE_PECUARISTA, ID_PROPRIEDADE_RURAL) VALUES (" +
                  std::to_string(e + 200) + ", 1, " + std::to_string(e) + ", '2026-12-01 00:00:00', " +
                  std::to_string(e) + ", " + std::to_string(e + 100) + ")");
        }
        for (const auto& [lote, pecuarista] : kPecuaristaDoLote) {
            const double d = lote <= 2 || lote == 5 ? dia(14) : dia(15);
            p.lote(lote, lote == 5 ? 2 : 1, lote, lote == 2 ? 2 : 1, d);
            p.sql("UPDATE TAVRO_PEC__LOTE_ABATE SET ID_ORDEM_COMPRA_GADO = " + std::to_string(pecuarista + 200) +
                  " WHERE ID_LOTE_ABATE = " + std::to_string(lote));
        }
        for (const auto& [abertura, camara] : kCamaraDaAbertura) {
            const double em = kAberturaEm.at(abertura);
            p.abertura(abertura, camara, 0, 1, std::floor(em), em, em + 1);
        }
        p.abertura(60, 10, 0, 2, dia(14), dia(14, 9), dia(15, 9));
        auto carcaca = [&](int id, int lote, double d, int empresa, int linha) {
            p.tipificacao(id);
            p.sql("UPDATE TAVRO_PEC__TIPIFICACAO_GADO SET SEXO = '" + std::string(id % 2 ? "M" : "F") +
                  "', DENTICAO = 2 WHERE ID_TIPIFICACAO_GADO = " + std::to_string(id));
            PlantaTeste::Carcaca k;
            k.id = id;
            k.empresa = empresa;
            k.linha = linha;
            k.lote = lote;
            k.sequencia = id;
            k.tipificacao = id;
            k.data = d;
            p.carcaca(k);
        };
        for (const CarcacaTeste& c : kCarcacas)
            carcaca(c.id, c.lote, c.dia, 1, 1);
        // company 2's carcass, in company 2's line and an opening of its own on the same day
        carcaca(20, 5, dia(14), 2, 2);
        p.meia(60, 20, 1, 6.60);
        p.meia(60, 20, 2, 6.70);
        for (const Registro& r : kRegistros) {
            p.meia(r.abertura, r.carcaca, r.banda, std::isnan(r.ph) ? 0 : r.ph);
            const std::string onde = " WHERE ID_HISTORICO_ABERTURA_CAMARA = " + std::to_string(r.abertura) +
                                     " AND ID_REGISTRO_ABATE = " + std::to_string(r.carcaca) +
                                     " AND BANDA = " + std::to_string(r.banda);
            if (std::isnan(r.ph))
                p.sql("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET VALOR_PH = NULL" + onde);
            if (!std::isnan(r.medicao))
                p.sql("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET DATA_MEDICAO_PH = '" +
                      db::isoTextFromDayCount(r.medicao).toStdString() + "'" + onde);
        }
    }

    static bool plausivel(double ph) { return ph >= 3 && ph <= 9; }

    // The expected figures from the table: each half's records with a plausible pH in the cooling
    // chambers, the latest in time (a record without time after the timed ones, then the later
    // opening), for the carcasses of the period (14 and 15/12).
    std::map<QString, Esperado> esperado(const std::function<QString(const Registro&, const CarcacaTeste&)>& grupo)
    {
        std::map<std::pair<int, int>, const Registro*> ultimo;
        for (const Registro& r : kRegistros) {
            const CarcacaTeste& c = kCarcacas.at(std::size_t(r.carcaca - 1));
            if (kCamaraDaAbertura.at(r.abertura) == 12 || c.dia > dia(15) || std::isnan(r.ph) || !plausivel(r.ph))
                continue;
            const Registro*& u = ultimo[{r.carcaca, r.banda}];
            auto chave = [](const Registro& x) {
                return std::tuple(!std::isnan(x.medicao), std::isnan(x.medicao) ? 0 : x.medicao,
                                  kAberturaEm.at(x.abertura));
            };
            if (!u || chave(r) > chave(*u))
                u = &r;
        }
        std::map<QString, Esperado> e;
        for (const auto& [chave, r] : ultimo) {
            const CarcacaTeste& c = kCarcacas.at(std::size_t(r->carcaca - 1));
            Esperado& g = e[grupo(*r, c)];
            ++g.meias;
            const bool alta = std::llround(r->ph * 100) >= 600;
            g.acima += alta ? 1 : 0;
            g.carcacas.insert(c.id);
            if (alta)
                g.carcacasAcima.insert(c.id);
            for (const QString& s : QString::fromLatin1(c.conformePara).split(u',', Qt::SkipEmptyParts))
                ++g.conformes[s];
        }
        return e;
    }

    Resultado le(int empresa = 1, int de = int(dia(14)), int ate = int(dia(15)))
    {
        auto lib = p.biblioteca(empresa);
        return calcula(leDados(lib->DBXConnection, de, ate, {1, 2}));
    }

    PlantaTeste p;
};

void confere(const std::vector<Linha>& linhas, const std::map<QString, PeriodoTeste::Esperado>& esperado,
             const std::vector<Destino>& destinos, const std::function<QString(const Linha&)>& chave)
{
    EXPECT_EQ(linhas.size(), esperado.size());
    for (const Linha& l : linhas) {
        SCOPED_TRACE(chave(l).toStdString());
        ASSERT_TRUE(esperado.count(chave(l)));
        const PeriodoTeste::Esperado& e = esperado.at(chave(l));
        EXPECT_EQ(l.meias, e.meias);
        EXPECT_EQ(l.acima, e.acima);
        EXPECT_EQ(l.carcacas, int(e.carcacas.size()));
        EXPECT_EQ(l.carcacasAcima, int(e.carcacasAcima.size()));
        const Intervalo w = wilson95(int(e.carcacasAcima.size()), int(e.carcacas.size()));
        EXPECT_DOUBLE_EQ(l.ic.inferior, w.inferior);
        EXPECT_EQ(l.pequeno, int(e.carcacas.size()) < kPoucasCarcacas);
        for (std::size_t i = 0; i < destinos.size(); ++i)
            EXPECT_EQ(l.conformes.at(i), e.conformes.count(destinos[i].sigla) ? e.conformes.at(destinos[i].sigla) : 0)
                << destinos[i].sigla.toStdString();
    }
}

TEST_F(PeriodoTeste, FigurasRecalculadasDosRegistros)
{
    const Resultado r = le();
    ASSERT_EQ(r.destinos.size(), 3u);
    EXPECT_EQ(r.destinos[0].sigla, QStringLiteral("UE"));

    const auto porPecuarista = esperado(
        [](const Registro&, const CarcacaTeste& c) { return QString::number(kPecuaristaDoLote.at(c.lote) + 1900); });
    confere(r.pecuaristas, porPecuarista, r.destinos, [](const Linha& l) { return l.codigo; });
    const auto porDia = esperado([](const Registro&, const CarcacaTeste& c) { return dataBr(int(c.dia)); });
    std::vector<Linha> dias;
    for (const DiaControle& c : r.dias)
        dias.push_back(c.resumo);
    confere(dias, porDia, r.destinos, [](const Linha& l) { return l.nome; });
    const auto porCamara = esperado([](const Registro& x, const CarcacaTeste&) {
        return kCamaraDaAbertura.at(x.abertura) == 10 ? QStringLiteral("101") : QStringLiteral("102");
    });
    confere(r.camaras, porCamara, r.destinos, [](const Linha& l) { return l.codigo; });
}

// The edge cases, each worked out by hand.
TEST_F(PeriodoTeste, CasosDeBorda)
{
    const Resultado r = le();
    // company 1 only: carcasses 1-7 and 9-11 (8 is after the period, 20 is company 2's)
    EXPECT_EQ(r.empresa, QStringLiteral("1 - EMPRESA 1"));
    EXPECT_EQ(r.linhas, QStringList{QStringLiteral("1 - ABATE TESTE")});
    EXPECT_EQ(r.carcacasPeriodo, 10);
    // never in a cooling chamber: 7 (tunnel only) and 9 (no record)
    EXPECT_EQ(r.semCamara, 2);
    // sem medição: 5B (never measured), 6B (never recorded), 7A/B, 9A/B, 10A/B (impossible
    // readings), 11A (1e308)
    EXPECT_EQ(r.meiasSemMedicao, 9);
    ASSERT_EQ(r.implausiveis.size(), 3u);
    std::set<double> valores;
    for (const LeituraImplausivel& l : r.implausiveis)
        valores.insert(l.valor);
    EXPECT_EQ(valores, (std::set<double>{-1, 14.5, 1e308}));
    // 4A counts 6,30 (measured later, in the earlier opening): carcasses with pH 1, 2, 3, 4, 5,
    // 6, 11; high 2 (6,10), 3 (6,00), 4 (6,30), 6 (6,40)
    EXPECT_EQ(r.geral.carcacas, 7);
    EXPECT_EQ(r.geral.carcacasAcima, 4);
    EXPECT_EQ(r.geral.meias, 11);
    EXPECT_EQ(r.geral.acima, 5);
    // the chamber deactivated today keeps its record (5,75 of 4A, not counted: 6,30 is later)
    // and the 1e308 reading is not read as 0: 11B's 5,90 is the pH of carcass 11
    // ranked: BRUNO (2 of 2), CARLOS (1 of 1: fewer carcasses), ANA (1 of 4: carcass 2)
    ASSERT_EQ(r.pecuaristas.size(), 3u);
    EXPECT_EQ(r.pecuaristas[0].nome, QStringLiteral("BRUNO"));
    EXPECT_EQ(r.pecuaristas[1].nome, QStringLiteral("CARLOS"));
    EXPECT_EQ(r.pecuaristas[2].carcacas, 4);
    EXPECT_EQ(r.pecuaristas[2].carcacasAcima, 1);
    EXPECT_TRUE(r.pecuaristas[1].pequeno);
    // company 2 apart: only carcass 20, of BRUNO
    const Resultado r2 = le(2);
    EXPECT_EQ(r2.empresa, QStringLiteral("2 - EMPRESA 2"));
    EXPECT_EQ(r2.carcacasPeriodo, 1);
    EXPECT_EQ(r2.geral.carcacas, 1);
    EXPECT_EQ(r2.geral.carcacasAcima, 1);
    ASSERT_EQ(r2.pecuaristas.size(), 1u);
    EXPECT_EQ(r2.pecuaristas[0].nome, QStringLiteral("BRUNO"));
}

// "Conforme Para" worked out from the records agrees with the server's routine for every half,
// whether the company judges the carcass or each half.
TEST_F(PeriodoTeste, ConformeParaIgualAoDoServidor)
{
    for (int porBanda : {0, 1}) {
        SCOPED_TRACE(porBanda);
        p.sql("UPDATE TAVRO_PEC__PARAMETROS SET UTILIZA_DESCLASSIFICACAO_BANDA = " + std::to_string(porBanda));
        auto lib = p.biblioteca();
        const Dados d = leDados(lib->DBXConnection, int(dia(14)), int(dia(15)), {1});
        EXPECT_EQ(d.julgaPorBanda, porBanda == 1);
        db::Query q(&lib->DBXConnection);
        for (const CarcacaPh& c : d.carcacas) {
            for (int lado = 1; lado <= 2; ++lado) {
                q.setSql({QStringLiteral("SELECT TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(%1, '%2') FROM DUAL")
                              .arg(c.id)
                              .arg(porBanda ? (lado == 1 ? "A" : "B") : "AB")});
                q.open();
                QStringList servidor = q.field(0).isNull() ? QStringList() : q.field(0).asString().split(", ");
                q.close();
                QStringList nosso;
                for (std::size_t i = 0; i < d.destinos.size(); ++i)
                    if (c.meias[std::size_t(lado - 1)].conformes & (std::uint64_t(1) << i))
                        nosso << d.destinos[i].sigla;
                EXPECT_EQ(nosso, servidor) << "carcaça " << c.id << " lado " << lado;
            }
        }
    }
}

TEST_F(PeriodoTeste, PeriodoVazioEPaginas)
{
    EXPECT_EQ(le(1, int(dia(20)), int(dia(25))).geral.carcacas, 0);

    const Resultado r = le();
    report::FixedMetricMeasurer medidor;
    const report::Document doc = documento(r, medidor);
    EXPECT_TRUE(report::checkDocument(doc).isEmpty()) << report::checkDocument(doc).join(u'\n').toStdString();
    QString texto;
    for (const report::Page& pg : doc.pages) {
        EXPECT_DOUBLE_EQ(pg.width, 297);
        for (const report::Primitive& pr : pg.primitives)
            texto += pr.text + u'\n';
    }
    for (const char* t : {"As três constatações que mais importam", "Pecuaristas por parcela", "Funil", "Gráfico p′",
                          "Propriedades rurais", "Câmaras", "Tipificação", "Dias de abate", "CARLOS", "1 - EMPRESA 1",
                          "Spiegelhalter", "Laney", "sem medição"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texto.contains(QStringLiteral("123.456")));
}

} // namespace
