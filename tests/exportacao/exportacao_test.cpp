// The exports driven in process on a demo plant: the register's sheets and their files, and the
// archive of a period with its manifest, reruns and notices, without the r10 program.
#include "exportacao/Arquivo.h"
#include "exportacao/GraficoRegistro.h"
#include "exportacao/PlanilhaRegistro.h"
#include "exportacao/SessaoRelatorio.h"

#include "data/Configuracao.h"
#include "platform/db/date_time.h"

#include "tests/demo_plant_suite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The whole suite shares one demo plant database built for a single day; each test also gets its
// own temporary folder for output.
class Exportacao : public teste::DemoPlantSuite<Exportacao> {
public:
    // The role password is taken from Padrao(), the same source configuracao() uses, so the demo
    // database and the sessions agree on it.
    static plantdb::DemoOptions demoOptions()
    {
        plantdb::DemoOptions o;
        o.heads = 120;
        o.date = QDate(2026, 12, 14);
        o.rolePassword = TConfiguracaoLibrary::Padrao().SenhaRole;
        return o;
    }

protected:
    // A default configuration pointed at the suite's SQLite file, so the report sessions read the
    // demo plant.
    static TConfiguracaoLibrary configuracao()
    {
        TConfiguracaoLibrary c = TConfiguracaoLibrary::Padrao();
        c.Driver = QStringLiteral("SQLite");
        c.Database = demoPlantFile();
        return c;
    }
    // Converts a day of December 2026 into the day count the report filters take: dia(14) is the
    // demo day and dia(13) the day before it.
    static double dia(int d) { return db::dayCountFromDate(QDate(2026, 12, d)); }

    // Created per test, so files written by one test never enter another test's file counts.
    QTemporaryDir dir;
};

// The sum of a sheet's last column (the quantities of the totals).
int soma(const exportacao::Folha& folha)
{
    // Summed as a double because cells hold numbers as doubles; the int cast drops any fraction.
    double total = 0;
    for (const auto& linha : folha.linhas)
        total += linha.back().numero;
    return int(total);
}

TEST_F(Exportacao, TheRegistersSheetsHoldEveryHalfOfTheDayAndTheirFilesAppearWhole)
{
    exportacao::SessaoRelatorio sessao(configuracao(), 1);
    // Only the key, the first member of the first listed line, is used to choose the line.
    const double linha = sessao.linhas().front().first;
    ASSERT_TRUE(sessao.escolheLinha(linha));
    sessao.defineFiltros(dia(14), {});
    ASSERT_TRUE(sessao.consulta());

    const std::vector<exportacao::Folha> folhas = exportacao::folhasDoRegistro(sessao, {}, dia(14));
    ASSERT_EQ(folhas.size(), 3u);
    // The halves listed are those the totals of each chamber opening count, one statement apart,
    // and the grand total's last row counts them too.
    const int meias = int(folhas[0].linhas.size());
    EXPECT_GT(meias, 0);
    // Sheet 1's last column sums to sheet 0's row count, and sheet 2's last cell holds the same
    // number, so all three sheets agree on the number of halves.
    EXPECT_EQ(soma(folhas[1]), meias);
    const exportacao::Celula& total = folhas[2].linhas.back().back();
    EXPECT_EQ(total.tipo, exportacao::Celula::Tipo::Numero);
    EXPECT_EQ(int(total.numero), meias);
    // The third description line carries the day as dd/MM/yyyy.
    EXPECT_EQ(folhas[0].descricao.value(2), QStringLiteral("Data do abate: 14/12/2026"));

    const QString csv = dir.filePath(QStringLiteral("R10.csv"));
    // The writer returns how many halves it wrote, which must equal sheet 0's row count.
    EXPECT_EQ(int(exportacao::gravaPlanilhaDoRegistro(sessao, {}, dia(14), csv, QTimeZone::systemTimeZone())), meias);
    // For a CSV target the writer reports one file per sheet, three here, and every one of them
    // must exist on disk.
    const QStringList arquivos = exportacao::arquivosDaPlanilha(csv);
    ASSERT_EQ(arquivos.size(), 3);
    for (const QString& a : arquivos)
        EXPECT_TRUE(QFile::exists(a)) << a.toStdString();
    // Writing the XLSX into the same folder adds exactly one file to the three CSVs, which is why
    // four entries are expected below.
    const QString xlsx = dir.filePath(QStringLiteral("R10.xlsx"));
    exportacao::gravaPlanilhaDoRegistro(sessao, {}, dia(14), xlsx, QTimeZone::systemTimeZone());
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An XLSX file is a zip archive, so its first two bytes are "PK".
    EXPECT_TRUE(f.read(2) == "PK");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary file left
}

