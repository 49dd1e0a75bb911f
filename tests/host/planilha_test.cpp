// r10 planilha on the demo day: the XLSX read back (by the tests' own reader) holds the same
// half carcasses and totals as the PDF of the same line and date, with numbers and dates typed;
// the CSV form holds the same rows as Brazilian spreadsheet programs read them.
#include "host_fixture.h"

#include "exportacao/Planilha.h"
#include "tests/exportacao/xlsx_lido.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <map>

using namespace exportacao;
using namespace host_teste;
using namespace xlsx_teste;

namespace {

class Planilha : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList base{QStringLiteral("--db"), PlantaDemo::instancia().banco(), QStringLiteral("--date"),
                     QStringLiteral("14/12/2026")};
};

TEST_F(Planilha, XlsxRowsAndTotalsEqualThePdfOfTheSameDay)
{
    const QString xlsx = dir.filePath(QStringLiteral("r10.xlsx")), pdf = dir.filePath(QStringLiteral("r10.pdf"));
    // Written under the plant's own settings: the numbers in the sheet's XML must not follow the locale.
    Execucao e = r10(QStringList{QStringLiteral("planilha")} + base + QStringList{QStringLiteral("-o"), xlsx}, 300000,
                     {{QStringLiteral("TZ"), QStringLiteral("America/Sao_Paulo")},
                      {QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8")},
                      {QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8")}});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    e = r10(QStringList{QStringLiteral("pdf")} + base + QStringList{QStringLiteral("-o"), pdf});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    const QString texto =
        ferramenta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});

    const std::vector<FolhaLida> folhas = leXlsx(xlsx);
    ASSERT_EQ(folhas.size(), 3u);
    const FolhaLida& itens = folhas[0];
    const FolhaLida& camaras = folhas[1];
    const FolhaLida& geral = folhas[2];
    ASSERT_GT(itens.size(), 10u);
    // what the rows are, then the heading
    for (const FolhaLida* f : {&itens, &camaras, &geral}) {
        ASSERT_GE((*f)[0].size(), 7u);
        EXPECT_EQ((*f)[0][0].valor, QStringLiteral("R10 - Registro de pH em Meias Carcaças"));
        EXPECT_TRUE((*f)[0][1].valor.startsWith(QStringLiteral("Linha: "))) << (*f)[0][1].valor.toStdString();
        EXPECT_EQ((*f)[0][2].valor, QStringLiteral("Data do abate: 14/12/2026"));
        EXPECT_EQ((*f)[0][3].valor, QStringLiteral("Situação: Todas"));
    }
    EXPECT_EQ(itens[1][0].valor, QStringLiteral("Câmara"));
    EXPECT_EQ(itens[1][7].valor, QStringLiteral("pH"));

    // Every half carcass: typed cells, and its identification and pH on the printed form.
    for (size_t r = 2; r < itens.size(); ++r) {
        const auto& l = itens[r];
        ASSERT_GE(l.size(), 8u);
        EXPECT_FALSE(l[1].texto);
        EXPECT_TRUE(l[1].formato.startsWith(QStringLiteral("dd/mm/yyyy"))) << l[1].formato.toStdString(); // a date
        EXPECT_GT(l[1].valor.toDouble(), 46000); // a day count of December 2026
        EXPECT_FALSE(l[2].texto);                // lot, sequence and pH are numbers
        EXPECT_FALSE(l[3].texto);
        EXPECT_FALSE(l[7].texto);
        bool ok = false;
        const double ph = l[7].valor.toDouble(&ok);
        EXPECT_TRUE(ok && ph > 4 && ph < 8) << l[7].valor.toStdString();
        EXPECT_TRUE(texto.contains(l[6].valor)) << l[6].valor.toStdString();
        EXPECT_TRUE(texto.contains(QString::number(ph, 'f', 2).replace(u'.', u','))) << ph;
    }

    // Chamber totals add up to the grand total, which counts every half-carcass row, and each
    // grand-total status prints on the form with its quantity.
    double somaCamaras = 0;
    for (size_t r = 2; r < camaras.size(); ++r) {
        EXPECT_FALSE(camaras[r][4].texto);
        somaCamaras += camaras[r][4].valor.toDouble();
    }
    ASSERT_GE(geral.size(), 4u);
    EXPECT_EQ(geral.back()[0].valor, QStringLiteral("Total"));
    const double total = geral.back()[2].valor.toDouble();
    EXPECT_EQ(total, double(itens.size() - 2));
    EXPECT_EQ(somaCamaras, total);
    double somaGeral = 0;
    for (size_t r = 2; r + 1 < geral.size(); ++r) {
        const QString status = geral[r][1].valor, quantidade = geral[r][2].valor;
        somaGeral += quantidade.toDouble();
        const QRegularExpression linha(QRegularExpression::escape(status.left(30)) +
                                           QStringLiteral(".*\\s%1\\s*$").arg(quantidade),
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(linha.match(texto).hasMatch()) << status.toStdString() << " " << quantidade.toStdString();
    }
    EXPECT_EQ(somaGeral, total);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\s*%1\\s*$").arg(total), QRegularExpression::MultilineOption)
                    .match(texto)
                    .hasMatch());
}

TEST_F(Planilha, CsvHoldsTheSameRowsWithSemicolonsAndDecimalCommas)
{
    const QString xlsx = dir.filePath(QStringLiteral("r10.xlsx")), csv = dir.filePath(QStringLiteral("r10.csv"));
    ASSERT_EQ(r10(QStringList{QStringLiteral("planilha")} + base + QStringList{QStringLiteral("-o"), xlsx}).codigo, 0);
    const Execucao e = r10(QStringList{QStringLiteral("planilha")} + base + QStringList{QStringLiteral("-o"), csv});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    const std::vector<FolhaLida> folhas = leXlsx(xlsx);

    const QStringList nomes = {csv, dir.filePath(QStringLiteral("r10-totais-camaras.csv")),
                               dir.filePath(QStringLiteral("r10-total-geral.csv"))};
    for (int n = 0; n < 3; ++n) {
        QFile f(nomes[n]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nomes[n].toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8, marked for spreadsheet programs
        const QStringList linhas = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(size_t(linhas.size()), folhas[n].size()) << nomes[n].toStdString();
        for (int r = 0; r < linhas.size(); ++r) {
            const QStringList campos = linhas[r].split(u';');
            for (size_t c = 0; c < folhas[n][r].size() && c < size_t(campos.size()); ++c) {
                const CelulaLida& x = folhas[n][r][c];
                if (x.texto) {
                    // a text reads as that text: as is, after the formula guard, or as ="text"
                    const QString c2 = campos[c];
                    EXPECT_TRUE(c2 == x.valor || c2 == QStringLiteral("=\"%1\"").arg(x.valor) ||
                                c2 == u'\'' + x.valor || c2.startsWith(u'"'))
                        << c2.toStdString() << " / " << x.valor.toStdString();
                    continue;
                }
                if (x.valor.isEmpty())
                    continue;
                if (x.formato.startsWith(QStringLiteral("dd/mm/yyyy")))
                    EXPECT_TRUE(campos[c].contains(QRegularExpression(QStringLiteral("^\\d\\d/12/2026"))));
                else
                    EXPECT_EQ(QString(campos[c]).replace(u',', u'.').toDouble(), x.valor.toDouble())
                        << linhas[r].toStdString();
            }
        }
    }
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll())
                    .contains(QRegularExpression(QStringLiteral(";[4-7],\\d\\d;")))); // pH with two decimals
}

// The document's creation time is the slaughter date at the plant's midnight, stated as the UTC
// moment it was (a "Z" time is UTC, never a local time): the plant's zone decides, not the zone
// of the machine that writes the file.
TEST_F(Planilha, XlsxCreationTimeIsThePlantsMomentInUtc)
{
    const struct {
        const char* maquina;
        const char* planta; // the setting; empty: the machine's zone
        const char* criado;
    } casos[] = {
        {"America/Sao_Paulo", "", "2026-12-14T03:00:00Z"},
        {"UTC", "America/Sao_Paulo", "2026-12-14T03:00:00Z"},
        {"America/Manaus", "", "2026-12-14T04:00:00Z"},
        {"America/Noronha", "", "2026-12-14T02:00:00Z"},
        {"UTC", "", "2026-12-14T00:00:00Z"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.maquina) + " " + c.planta);
        const QString xlsx = dir.filePath(QStringLiteral("criado.xlsx"));
        const Execucao e =
            r10(QStringList{QStringLiteral("planilha")} + base + QStringList{QStringLiteral("-o"), xlsx}, 300000,
                {{QStringLiteral("TZ"), QString::fromLatin1(c.maquina)},
                 {QStringLiteral("R10_PLANT_TIME_ZONE"), QString::fromLatin1(c.planta)}});
        ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
        QFile f(xlsx);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto zip = leZip(f.readAll());
        ASSERT_TRUE(zip.count(QStringLiteral("docProps/core.xml")));
        const QString core = QString::fromUtf8(zip.at(QStringLiteral("docProps/core.xml")));
        EXPECT_TRUE(core.contains(QStringLiteral("<dcterms:created xsi:type=\"dcterms:W3CDTF\">%1</dcterms:created>")
                                      .arg(QString::fromLatin1(c.criado))))
            << core.toStdString();
    }
}

