// The pH quality of a period: Wilson intervals and p-chart limits against values worked out by
// hand, and a small hand-made period read through the statements whose figures the test
// recomputes from its own table of rows (counts once, a rancher with one half, halves without
// pH, a tunnel and a day outside the period left out).
#include "reports/qualidade_ph/QualidadePh.h"
#include "reports/qualidade_ph/QualidadePhDados.h"
#include "reports/qualidade_ph/QualidadePhPaginas.h"

#include "../ph_register/planta_teste.h"

#include <gtest/gtest.h>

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

// Days of 1000 halves at 10%, 10% and 16%: the period's share is 12%, the 3-sigma limits of a
// 1000-half day 12% ± 3·√(0,12·0,88/1000); only the third day is outside, above, and the
// rancher with the excess weighs most on it.
TEST(QualidadePh, GraficoPComLimitesPorDia)
{
    Dados d;
    d.de = 46000;
    d.ate = 46002;
    d.pecuaristas[1] = {501, QStringLiteral("PESADO")};
    d.pecuaristas[2] = {502, QStringLiteral("LEVE")};
    std::int64_t carcaca = 0;
    auto meias = [&](int dia, double pecuarista, int n, int acima) {
        for (int i = 0; i < n; ++i) {
            MeiaPh m;
            m.carcaca = ++carcaca;
            m.dia = dia;
            m.pecuarista = pecuarista;
            m.phCentesimos = i < acima ? 610 : 570;
            d.meias.push_back(m);
        }
    };
    meias(46000, 1, 500, 50);
    meias(46000, 2, 500, 50);
    meias(46001, 2, 1000, 100);
    meias(46002, 1, 500, 130);
    meias(46002, 2, 500, 30);
    const Resultado r = calcula(d);
    ASSERT_EQ(r.dias.size(), 3u);
    EXPECT_NEAR(r.media, 0.12, 1e-12);
    const double s = 3 * std::sqrt(0.12 * 0.88 / 1000);
    for (const DiaControle& c : r.dias) {
        EXPECT_NEAR(c.limites3Sigma.superior, 0.12 + s, 1e-12);
        EXPECT_NEAR(c.limites3Sigma.inferior, 0.12 - s, 1e-12);
    }
    EXPECT_NEAR(0.12 + s, 0.150829, 1e-6);
    EXPECT_EQ(r.dias[0].fora, 0);
    EXPECT_EQ(r.dias[1].fora, 0);
    EXPECT_EQ(r.dias[2].fora, 1);
    ASSERT_EQ(r.dias[2].pesos.size(), 2u);
    EXPECT_EQ(r.dias[2].pesos[0].pecuarista, QStringLiteral("PESADO"));
    EXPECT_NEAR(r.dias[2].pesos[0].excesso, 130 - 500 * 0.12, 1e-9);
    // a day limit of a small day is wider, clipped at 0
    const Limites l = limites(0.12, 10, kZ3Sigma);
    EXPECT_DOUBLE_EQ(l.inferior, 0.0);
    EXPECT_NEAR(l.superior, 0.12 + 3 * std::sqrt(0.12 * 0.88 / 10), 1e-12);
    // three findings, the strongest first: the rancher above the funnel's 99,8% limit (z 5,8)
    // and worsening (50 then 130 of 500) outweighs the day (z 3,9)
    ASSERT_EQ(r.constatacoes.size(), 3u);
    EXPECT_TRUE(r.constatacoes[0].contains(QStringLiteral("PESADO"))) << r.constatacoes[0].toStdString();
}

// --- a hand-made period --------------------------------------------------------------------

using ph_teste::dia;
using ph_teste::PlantaTeste;