TEST_F(Exportacao, TheChartDrawsTheDayAndEachOpeningWithTheHalvesOfTheSheet)
{
    exportacao::SessaoRelatorio sessao(configuracao(), 1);
    sessao.defineFiltros(dia(14), {});
    ASSERT_TRUE(sessao.consulta());
    const std::size_t meias = exportacao::folhasDoRegistro(sessao, {}, dia(14))[0].linhas.size();
    // The number of chamber openings is the record count of the session's report dataset after the
    // query.
    const int aberturas = sessao.janela().Dados.cds_Relatorio.recordCount();

    struct Caso {
        bool consultado;
        int paginas, aberturas;
        std::size_t meias;
    };
    // When consulted, the chart has one page for the day plus one per opening. When not consulted,
    // it has only the day page and counts no openings or halves.
    for (const Caso& c : {Caso{true, 1 + aberturas, aberturas, meias}, Caso{false, 1, 0, 0}}) {
        SCOPED_TRACE(c.consultado);
        const exportacao::GraficoDoDia g =
            exportacao::graficoDoRegistro(sessao, c.consultado, QStringLiteral("LINHA"), dia(14), {});
        EXPECT_EQ(g.documento.pageCount(), c.paginas);
        EXPECT_EQ(g.aberturas, c.aberturas);
        EXPECT_EQ(g.meias, c.meias);
    }
}

TEST_F(Exportacao, TheArchiveWritesEachLineAndDateOnceAndSaysWhatItDid)
{
    exportacao::SessaoRelatorio sessao(configuracao(), 1);
    const QString pasta = dir.filePath(QStringLiteral("arquivo"));
    QString progresso;
    QTextStream fluxo(&progresso);
    QStringList avisos;
    // Progress text goes into the progresso string through fluxo, and each notice is appended to
    // avisos.
    const exportacao::AcompanhamentoArquivo acompanha{fluxo, false, [&](const QString& a) { avisos << a; }};
    // Asks for the period from the 13th to the 14th, written under "arquivo" inside the test's
    // folder.
    const exportacao::PedidoArquivo pedido{pasta, dia(13), dia(14), {}, false};

    const exportacao::ResumoArquivo primeiro = exportacao::arquiva(sessao, pedido, acompanha);
    // The period spans two dates, so at least two items are expected.
    EXPECT_GE(primeiro.itens, 2);
    EXPECT_EQ(primeiro.feitos, primeiro.itens);
    EXPECT_TRUE(primeiro.falhas.empty());
    EXPECT_EQ(primeiro.pasta, QDir(pasta).absolutePath());
    fluxo.flush();
    // Progress lines are numbered "i/total" and name an R10_ file, one line for each item.
    EXPECT_TRUE(progresso.startsWith(QStringLiteral("1/%1 R10_").arg(primeiro.itens))) << progresso.toStdString();
    EXPECT_EQ(progresso.count(u'\n'), primeiro.itens);
    QFile manifesto(QDir(pasta).filePath(QStringLiteral("manifesto.csv")));
    ASSERT_TRUE(manifesto.open(QIODevice::ReadOnly));
    // The manifest holds a header line plus one line per item.
    EXPECT_EQ(manifesto.readAll().count('\n'), primeiro.itens + 1);
    manifesto.close();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();

    // A rerun skips every file; a manifest edited by hand is rebuilt from the files, and said.
    ASSERT_TRUE(manifesto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only a header remains, so the manifest no longer lists the files already on disk.
    manifesto.write("arquivo;linha\n");
    manifesto.close();
    const exportacao::ResumoArquivo segundo = exportacao::arquiva(sessao, pedido, acompanha);
    EXPECT_EQ(segundo.pulados, primeiro.itens);
    EXPECT_EQ(segundo.feitos, 0);
    // Exactly one notice is expected, the manifest mismatch; the first run produced none.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("o manifesto não correspondia"))) << avisos[0].toStdString();

    // A period without chamber openings touches nothing.
    const QString vazia = dir.filePath(QStringLiteral("vazia"));
    // Dates about 400 days before the 1st lie well before the demo day, so there is nothing to
    // archive and the folder must not be created.
    const exportacao::ResumoArquivo nada =
        exportacao::arquiva(sessao, {vazia, dia(1) - 400, dia(1) - 390, {}, false}, acompanha);
    EXPECT_EQ(nada.itens, 0);
    EXPECT_FALSE(QFileInfo::exists(vazia));
}

} // namespace
