// The pH picture: its statistics on hand-made halves (bins, medians, destinations accepting what
// the register's "Conforme Para" column names, halves without pH left out, readings no half can
// have counted apart), its pages on the edge cases,
// and r10 grafico on the demo day read back through poppler against the register's CSV rows.
#include "host_fixture.h"

#include "reports/grafico_ph/GraficoPh.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>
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
         {{5.50, false, QStringLiteral("UE")},
          {5.52, false, QStringLiteral("UE")},
          {5.57, false, QStringLiteral("UE, CH")},
          {5.80, false, QStringLiteral("UE, CH")},
          {semPh},
          {6.00, false, QStringLiteral("CH")},
          {6.04, false, QStringLiteral("CH")}},
         {faixa, soMinimo, soMaturado},
         1,
         6,
         5.45,
         {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1},
         (5.50 + 5.52 + 5.57 + 5.80 + 6.00 + 6.04) / 6,
         (5.57 + 5.80) / 2,
         2,
         {4, 4, 0},
         {6, 6, 6},
         "5,685"},
        {"ímpar, com maturação",
         {{5.70, true, QStringLiteral("UE")}, {5.62, true}, {5.96, true}, {semPh, true}},
         {faixa, soMaturado},
         1,
         3,
         5.60,
         {1, 1, 0, 0, 0, 0, 0, 1},
         (5.62 + 5.70 + 5.96) / 3,
         5.70,
         0,
         {1, 0},
         {3, 3},
         "5,70"},
        {"dia misto",
         {{5.70, false, QStringLiteral("UE")}, {5.70, true, QStringLiteral("UE")}, {5.60, true}},
         {faixa},
         0,
         3,
         5.55,
         {1, 0, 2},
         (5.60 + 5.70 + 5.70) / 3,
         5.70,
         0,
         {2},
         {3},
         "5,70"},
        {"uma meia só",
         {{5.73, false, QStringLiteral("UE")}},
         {faixa},
         0,
         1,
         5.70,
         {1},
         5.73,
         5.73,
         0,
         {1},
         {1},
         "5,73"},
        {"todas sem pH", {{semPh}, {semPh}}, {faixa}, 2, 0, 0, {}, 0, 0, 0, {0}, {0}},
        {"nenhuma meia", {}, {}, 0, 0, 0, {}, 0, 0, 0, {}, {}},
        {"valor guardado com resto binário cai na classe certa",
         {{5.549999999}, {5.55}, {6.0 - 1e-12}},
         {},
         0,
         3,
         5.50,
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

// Which halves a destination accepts is the register's column (not a range of the chart's own),
// the share's base is the halves with pH, readings no half can have are listed apart, and a half
// exactly at a maximum limit stands in the bin that ends at it.
TEST(GraficoEstatisticas, AcceptanceImplausibleReadingsAndBinsAtALimit)
{
    const std::vector<Destino> destinos = {
        {QStringLiteral("UE - UNIÃO EUROPEIA"), 5.50, 5.80, std::nullopt, std::nullopt},
        {QStringLiteral("CH - CHILE"), std::nullopt, 6.00, 5.40, 5.90},
    };
    struct Aceite {
        int aceitas, julgadas;
    };
    struct Caso {
        const char* nome;
        std::vector<Meia> meias;
        Aceite ue, ch;
        int semPh, plausiveis;
        std::vector<double> implausiveis;
        double inicioClasses;
        std::vector<int> classes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Caso casos[] = {
        // A matured half the register accepts for UE though UE has no matured range (the
        // register's rule falls back to the plain one): the chart counts what the column says.
        {"matured halves judged by the register's column",
         {{5.70, true, QStringLiteral("UE, CH")}, {5.95, true, QString()}, {5.80, false, QStringLiteral("UE")}},
         {2, 3},
         {1, 3},
         0,
         3,
         {},
         5.65,
         {1, 0, 1, 0, 0, 1}},
        // The share's base is the halves with pH: a half without pH counts in neither part.
        {"halves without pH are outside the share",
         {{std::nullopt, false, QString()}, {5.60, false, QStringLiteral("UE")}, {6.10, false, QString()}},
         {1, 2},
         {0, 2},
         1,
         2,
         {},
         5.55,
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // Absurd readings: counted and listed apart, no bin for them, the axis of the plausible.
        {"readings no half can have",
         {{1e5, false, QString()},
          {5.50, false, QStringLiteral("UE")},
          {1e308, false, QString()},
          {2.99, false, QString()},
          {inf, false, QString()}},
         {1, 5},
         {0, 5},
         0,
         1,
         {2.99, 1e5, 1e308, inf},
         5.45,
         {1}},
        // A half exactly at a maximum limit stands in the bin that ends at it, on the accepted
        // side of its line; the next hundredth starts the next bin.
        {"a half at a maximum limit",
         {{5.80, false, QStringLiteral("UE")}, {5.81, false, QString()}, {6.00, false, QStringLiteral("CH")}},
         {1, 3},
         {1, 3},
         0,
         3,
         {},
         5.75,
         {1, 1, 0, 0, 1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const grafico::Estatisticas e = grafico::calcula(c.meias, destinos);
        ASSERT_EQ(e.destinos.size(), 2u);
        EXPECT_EQ(e.destinos[0].aceitas, c.ue.aceitas);
        EXPECT_EQ(e.destinos[0].julgadas, c.ue.julgadas);
        EXPECT_EQ(e.destinos[1].aceitas, c.ch.aceitas);
        EXPECT_EQ(e.destinos[1].julgadas, c.ch.julgadas);
        EXPECT_DOUBLE_EQ(e.destinos[0].fracao, double(c.ue.aceitas) / c.ue.julgadas);
        EXPECT_EQ(e.semPh, c.semPh);
        EXPECT_EQ(e.plausiveis, c.plausiveis);
        EXPECT_EQ(e.comPh, c.plausiveis + int(c.implausiveis.size()));
        EXPECT_EQ(e.implausiveis, c.implausiveis);
        EXPECT_NEAR(e.inicioClasses, c.inicioClasses, 1e-9);
        EXPECT_EQ(e.classes, c.classes);
    }
}

// The limits the table shows come from the register's rule: a matured half of a destination
// without a matured range is judged by the plain one, and the table says so.
TEST(GraficoEstatisticas, MaturedHalvesOfADestinationWithoutMaturedRangeUseThePlainOne)
{
    const std::vector<Destino> destinos = {{QStringLiteral("UE - UNIÃO EUROPEIA"), 5.50, 5.80, {}, {}}};
    const grafico::Estatisticas e = grafico::calcula({{5.70, true, QStringLiteral("UE")}}, destinos);
    ASSERT_EQ(e.destinos.size(), 1u);
    EXPECT_FALSE(e.destinos[0].aplicadaCom.maturado);
    EXPECT_EQ(e.destinos[0].aplicadaCom.limite, std::optional<double>(5.80));
    EXPECT_TRUE(e.destinos[0].julgaComMaturacao);
    EXPECT_FALSE(e.destinos[0].julgaSemMaturacao);
}

// No text of a page covers another: tags, the list of implausible readings, the axis title and
// the table each keep their own place, also with readings no half can have.
TEST(GraficoEstatisticas, NoTextCoversAnother)
{
    const std::vector<Destino> destinos = {
        {QStringLiteral("UE - UNIÃO EUROPEIA"), 5.50, 5.80, 5.50, 5.80},
        {QStringLiteral("CH - CHILE"), 5.50, 5.80, std::nullopt, std::nullopt},
        {QStringLiteral("RU - RÚSSIA"), std::nullopt, 5.80, 5.55, 5.85},
    };
    std::vector<Meia> meias;
    for (int i = 0; i < 60; ++i)
        meias.push_back({5.40 + 0.01 * i, i % 2 == 0, QStringLiteral("UE")});
    meias.push_back({1e5, false, QString()});
    meias.push_back({std::numeric_limits<double>::infinity(), false, QString()});
    const report::Page p =
        grafico::pagina({QStringLiteral("Câmara 01"), QStringLiteral("Linha 1"), QStringLiteral("COM E SEM MATURAÇÃO")},
                        grafico::calcula(meias, destinos), 1);
    // The limit tags and the list of implausible readings against every other text (a panel's
    // label and value share a line by design, so they are not compared with each other).
    const QRegularExpression marca(
        QStringLiteral("^(\\d+ (mín|máx)( M)?(, \\d+ (mín|máx)( M)?)*|Leituras de pH implausíveis.*)$"));
    std::vector<const report::Primitive*> textos;
    for (const report::Primitive& pr : p.primitives)
        if (pr.kind == report::PrimitiveKind::Text && !pr.text.isEmpty())
            textos.push_back(&pr);
    int marcas = 0;
    for (const report::Primitive* a : textos) {
        if (!marca.match(a->text).hasMatch())
            continue;
        ++marcas;
        for (const report::Primitive* b : textos) {
            if (b != a) {
                EXPECT_FALSE(a->rect.adjusted(0.05, 0.05, -0.05, -0.05).intersects(b->rect))
                    << a->text.toStdString() << " / " << b->text.toStdString();
            }
        }
    }
    EXPECT_EQ(marcas, 5); // four limit values (equal limits share a tag) and the list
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
            QRegularExpression(QRegularExpression::escape(rotulo) + QStringLiteral("[ \\t]+(\\d+)")).match(texto);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    EXPECT_EQ(numero(dia, QStringLiteral("Meias carcaças")), linhas.size());
    EXPECT_EQ(numero(dia, QStringLiteral("Sem pH (fora do gráfico)")), semPh);
    EXPECT_TRUE(dia.contains(QRegularExpression(QStringLiteral("Mediana\\s+[4-7],\\d\\d"))))
        << dia.toStdString(); // decimal comma

    // Each destination accepts on the chart exactly the halves whose "Conforme Para" column in the
    // register names it, matured openings included (the demo day's opening has maturation).
    EXPECT_TRUE(dia.contains(QStringLiteral("MATURAÇÃO")) &&
                (!dia.contains(QStringLiteral("SEM MATURAÇÃO")) || dia.contains(QStringLiteral("COM E SEM"))))
        << dia.toStdString();
    const QRegularExpression destino(QStringLiteral("^\\s*\\d+\\s+(\\S+) - .*\\s(\\d+)\\s+[0-9,]+%\\s*$"),
                                     QRegularExpression::MultilineOption);
    int destinos = 0;
    for (auto m = destino.globalMatch(dia); m.hasNext();) {
        const QRegularExpressionMatch d = m.next();
        int noRegistro = 0;
        for (const QString& l : linhas)
            noRegistro += l.split(u';').value(8).split(QStringLiteral(", ")).contains(d.captured(1)) ? 1 : 0;
        EXPECT_EQ(d.captured(2).toInt(), noRegistro) << d.captured(1).toStdString();
        ++destinos;
    }
    EXPECT_GE(destinos, 2) << dia.toStdString();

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