// One record of a half: opening, carcass, side, pH (NaN: none). Openings 50-52 are of the
// period in cooling chambers; 53 is a tunnel, 54 a day after the period.
struct Registro {
    int abertura, carcaca, banda;
    double ph;
};
struct CarcacaTeste {
    int id, lote;
    double dia;
    const char* conformePara; // what the register's rule gives the carcass (both sides, "AB")
};
// lots: 1, 3 rancher 100 (ANA); 2 rancher 101 (BRUNO); 4 rancher 102 (CARLOS, one half)
const std::map<int, int> kPecuaristaDoLote = {{1, 100}, {2, 101}, {3, 100}, {4, 102}};
const std::vector<CarcacaTeste> kCarcacas = {
    {1, 1, dia(14), "UE,CHI,MI"}, {2, 1, dia(14), "MI"}, {3, 2, dia(14), "CHI,MI"}, {4, 2, dia(14), "UE,CHI,MI"},
    {5, 3, dia(15), ""},          {6, 4, dia(15), "MI"}, {7, 3, dia(15), ""},       {8, 3, dia(16), ""},
};
const std::vector<Registro> kRegistros = {
    {50, 1, 1, 5.60}, {50, 1, 2, 5.70}, {50, 2, 1, 6.10},
    {50, 2, 2, 6.05}, {50, 3, 1, 5.90}, {50, 3, 2, 6.00}, // exactly 6,00 counts as at or above
    {50, 4, 1, 6.30}, {51, 4, 1, 5.75},                   // side A measured again in a later opening: 5,75 counts
    {50, 4, 2, 5.80}, {52, 5, 1, 5.65}, {52, 5, 2, NAN},  // side B never measured
    {52, 6, 1, 6.40},                                     // the only half of rancher 102
    {53, 7, 1, 6.50}, {53, 7, 2, 6.50},                   // a tunnel: not in the register
    {54, 8, 1, 6.90}, {54, 8, 2, 6.90},                   // after the period
};
const std::map<int, int> kCamaraDaAbertura = {{50, 10}, {51, 11}, {52, 10}, {53, 12}, {54, 10}};
const std::map<int, double> kAberturaEm = {
    {50, dia(14, 10)}, {51, dia(14, 12)}, {52, dia(15, 10)}, {53, dia(15, 11)}, {54, dia(16, 10)}};

class PeriodoTeste : public ::testing::Test {
public:
    // The expected figures of a group, from the table.
    struct Esperado {
        int meias = 0, acima = 0, semPh = 0;
        std::set<int> cabecas;
        std::map<QString, int> conformes;
    };

protected:
    void SetUp() override
    {
        p.empresa(1);
        p.linha(1, 1, "ABATE TESTE");
        p.camara(10, 101, "01", "RESFRIAMENTO 01");
        p.camara(11, 102, "02", "RESFRIAMENTO 02");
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
            const double d = lote <= 2 ? dia(14) : dia(15);
            p.lote(lote, 1, lote, lote == 2 ? 2 : 1, d);
            p.sql("UPDATE TAVRO_PEC__LOTE_ABATE SET ID_ORDEM_COMPRA_GADO = " + std::to_string(pecuarista + 200) +
                  " WHERE ID_LOTE_ABATE = " + std::to_string(lote));
        }
        for (const auto& [abertura, camara] : kCamaraDaAbertura) {
            const double em = kAberturaEm.at(abertura);
            p.abertura(abertura, camara, 0, 1, std::floor(em), em, em + 1);
        }
        for (const CarcacaTeste& c : kCarcacas) {
            p.tipificacao(c.id);
            p.sql("UPDATE TAVRO_PEC__TIPIFICACAO_GADO SET SEXO = '" + std::string(c.id % 2 ? "M" : "F") +
                  "', DENTICAO = 2 WHERE ID_TIPIFICACAO_GADO = " + std::to_string(c.id));
            PlantaTeste::Carcaca k;
            k.id = c.id;
            k.lote = c.lote;
            k.sequencia = c.id;
            k.tipificacao = c.id;
            k.data = c.dia;
            p.carcaca(k);
        }
        for (const Registro& r : kRegistros) {
            p.meia(r.abertura, r.carcaca, r.banda, std::isnan(r.ph) ? 0 : r.ph);
            if (std::isnan(r.ph))
                p.sql(
                    "UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET VALOR_PH = NULL WHERE ID_REGISTRO_ABATE = " +
                    std::to_string(r.carcaca) + " AND BANDA = " + std::to_string(r.banda));
        }
    }

    // The expected figures from the table: the records of the period's cooling chambers, the
    // last measured one of each half (latest opening).
    std::map<QString, Esperado> esperado(const std::function<QString(const Registro&, const CarcacaTeste&)>& grupo)
    {
        std::map<std::pair<int, int>, const Registro*> ultimo;
        for (const Registro& r : kRegistros) {
            const double em = kAberturaEm.at(r.abertura);
            if (kCamaraDaAbertura.at(r.abertura) == 12 || std::floor(em) > dia(15))
                continue;
            const Registro*& u = ultimo[{r.carcaca, r.banda}];
            const bool temPh = !std::isnan(r.ph);
            if (!u || (temPh && (std::isnan(u->ph) || em > kAberturaEm.at(u->abertura))))
                u = &r;
        }
        std::map<QString, Esperado> e;
        for (const auto& [chave, r] : ultimo) {
            const CarcacaTeste& c = kCarcacas.at(std::size_t(r->carcaca - 1));
            Esperado& g = e[grupo(*r, c)];
            if (std::isnan(r->ph)) {
                ++g.semPh;
                continue;
            }
            ++g.meias;
            g.acima += std::llround(r->ph * 100) >= 600 ? 1 : 0;
            g.cabecas.insert(c.id);
            for (const QString& s : QString::fromLatin1(c.conformePara).split(u',', Qt::SkipEmptyParts))
                ++g.conformes[s];
        }
        return e;
    }

    Resultado le(int de = int(dia(14)), int ate = int(dia(15)))
    {
        auto lib = p.biblioteca();
        return calcula(leDados(lib->DBXConnection, de, ate, {1}));
    }

    PlantaTeste p;
};