TEST(PlanilhaArgumentos, BadArgumentsAreRefusedWithExitCode2)
{
    // The output may not replace the database, also when it is named like a spreadsheet.
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("banco.csv"));
    ASSERT_TRUE(QFile::copy(PlantaDemo::instancia().banco(), banco));
    const QByteArray antes = [&] {
        QFile f(banco);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const Execucao mesmo = r10({QStringLiteral("planilha"), QStringLiteral("--db"), banco, QStringLiteral("--date"),
                                QStringLiteral("14/12/2026"), QStringLiteral("-o"), banco});
    EXPECT_EQ(mesmo.codigo, 2) << mesmo.erros.toStdString();
    EXPECT_TRUE(mesmo.erros.contains(QStringLiteral("é o próprio banco de dados"))) << mesmo.erros.toStdString();
    EXPECT_TRUE([&] {
        QFile f(banco);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() == antes);

    const struct {
        QStringList args;
        const char* mensagem;
    } casos[] = {
        {{}, "falta -o"},
        {{QStringLiteral("-o"), QStringLiteral("x.ods")}, "falta -o"},
        {{QStringLiteral("-o"), QStringLiteral("x.csv"), QStringLiteral("--date"), QStringLiteral("31/02/2026")},
         "não é uma data"},
        {{QStringLiteral("-o"), QStringLiteral("x.csv"), QStringLiteral("--situacao"), QStringLiteral("boa")},
         "--situacao"},
        {{QStringLiteral("-o"), QStringLiteral("x.csv"), QStringLiteral("--line"), QStringLiteral("nan")},
         "não é um número"},
        {{QStringLiteral("-o"), QStringLiteral("x.csv"), QStringLiteral("--db"), QString()}, "--banco: falta o valor"},
    };
    for (const auto& c : casos) {
        const Execucao e = r10(QStringList{QStringLiteral("planilha")} + c.args);
        EXPECT_EQ(e.codigo, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(c.mensagem))) << e.erros.toStdString();
    }
}

} // namespace

