// The pH picture: its statistics on hand-made halves (bins, medians, destinations judged by the
// range of their opening's maturation, halves without pH left out), its pages on the edge cases,
// and r10 grafico on the demo day read back through poppler against the register's CSV rows.
#include "host_fixture.h"

#include "reports/grafico_ph/GraficoPh.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>

using namespace host_teste;
using grafico::Destino;
using grafico::Meia;

namespace {

constexpr std::nullopt_t semPh = std::nullopt;

struct CasoEstatistica {
    const char* nome;
    std::vector<Meia> meias;
    std::vector<Destino> destinos;
    int semPh, comPh;
    double inicio;
    std::vector<int> classes;
    double media, mediana;
    int acimaDe6;
    std::vector<int> aceitas, julgadas;
    const char* medianaImpressa = "";
};

TEST(GraficoEstatisticas, HandMadeHalves)
{
    const Destino faixa{QStringLiteral("UE - União Europeia"), 5.50, 5.80, 5.65, 5.95};
    const Destino soMinimo{QStringLiteral("CH - Chile"), 5.55, std::nullopt, std::nullopt, std::nullopt};
    const Destino soMaturado{QStringLiteral("RU - Rússia"), std::nullopt, std::nullopt, 5.40, 5.60};
    const std::vector<CasoEstatistica> casos = {
        {"par de valores, uma sem pH, limites nas bordas",
         {{5.50}, {5.52}, {5.57}, {5.80}, {semPh}, {6.00}, {6.04}},
         {faixa, soMinimo, soMaturado},
         1,
         6,
         5.50,
         {2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2},
         (5.50 + 5.52 + 5.57 + 5.80 + 6.00 + 6.04) / 6,
         (5.57 + 5.80) / 2,
         2,
         {4, 4, 0},
         {6, 6, 0},
         "5,685"},
        {"ímpar, com maturação: faixas maturadas julgam",
         {{5.70, true}, {5.62, true}, {5.96, true}, {semPh, true}},
         {faixa, soMaturado},
         1,
         3,
         5.60,
         {1, 0, 1, 0, 0, 0, 0, 1},
         (5.62 + 5.70 + 5.96) / 3,
         5.70,
         0,
         {1, 0},
         {3, 3},
         "5,70"},
        {"dia misto: cada meia pela faixa da sua abertura",
         {{5.70, false}, {5.70, true}, {5.60, true}},
         {faixa},
         0,
         3,
         5.60,
         {1, 0, 2},
         (5.60 + 5.70 + 5.70) / 3,
         5.70,
         0,
         {2},
         {3},
         "5,70"},
        {"uma meia só", {{5.73}}, {faixa}, 0, 1, 5.70, {1}, 5.73, 5.73, 0, {1}, {1}, "5,73"},
        {"todas sem pH", {{semPh}, {semPh}}, {faixa}, 2, 0, 0, {}, 0, 0, 0, {0}, {0}},
        {"nenhuma meia", {}, {}, 0, 0, 0, {}, 0, 0, 0, {}, {}},
        {"valor guardado com resto binário cai na classe certa",
         {{5.549999999}, {5.55}, {6.0 - 1e-12}},
         {},
         0,
         3,
         5.55,
         {2, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         (5.55 + 5.55 + 6.00) / 3,
         5.55,
         1,
         {},
         {},
         "5,55"},
    };
    for (const CasoEstatistica& c : casos) {
        SCOPED_TRACE(c.nome);
        const grafico::Estatisticas e = grafico::calcula(c.meias, c.destinos);
        EXPECT_EQ(e.meias, int(c.meias.size()));
        EXPECT_EQ(e.semPh, c.semPh);
        EXPECT_EQ(e.comPh, c.comPh);
        EXPECT_EQ(e.classes, c.classes);
        if (c.comPh > 0) {
            EXPECT_NEAR(e.inicioClasses, c.inicio, 1e-9);
            EXPECT_NEAR(e.larguraClasse, 0.05, 1e-12);
            EXPECT_NEAR(e.media, c.media, 1e-9);
            EXPECT_NEAR(e.mediana, c.mediana, 1e-9);
            EXPECT_EQ(e.acimaDe6, c.acimaDe6);
            EXPECT_NEAR(e.fracaoAcimaDe6, double(c.acimaDe6) / c.comPh, 1e-12);
        }
        ASSERT_EQ(e.destinos.size(), c.aceitas.size());
        for (size_t i = 0; i < e.destinos.size(); ++i) {
            EXPECT_EQ(e.destinos[i].aceitas, c.aceitas[i]) << i;
            EXPECT_EQ(e.destinos[i].julgadas, c.julgadas[i]) << i;
            EXPECT_NEAR(e.destinos[i].fracao, c.julgadas[i] ? double(c.aceitas[i]) / c.julgadas[i] : 0.0, 1e-12) << i;
        }

        // Every case gives a sound landscape page that states its counts; the empty ones say so.
        report::Document doc;
        doc.setup.orientation = report::Orientation::Landscape;
        doc.pages.push_back(grafico::pagina(
            {QStringLiteral("Câmara 01"), QStringLiteral("Linha 1"), QStringLiteral("SEM MATURAÇÃO")}, e, 1));
        EXPECT_EQ(report::checkDocument(doc).join(u'\n').toStdString(), "");
        const QString dump = report::dumpPage(doc.pages[0]);
        EXPECT_TRUE(dump.contains(QStringLiteral("\"Meias carcaças\""))) << dump.toStdString();
        if (c.meias.empty())
            EXPECT_TRUE(dump.contains(QStringLiteral("Nenhuma meia carcaça para os filtros escolhidos.")));
        else if (c.comPh == 0)
            EXPECT_TRUE(
                dump.contains(QStringLiteral("Nenhuma das %1 meias carcaças tem pH medido.").arg(c.meias.size())));
        else
            EXPECT_TRUE(dump.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.medianaImpressa))))
                << c.medianaImpressa;
    }
}