void confere(const std::vector<Linha>& linhas, const std::map<QString, PeriodoTeste::Esperado>& esperado,
             const std::vector<Destino>& destinos, const std::function<QString(const Linha&)>& chave)
{
    std::size_t comPh = 0;
    for (const auto& [k, e] : esperado)
        comPh += e.meias > 0 ? 1 : 0;
    EXPECT_EQ(linhas.size(), comPh);
    for (const Linha& l : linhas) {
        SCOPED_TRACE(chave(l).toStdString());
        ASSERT_TRUE(esperado.count(chave(l)));
        const PeriodoTeste::Esperado& e = esperado.at(chave(l));
        EXPECT_EQ(l.meias, e.meias);
        EXPECT_EQ(l.acima, e.acima);
        EXPECT_EQ(l.cabecas, int(e.cabecas.size()));
        const Intervalo w = wilson95(e.acima, e.meias);
        EXPECT_DOUBLE_EQ(l.ic.inferior, w.inferior);
        EXPECT_EQ(l.pequeno, e.meias < kPoucasMeias);
        for (std::size_t i = 0; i < destinos.size(); ++i)
            EXPECT_EQ(l.conformes.at(i), e.conformes.count(destinos[i].sigla) ? e.conformes.at(destinos[i].sigla) : 0)
                << destinos[i].sigla.toStdString();
    }
}

TEST_F(PeriodoTeste, FigurasRecalculadasDasLinhas)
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
        return kCamaraDaAbertura.at(x.abertura) == 10 ? QStringLiteral("01 - RESFRIAMENTO 01")
                                                      : QStringLiteral("02 - RESFRIAMENTO 02");
    });
    confere(r.camaras, porCamara, r.destinos, [](const Linha& l) { return l.nome; });

    // worked out by hand as well: counts once (5,75 of the later opening, not 6,30), 6,00 counts
    EXPECT_EQ(r.geral.meias, 10);
    EXPECT_EQ(r.geral.acima, 4);
    EXPECT_EQ(r.geral.cabecas, 6);
    EXPECT_EQ(r.semPh, 1);
    // ranked: CARLOS (1 of 1, a single half, marked small), ANA (2 of 5), BRUNO (1 of 4)
    ASSERT_EQ(r.pecuaristas.size(), 3u);
    EXPECT_EQ(r.pecuaristas[0].nome, QStringLiteral("CARLOS"));
    EXPECT_EQ(r.pecuaristas[0].meias, 1);
    EXPECT_TRUE(r.pecuaristas[0].pequeno);
    EXPECT_NEAR(r.pecuaristas[0].ic.inferior, 0.206549, 1e-6);
    EXPECT_EQ(r.pecuaristas[1].nome, QStringLiteral("ANA"));
    EXPECT_EQ(r.pecuaristas[2].nome, QStringLiteral("BRUNO"));
    EXPECT_EQ(r.pecuaristas[2].acima, 1);
    // farms carry their place and rancher, never a CPF/CNPJ
    ASSERT_FALSE(r.propriedades.empty());
    EXPECT_EQ(r.propriedades[0].local, QStringLiteral("Jataí/GO"));
    EXPECT_EQ(r.empresa, QStringLiteral("1 - EMPRESA 1"));
    ASSERT_EQ(r.tipificacoes.size(), 2u);
    EXPECT_EQ(r.tipificacoes[0].nome, QStringLiteral("Fêmea, dentição 2"));
}

TEST_F(PeriodoTeste, PeriodoVazioEPaginas)
{
    EXPECT_EQ(le(int(dia(20)), int(dia(25))).geral.meias, 0);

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
    for (const char* t : {"As três constatações que mais importam", "Pecuaristas por parcela", "Funil", "Gráfico p",
                          "Propriedades rurais", "Câmaras", "Tipificação", "Dias de abate", "CARLOS", "40,0%"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texto.contains(QStringLiteral("123.456")));
}

} // namespace