namespace {

// soffice converting CSV files with the import a Brazilian user gets (';', '"', UTF-8, pt-BR
// language 1046) into XLSX beside them; empty when it is not installed.
QString converteComLibreOffice(const QStringList& csvs, const QString& pasta)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QStringLiteral("soffice não instalado (pacote libreoffice-calc-nogui)");
    int codigo = -1;
    ferramenta(soffice,
               QStringList{QStringLiteral("-env:UserInstallation=file://%1/perfil").arg(pasta),
                           QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,76,1,,1046,false,true"),
                           QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), pasta} +
                   csvs,
               &codigo);
    EXPECT_EQ(codigo, 0);
    return {};
}

} // namespace

// A CSV cell a spreadsheet would take for a formula keeps an apostrophe in front; one it would
// take for a number, a date, a time or a percentage is written as the formula ="text", which
// a pt-BR LibreOffice reads back as that very text (a leading apostrophe stays in the cell and
// quotes alone do not stop the number). Each row: the text, the CSV cell, what the reader shows.
TEST(PlanilhaCsv, FormulasNeutralisedAndCodesReadBackAsTheSameTextInAPtBrSpreadsheet)
{
    struct Caso {
        QString texto, escrito, lido;
        bool formula; // the reader keeps a formula (="…") in the cell
    };
    const QString hiperlink = QStringLiteral("=HYPERLINK(\"http://exemplo.invalid\";\"ver\")");
    const Caso casos[] = {
        {hiperlink, u'\'' + hiperlink, u'\'' + hiperlink, false},
        {QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("'=cmd|' /C calc'!A0"),
         QStringLiteral("'=cmd|' /C calc'!A0"), false},
        {QStringLiteral("+5521999999999"), QStringLiteral("'+5521999999999"), QStringLiteral("'+5521999999999"), false},
        {QStringLiteral("-2+3"), QStringLiteral("'-2+3"), QStringLiteral("'-2+3"), false},
        {QStringLiteral("@SUM(1;2)"), QStringLiteral("'@SUM(1;2)"), QStringLiteral("'@SUM(1;2)"), false},
        {QStringLiteral("\t=1+1"), QStringLiteral("'\t=1+1"), QStringLiteral("'\t=1+1"), false},
        {QStringLiteral("\r=1+1"), QStringLiteral("'\r=1+1"), QString(), false}, // a line break: not compared
        {QStringLiteral("3,12"), QStringLiteral("=\"3,12\""), QStringLiteral("3,12"), true},
        {QStringLiteral("076161"), QStringLiteral("=\"076161\""), QStringLiteral("076161"), true},
        {QStringLiteral("105350025905011"), QStringLiteral("=\"105350025905011\""), QStringLiteral("105350025905011"),
         true},
        {QStringLiteral("14/12"), QStringLiteral("=\"14/12\""), QStringLiteral("14/12"), true},
        {QStringLiteral("12:30"), QStringLiteral("=\"12:30\""), QStringLiteral("12:30"), true},
        {QStringLiteral("50%"), QStringLiteral("=\"50%\""), QStringLiteral("50%"), true},
        {QStringLiteral("CÂMARA 01"), QStringLiteral("CÂMARA 01"), QStringLiteral("CÂMARA 01"), false},
        {QStringLiteral("UE, CH"), QStringLiteral("UE, CH"), QStringLiteral("UE, CH"), false},
    };
    Folha folha;
    folha.nome = QStringLiteral("Casos");
    folha.cabecalho = {QStringLiteral("texto"), QStringLiteral("pH")};
    for (const Caso& c : casos) {
        EXPECT_EQ(celulaCsv(c.texto), c.escrito) << c.texto.toStdString();
        folha.linhas.push_back({Celula::deTexto(c.texto), Celula::deNumero(5.6, 2)});
    }
    const QString csv = QString::fromUtf8(textoCsv(folha));
    EXPECT_TRUE(csv.contains(QStringLiteral(";5,60\r\n"))) << csv.toStdString(); // pH with two decimals

    // The same rows through LibreOffice with the pt-BR import, and a whole demo day beside them
    // against the program's own XLSX of that day.
    QTemporaryDir dir;
    const QString casosCsv = dir.filePath(QStringLiteral("casos.csv")),
                  diaCsv = dir.filePath(QStringLiteral("dia.csv"));
    {
        QFile f(casosCsv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(textoCsv(folha));
    }
    const QStringList dia = {QStringLiteral("planilha"), QStringLiteral("--db"),       PlantaDemo::instancia().banco(),
                             QStringLiteral("--date"),   QStringLiteral("14/12/2026"), QStringLiteral("-o")};
    ASSERT_EQ(r10(dia + QStringList{diaCsv}).codigo, 0);
    ASSERT_EQ(r10(dia + QStringList{dir.filePath(QStringLiteral("programa.xlsx"))}).codigo, 0);
    if (const QString falta = converteComLibreOffice({casosCsv, diaCsv}, dir.path()); !falta.isEmpty())
        GTEST_SKIP() << falta.toStdString();

    const std::vector<FolhaLida> lidos = leXlsx(casosCsv.chopped(3) + QStringLiteral("xlsx"));
    ASSERT_EQ(lidos.size(), 1u);
    ASSERT_EQ(lidos[0].size(), std::size(casos) + 1);
    for (size_t i = 0; i < std::size(casos); ++i) {
        const Caso& c = casos[i];
        if (c.lido.isEmpty())
            continue;
        SCOPED_TRACE(c.texto.toStdString());
        const std::vector<CelulaLida>& linha = lidos[0][i + 1];
        ASSERT_GE(linha.size(), 2u);
        EXPECT_TRUE(linha[0].texto);
        EXPECT_EQ(linha[0].valor, c.lido);
        EXPECT_EQ(linha[0].formula, c.formula);
        EXPECT_FALSE(linha[1].texto);
        EXPECT_EQ(linha[1].valor.toDouble(), 5.6);
    }

    // Every cell of the demo day: a text reads back as the same text, a number or a date as the
    // same value.
    const FolhaLida original = leXlsx(dir.filePath(QStringLiteral("programa.xlsx")))[0];
    const FolhaLida lido = leXlsx(dir.filePath(QStringLiteral("dia.xlsx")))[0];
    ASSERT_EQ(lido.size(), original.size());
    for (size_t r = 0; r < original.size(); ++r) {
        for (size_t c = 0; c < original[r].size(); ++c) {
            const CelulaLida& o = original[r][c];
            if (o.valor.isEmpty())
                continue;
            ASSERT_LT(c, lido[r].size()) << "linha " << r;
            const CelulaLida& l = lido[r][c];
            EXPECT_EQ(l.texto, o.texto) << r << ";" << c << " " << o.valor.toStdString();
            if (o.texto) {
                EXPECT_EQ(l.valor, o.valor) << r << ";" << c;
            } else {
                EXPECT_NEAR(l.valor.toDouble(), o.valor.toDouble(), 1e-6) << r << ";" << c;
            }
        }
    }
}
