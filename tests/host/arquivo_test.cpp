// r10 arquivo over a fortnight of the demo plant: the files and their names, the manifest, PDF/A
// markers checked with qpdf and poppler, reruns that skip, --refazer giving the same bytes (so no
// clock in the file), and one line/date that fails while the others complete.
#include "host_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace host_teste;

namespace {

QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList manifesto(const QString& pasta)
{
    return QString::fromUtf8(conteudo(QDir(pasta).filePath(QStringLiteral("manifesto.csv"))))
        .split(u'\n', Qt::SkipEmptyParts);
}

QStringList arquiva(const QString& pasta, const QStringList& extra, Execucao* e = nullptr)
{
    Execucao r = r10(QStringList{QStringLiteral("arquivo"), QStringLiteral("--db"), PlantaDemo::instancia().banco(),
                                 QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"),
                                 QStringLiteral("15/12/2026"), QStringLiteral("--pasta"), pasta} +
                     extra);
    if (e)
        *e = r;
    return QDir(pasta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class Arquivo : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta = dir.filePath(QStringLiteral("arquivo"));
};

TEST_F(Arquivo, ArchivesEveryLineAndDateWithManifestAndPdfA)
{
    Execucao e;
    const QStringList arquivos = arquiva(pasta, {}, &e);
    ASSERT_EQ(e.codigo, 0) << e.saida.toStdString() << e.erros.toStdString();

    // One file per line and date with chamber openings, names that sort, and the manifest.
    QStringList pdfs = arquivos.filter(QRegularExpression(QStringLiteral("^R10_\\d+_2026-12-(0[1-9]|1[0-5])\\.pdf$")));
    ASSERT_GE(pdfs.size(), 2) << arquivos.join(u' ').toStdString();
    EXPECT_EQ(arquivos.size(), pdfs.size() + 1) << arquivos.join(u' ').toStdString(); // nothing else, no temporary file
    EXPECT_TRUE(arquivos.contains(QStringLiteral("manifesto.csv")));
    EXPECT_TRUE(pdfs.filter(QStringLiteral("_2026-12-14.pdf")).size() >= 2);       // the demo day, every line
    EXPECT_GT(pdfs.size(), pdfs.filter(QStringLiteral("_2026-12-14.pdf")).size()); // and the day before it
    EXPECT_TRUE(e.saida.contains(QStringLiteral("%1 gravado(s), 0 já arquivado(s)").arg(pdfs.size())))
        << e.saida.toStdString();

    const QStringList m = manifesto(pasta);
    ASSERT_EQ(m.size(), pdfs.size() + 1);
    EXPECT_EQ(m[0], QStringLiteral("arquivo;linha;data;paginas;meias_carcacas;sha256"));
    for (qsizetype i = 1; i < m.size(); ++i) {
        const QStringList c = m[i].split(u';');
        ASSERT_EQ(c.size(), 6) << m[i].toStdString();
        const QString caminho = QDir(pasta).filePath(c[0]);
        EXPECT_EQ(c[0], QStringLiteral("R10_%1_%2.pdf").arg(c[1], c[2]));
        EXPECT_EQ(c[5],
                  QString::fromLatin1(QCryptographicHash::hash(conteudo(caminho), QCryptographicHash::Sha256).toHex()));
        EXPECT_GT(c[4].toInt(), 0);
        const QString info = ferramenta(QStringLiteral("pdfinfo"), {caminho});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c[3]))))
            << info.toStdString();
    }

    // PDF/A-1b: structure sound for qpdf, the PDF/A identification and output intent, XMP with
    // title, line and date, every font embedded, no clock in the file.
    const QString primeiro = QDir(pasta).filePath(pdfs.front());
    int codigo = -1;
    const QString check = ferramenta(QStringLiteral("qpdf"), {QStringLiteral("--check"), primeiro}, &codigo);
    EXPECT_EQ(codigo, 0) << check.toStdString();
    EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors"))) << check.toStdString();
    const QByteArray bytes = conteudo(primeiro);
    EXPECT_TRUE(bytes.startsWith("%PDF-1.4"));
    EXPECT_TRUE(bytes.contains("pdfaid:part=\"1\" pdfaid:conformance=\"B\""));
    EXPECT_TRUE(bytes.contains("/OutputIntents"));
    EXPECT_TRUE(bytes.contains("GTS_PDFA1"));
    EXPECT_TRUE(bytes.contains("R10 - Registro de pH em Meias Carcaças"));
    const QString linha = pdfs.front().section(u'_', 1, 1);
    const QString data = pdfs.front().section(u'_', 2).left(10);
    EXPECT_TRUE(bytes.contains(QStringLiteral("Linha %1 - ").arg(linha).toUtf8()));
    EXPECT_TRUE(bytes.contains(
        QStringLiteral("data do abate %1/%2/%3").arg(data.mid(8, 2), data.mid(5, 2), data.left(4)).toUtf8()));
    const QString fontes = ferramenta(QStringLiteral("pdffonts"), {primeiro});
    EXPECT_FALSE(fontes.isEmpty());
    for (const QString& l : fontes.split(u'\n', Qt::SkipEmptyParts).mid(2))
        EXPECT_TRUE(l.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))))
            << l.toStdString(); // embedded

    // A rerun skips what is archived and unchanged and leaves the files as they were.
    std::map<QString, QByteArray> antes;
    for (const QString& f : pdfs)
        antes[f] = conteudo(QDir(pasta).filePath(f));
    const QDateTime modificado = QFileInfo(primeiro).lastModified();
    arquiva(pasta, {}, &e);
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    EXPECT_TRUE(e.saida.contains(QStringLiteral("0 gravado(s), %1 já arquivado(s)").arg(pdfs.size())))
        << e.saida.toStdString();
    EXPECT_EQ(QFileInfo(primeiro).lastModified(), modificado);

    // A file changed on disk is made again; --refazer makes every file again, byte for byte.
    {
        QFile f(primeiro);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    arquiva(pasta, {}, &e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("1 gravado(s), %1 já arquivado(s)").arg(pdfs.size() - 1)))
        << e.saida.toStdString();
    arquiva(pasta, {QStringLiteral("--refazer")}, &e);
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    EXPECT_TRUE(e.saida.contains(QStringLiteral("%1 gravado(s), 0 já arquivado(s)").arg(pdfs.size())))
        << e.saida.toStdString();
    for (const auto& [nome, bytesAntes] : antes)
        EXPECT_TRUE(conteudo(QDir(pasta).filePath(nome)) == bytesAntes) << nome.toStdString();
}

