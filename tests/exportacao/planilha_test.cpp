// The spreadsheet writer on its own: what an XLSX cell cannot hold as given, read back by the
// tests' own reader.
#include "exportacao/Planilha.h"
#include "tests/exportacao/xlsx_lido.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <limits>

using namespace exportacao;
using namespace xlsx_teste;

// What an XLSX cell cannot hold as given, one row each: what the sheet holds instead.
TEST(PlanilhaXlsx, CellsBeyondTheFormatsLimitsShowAMark)
{
    // Each case pairs a cell to write with a check on the cell read back from the same row.
    struct Caso {
        const char* nome;
        Celula celula;
        std::function<void(const CelulaLida&)> confere;
    };
    // 40000 characters is more than the 32767 a cell can hold. The text is cut and the mark fills
    // its end, so the total stays at 32767.
    const QString longo(40000, u'x');
    const Caso casos[] = {
        {"a text longer than a cell holds is cut with a mark", Celula::deTexto(longo),
         [](const CelulaLida& c) {
             EXPECT_EQ(c.valor.size(), 32767);
             EXPECT_TRUE(c.valor.endsWith(QStringLiteral("[texto cortado: 40000 caracteres]")));
         }},
        {"a NUL byte does not cut the text",
         Celula::deTexto(QStringLiteral("antes") + QChar(0) + QStringLiteral("depois")),
         [](const CelulaLida& c) { EXPECT_EQ(c.valor, QStringLiteral("antes\uFFFDdepois")); }},
        {"a literal _xHHHH_ is escaped so readers do not decode it", Celula::deTexto(QStringLiteral("_x0041_")),
         [](const CelulaLida& c) { EXPECT_EQ(c.valor, QStringLiteral("_x005F_x0041_")); }},
        {"an infinite pH is a visible text", Celula::deNumero(std::numeric_limits<double>::infinity(), 2),
         [](const CelulaLida& c) {
             EXPECT_TRUE(c.texto);
             EXPECT_EQ(c.valor, QStringLiteral("(valor inválido)"));
         }},
        {"a pH is a number of two decimals", Celula::deNumero(5.6, 2),
         [](const CelulaLida& c) {
             EXPECT_FALSE(c.texto);
             EXPECT_EQ(c.valor.toDouble(), 5.6);
             EXPECT_EQ(c.formato, QStringLiteral("0.00"));
         }},
    };
    // All cases go on one sheet, one row each: the case's cell first, then a fixed text in the
    // second column.
    Folha folha;
    folha.nome = QStringLiteral("Casos");
    folha.descricao = {QStringLiteral("R10 - Registro de pH em Meias Carcaças"), QStringLiteral("Linha: 11")};
    folha.cabecalho = {QStringLiteral("valor"), QStringLiteral("Situação da meia carcaça")};
    for (const Caso& c : casos)
        folha.linhas.push_back({c.celula, Celula::deTexto(QStringLiteral("CONFORME PARA TODOS OS DESTINOS"))});
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("casos.xlsx"));
    // The file is read back with leXlsx, code separate from the writer's.
    gravaXlsx({folha}, xlsx, QStringLiteral("R10"), 0, QTimeZone::utc());
    const std::vector<FolhaLida> lidas = leXlsx(xlsx);
    ASSERT_EQ(lidas.size(), 1u);
    ASSERT_EQ(lidas[0].size(), std::size(casos) + 2); // the description, the heading, the rows
    // Row 0 is the description, and its second entry sits in the second cell.
    EXPECT_EQ(lidas[0][0][1].valor, QStringLiteral("Linha: 11"));
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].nome);
        // Rows from 2 onward hold the cases in order, with the case's cell in the first column.
        casos[i].confere(lidas[0][i + 2][0]);
    }

    // The second column is as wide as its texts, not a fixed width that cuts them.
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw sheet XML is searched for the width element of column 2.
    const QByteArray folhaXml = leZip(f.readAll())[QStringLiteral("xl/worksheets/sheet1.xml")];
    const QRegularExpressionMatch largura =
        QRegularExpression(QStringLiteral("<col min=\"2\" max=\"2\" width=\"([0-9.]+)\""))
            .match(QString::fromUtf8(folhaXml));
    ASSERT_TRUE(largura.hasMatch()) << folhaXml.left(600).toStdString();
    EXPECT_GE(largura.captured(1).toDouble(), 31.0);
}