TEST(GraficoEstatisticas, BrazilianNumbers)
{
    EXPECT_EQ(grafico::numeroBr(5.6875, 2), QStringLiteral("5,69"));
    EXPECT_EQ(grafico::numeroBr(1234.5, 1), QStringLiteral("1.234,5"));
    EXPECT_EQ(grafico::percentualBr(2.0 / 6.0), QStringLiteral("33,3%"));
}

QString textoPdf(const QString& pdf, int pagina = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (pagina > 0)
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    return ferramenta(QStringLiteral("pdftotext"), args + QStringList{pdf, QStringLiteral("-")});
}

int paginasPdf(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(ferramenta(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST(Grafico, DemoDayHasOnePagePerOpeningPlusTheDayAndAgreesWithTheRegister)
{
    QTemporaryDir dir;
    const QStringList base{QStringLiteral("--db"), PlantaDemo::instancia().banco(), QStringLiteral("--date"),
                           QStringLiteral("14/12/2026")};
    const QString csv = dir.filePath(QStringLiteral("r10.csv")), pdf = dir.filePath(QStringLiteral("ph.pdf"));
    Execucao e = r10(QStringList{QStringLiteral("planilha")} + base + QStringList{QStringLiteral("-o"), csv});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    e = r10(QStringList{QStringLiteral("grafico")} + base +
            QStringList{QStringLiteral("-o"), pdf, QStringLiteral("--png"), dir.filePath(QStringLiteral("png"))});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();

    // The register's halves and openings, from its CSV rows (chamber and opening time).
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas =
        QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(2);
    QSet<QString> aberturas;
    int semPh = 0;
    for (const QString& l : linhas) {
        const QStringList c = l.split(u';');
        aberturas.insert(c.value(0) + u'|' + c.value(1));
        semPh += c.value(7).isEmpty() ? 1 : 0;
    }
    ASSERT_GE(aberturas.size(), 1);

    EXPECT_EQ(paginasPdf(pdf), aberturas.size() + 1);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("png"))).entryList({QStringLiteral("*.png")}).size(),
              aberturas.size() + 1);
    const QString dia = textoPdf(pdf, 1);
    for (const char* rotulo : {"Distribuição do pH das Meias Carcaças", "Dia inteiro", "Mediana", "Média", "pH ≥ 6,00",
                               "pH aceito", "Aceitas", "limite com maturação", "Abate: 14/12/2026"})
        EXPECT_TRUE(dia.contains(QString::fromUtf8(rotulo))) << rotulo;
    auto numero = [](const QString& texto, const QString& rotulo) {
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(rotulo) + QStringLiteral("\\s+(\\d+)")).match(texto);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    EXPECT_EQ(numero(dia, QStringLiteral("Meias carcaças")), linhas.size());
    EXPECT_EQ(numero(dia, QStringLiteral("Sem pH (fora do gráfico)")), semPh);
    EXPECT_TRUE(dia.contains(QRegularExpression(QStringLiteral("Mediana\\s+[4-7],\\d\\d"))))
        << dia.toStdString(); // decimal comma

    // The opening pages add up to the day.
    int soma = 0;
    for (int p = 2; p <= aberturas.size() + 1; ++p) {
        const QString t = textoPdf(pdf, p);
        EXPECT_TRUE(t.contains(QStringLiteral("Câmara"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("MATURAÇÃO"))) << p;
        soma += numero(t, QStringLiteral("Meias carcaças"));
    }
    EXPECT_EQ(soma, linhas.size());
}

TEST(Grafico, DayWithoutOpeningsGivesOnePageThatSaysSo)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("vazio.pdf"));
    const Execucao e = r10({QStringLiteral("grafico"), QStringLiteral("--db"), PlantaDemo::instancia().banco(),
                            QStringLiteral("--date"), QStringLiteral("01/01/2020"), QStringLiteral("-o"), pdf});
    ASSERT_EQ(e.codigo, 3) << e.erros.toStdString(); // nothing to print for these filters
    EXPECT_EQ(paginasPdf(pdf), 1);
    const QString t = textoPdf(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data!")));
    EXPECT_TRUE(t.contains(QStringLiteral("Nenhuma meia carcaça para os filtros escolhidos.")));
}

TEST(Grafico, BadArgumentsAreRefusedAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    for (const QStringList& args :
         {QStringList{QStringLiteral("-o"), dir.filePath(QStringLiteral("x.txt"))},
          QStringList{QStringLiteral("-o"), pdf, QStringLiteral("--date"), QStringLiteral("31/02/2026")},
          QStringList{QStringLiteral("-o"), pdf, QStringLiteral("--db"),
                      dir.filePath(QStringLiteral("nao-existe.db"))}}) {
        const Execucao e = r10(QStringList{QStringLiteral("grafico")} + args);
        EXPECT_EQ(e.codigo, 2) << args.join(u' ').toStdString() << e.erros.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

} // namespace