TEST_F(Arquivo, OneFailingLineDateIsReportedWhileTheOthersComplete)
{
    // A folder where one report's file should go: that one cannot be written.
    Execucao e;
    const QStringList todos = arquiva(dir.filePath(QStringLiteral("referencia")), {}, &e);
    ASSERT_EQ(e.codigo, 0);
    const QString bloqueado = todos.filter(QStringLiteral(".pdf")).front();
    ASSERT_TRUE(QDir().mkpath(QDir(pasta).filePath(bloqueado)));

    const QStringList arquivos = arquiva(pasta, {}, &e);
    EXPECT_EQ(e.codigo, 1);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("1 com falha"))) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains(QStringLiteral("falhou %1: ").arg(bloqueado))) << e.saida.toStdString();
    EXPECT_EQ(arquivos, todos) << arquivos.join(u' ').toStdString(); // the others written, nothing partial left
    EXPECT_TRUE(QFileInfo(QDir(pasta).filePath(bloqueado)).isDir());
    EXPECT_EQ(manifesto(pasta).size(), todos.size() - 1); // header and every file but the failed one
    EXPECT_EQ(manifesto(pasta).filter(bloqueado).size(), 0);
}

TEST_F(Arquivo, AKilledRunLeavesOnlyWholeFilesAndTheRerunCompletes)
{
    QProcess p;
    p.setProgram(QStringLiteral(R10_PROGRAMA));
    p.setArguments({QStringLiteral("arquivo"), QStringLiteral("--db"), PlantaDemo::instancia().banco(),
                    QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"),
                    QStringLiteral("15/12/2026"), QStringLiteral("--pasta"), pasta});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    // Killed once the first file is in place, while the next one is being made.
    const QString manifestoCsv = QDir(pasta).filePath(QStringLiteral("manifesto.csv"));
    for (int i = 0; i < 600 && !QFileInfo::exists(manifestoCsv) && p.state() == QProcess::Running; ++i)
        p.waitForFinished(50);
    p.kill();
    p.waitForFinished();

    // Every PDF present is whole and listed with its hash.
    const QStringList m = manifesto(pasta);
    for (const QString& f : QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        int codigo = -1;
        ferramenta(QStringLiteral("qpdf"), {QStringLiteral("--check"), QDir(pasta).filePath(f)}, &codigo);
        EXPECT_EQ(codigo, 0) << f.toStdString();
        EXPECT_EQ(m.filter(f).size(), 1) << f.toStdString();
    }
    Execucao e;
    const QStringList arquivos = arquiva(pasta, {}, &e);
    // The outcome is read from the summary: in the sanitizer build, LeakSanitizer's exit check
    // of this particular rerun dies reading a dynamic-TLS range of glibc ("Tracer caught signal
    // 11") after the command has finished, which changes the exit code but nothing written.
    EXPECT_TRUE(e.saida.contains(QStringLiteral(" 0 com falha"))) << e.saida.toStdString() << e.erros.toStdString();
    EXPECT_EQ(manifesto(pasta).size(),
              arquivos.filter(QRegularExpression(QStringLiteral("^R10_.*\\.pdf$"))).size() + 1);
}

TEST(ArquivoArgumentos, BadArgumentsAreRefusedWithExitCode2)
{
    const QString db = PlantaDemo::instancia().banco();
    QTemporaryDir dir;
    const QStringList base{QStringLiteral("arquivo"), QStringLiteral("--pasta"), dir.path()};
    const struct {
        QStringList args;
        const char* mensagem;
    } casos[] = {
        {{QStringLiteral("--de"), QStringLiteral("01/12/2026")}, "faltam --de e --ate"},
        {{QStringLiteral("--de"), QStringLiteral("32/12/2026"), QStringLiteral("--ate"), QStringLiteral("15/12/2026")},
         "não é uma data"},
        {{QStringLiteral("--de"), QStringLiteral("15/12/2026"), QStringLiteral("--ate"), QStringLiteral("01/12/2026")},
         "anterior a --de"},
        {{QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"), QStringLiteral("15/12/2026"),
          QStringLiteral("--linhas"), QStringLiteral("11,x")},
         "não é um número"},
        {{QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"), QStringLiteral("15/12/2026"),
          QStringLiteral("--db"), db, QStringLiteral("--linhas"), QStringLiteral("999")},
         "não está na lista"},
        {{QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"), QStringLiteral("15/12/2026"),
          QStringLiteral("--db"), dir.filePath(QStringLiteral("nao-existe.db"))},
         "banco não encontrado"},
        {{QStringLiteral("--bobagem")}, "opção desconhecida"},
        {{QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"), QStringLiteral("15/12/2026"),
          QStringLiteral("--db"), QString()},
         "--banco: falta o valor"},
    };
    for (const auto& c : casos) {
        const Execucao e = r10(base + c.args);
        EXPECT_EQ(e.codigo, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(c.mensagem))) << e.erros.toStdString();
    }
}

} // namespace
