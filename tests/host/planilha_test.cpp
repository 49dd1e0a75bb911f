// r10 planilha on the demo day: the XLSX read back (zip and sheet XML read here) holds the same
// half carcasses and totals as the PDF of the same line and date, with numbers and dates typed;
// the CSV form holds the same rows as Brazilian spreadsheet programs read them.
#include "host_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zlib.h>

#include <map>

using namespace host_teste;

namespace {

quint32 le(const QByteArray& b, qsizetype at, int n)
{
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The entries of a zip file by name, inflated.
std::map<QString, QByteArray> leZip(const QByteArray& zip)
{
    std::map<QString, QByteArray> entradas;
    const qsizetype fim = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (fim < 0)
        return entradas;
    const int total = static_cast<int>(le(zip, fim + 10, 2));
    qsizetype at = le(zip, fim + 16, 4);
    for (int i = 0; i < total && le(zip, at, 4) == 0x02014b50; ++i) {
        const quint32 metodo = le(zip, at + 10, 2), comprimido = le(zip, at + 20, 4), tamanho = le(zip, at + 24, 4);
        const quint32 nome = le(zip, at + 28, 2), extra = le(zip, at + 30, 2), comentario = le(zip, at + 32, 2);
        const quint32 local = le(zip, at + 42, 4);
        const QString arquivo = QString::fromUtf8(zip.mid(at + 46, nome));
        const qsizetype dados = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        QByteArray saida;
        if (metodo == 0) {
            saida = zip.mid(dados, comprimido);
        } else if (metodo == 8) {
            saida.resize(tamanho);
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + dados));
            z.avail_in = comprimido;
            z.next_out = reinterpret_cast<Bytef*>(saida.data());
            z.avail_out = tamanho;
            const int r = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (r != Z_STREAM_END)
                saida.clear();
        }
        entradas[arquivo] = saida;
        at += 46 + nome + extra + comentario;
    }
    return entradas;
}

struct CelulaLida {
    QString valor;
    bool texto = false;
    QString formato; // number format of the cell's style
};
using FolhaLida = std::vector<std::vector<CelulaLida>>;

int coluna(const QString& ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    return c - 1;
}

// The sheets of an XLSX file in workbook order, cells as text with their kind and format.
std::vector<FolhaLida> leXlsx(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const auto zip = leZip(f.readAll());
    QStringList compartilhados;
    if (zip.count(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(zip.at(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
                compartilhados << QString();
            else if (x.isStartElement() && x.name() == u"t")
                compartilhados.back() += x.readElementText();
        }
    }
    std::map<int, QString> formatos = {
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}};
    std::vector<QString> estilos;
    {
        QXmlStreamReader x(zip.at(QStringLiteral("xl/styles.xml")));
        bool emCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt")
                formatos[x.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    x.attributes().value(QLatin1String("formatCode")).toString();
            else if (x.isStartElement() && x.name() == u"cellXfs")
                emCellXfs = true;
            else if (x.isEndElement() && x.name() == u"cellXfs")
                emCellXfs = false;
            else if (emCellXfs && x.isStartElement() && x.name() == u"xf")
                estilos.push_back(formatos[x.attributes().value(QLatin1String("numFmtId")).toInt()]);
        }
    }
    std::vector<FolhaLida> folhas;
    for (int n = 1; zip.count(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)); ++n) {
        FolhaLida folha;
        QXmlStreamReader x(zip.at(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"row") {
                folha.emplace_back();
            } else if (x.isStartElement() && x.name() == u"c") {
                CelulaLida c;
                const int col = coluna(x.attributes().value(QLatin1String("r")).toString());
                c.texto = x.attributes().value(QLatin1String("t")) == QLatin1String("s");
                const int s = x.attributes().value(QLatin1String("s")).toInt();
                c.formato = s < int(estilos.size()) ? estilos[s] : QString();
                while (!(x.isEndElement() && x.name() == u"c") && !x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == u"v")
                        c.valor = x.readElementText();
                }
                if (c.texto)
                    c.valor = compartilhados.value(c.valor.toInt());
                folha.back().resize(std::max<size_t>(folha.back().size(), col + 1));
                folha.back()[col] = c;
            }
        }
        folhas.push_back(folha);
    }
    return folhas;
}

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
    EXPECT_EQ(itens[0][0].valor, QStringLiteral("Câmara"));
    EXPECT_EQ(itens[0][7].valor, QStringLiteral("pH"));

    // Every half carcass: typed cells, and its identification and pH on the printed form.
    for (size_t r = 1; r < itens.size(); ++r) {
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
    for (size_t r = 1; r < camaras.size(); ++r) {
        EXPECT_FALSE(camaras[r][4].texto);
        somaCamaras += camaras[r][4].valor.toDouble();
    }
    ASSERT_GE(geral.size(), 3u);
    EXPECT_EQ(geral.back()[0].valor, QStringLiteral("Total"));
    const double total = geral.back()[2].valor.toDouble();
    EXPECT_EQ(total, double(itens.size() - 1));
    EXPECT_EQ(somaCamaras, total);
    double somaGeral = 0;
    for (size_t r = 1; r + 1 < geral.size(); ++r) {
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
                if (x.texto || x.valor.isEmpty())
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
                    .contains(QRegularExpression(QStringLiteral(";[4-7],\\d+;")))); // pH with a decimal comma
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
