// r10 arquivo over a fortnight of the demo plant: the files and their names, the manifest, PDF/A
// markers checked with qpdf and poppler, reruns that skip, --refazer giving the same bytes (so no
// clock in the file), and one line/date that fails while the others complete.
#include "host_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <map>

using namespace host_teste;

namespace {

QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void io_escreve(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(bytes);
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
    EXPECT_EQ(m[0], QStringLiteral("arquivo;linha;data;paginas;meias_carcacas;dados;sha256"));
    for (qsizetype i = 1; i < m.size(); ++i) {
        const QStringList c = m[i].split(u';');
        ASSERT_EQ(c.size(), 7) << m[i].toStdString();
        EXPECT_EQ(c[5].size(), 64); // the data's fingerprint
        const QString caminho = QDir(pasta).filePath(c[0]);
        EXPECT_EQ(c[0], QStringLiteral("R10_%1_%2.pdf").arg(c[1], c[2]));
        EXPECT_EQ(c[6],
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

// A fresh archive through a real PDF/A-1b validator: Apache PDFBox Preflight, where Debian's
// libpdfbox2-java (with libactivation-java, libjaxb-api-java and a Java runtime) is installed.
// The file's dates carry no zone (the plant's wall clock); PDFBox reads the Info date in the
// Java zone and the XMP date in UTC, so it runs in UTC, where it reads both alike.
TEST_F(Arquivo, AFreshArchivePassesPdfBoxPreflight)
{
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    QStringList classes;
    for (const char* jar :
         {"preflight", "pdfbox2", "fontbox2", "xmpbox", "commons-logging", "javax.activation", "jaxb-api"})
        classes << QStringLiteral("/usr/share/java/%1.jar").arg(QString::fromLatin1(jar));
    if (java.isEmpty() ||
        !std::all_of(classes.begin(), classes.end(), [](const QString& j) { return QFileInfo::exists(j); }))
        GTEST_SKIP() << "java ou os jars de libpdfbox2-java, libactivation-java e libjaxb-api-java ausentes";

    Execucao e;
    const QStringList pdfs = arquiva(pasta, {QStringLiteral("--linhas"), QStringLiteral("11")}, &e)
                                 .filter(QRegularExpression(QStringLiteral("^R10_.*\\.pdf$")));
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    ASSERT_FALSE(pdfs.isEmpty());
    for (const QString& pdf : pdfs) {
        int codigo = -1;
        const QString veredito =
            ferramenta(java,
                       {QStringLiteral("-Duser.timezone=UTC"), QStringLiteral("-cp"), classes.join(u':'),
                        QStringLiteral("org.apache.pdfbox.preflight.Validator_A1b"), QDir(pasta).filePath(pdf)},
                       &codigo);
        EXPECT_EQ(codigo, 0) << pdf.toStdString() << ": " << veredito.toStdString();
        EXPECT_TRUE(veredito.contains(QStringLiteral("is a valid PDF/A-1b file"))) << veredito.toStdString();
    }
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

// A hostile or stale folder and changed data, one row each: what the run must do.
TEST(ArquivoPasta, LocksFollowsNoLinkRebuildsTheManifestAndRemakesChangedDays)
{
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("planta.db"));
    ASSERT_TRUE(QFile::copy(PlantaDemo::instancia().banco(), banco));
    const QString pasta = dir.filePath(QStringLiteral("arquivo"));
    const QString fora = dir.filePath(QStringLiteral("fora.txt"));
    auto roda = [&](const QStringList& extra, const QString& de = QStringLiteral("13/12/2026"),
                    const QString& ate = QStringLiteral("14/12/2026")) {
        return r10(QStringList{QStringLiteral("arquivo"), QStringLiteral("--db"), banco, QStringLiteral("--de"), de,
                               QStringLiteral("--ate"), ate, QStringLiteral("--pasta"), pasta} +
                   extra);
    };
    auto pdfs = [&] { return QDir(pasta).entryList({QStringLiteral("R10_*.pdf")}, QDir::Files | QDir::System); };

    // Two runs at once on one folder, different lines: both complete, the manifest lists all.
    {
        QProcess a, b;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto [p, linha] : {std::pair{&a, "11"}, std::pair{&b, "21"}}) {
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(R10_PROGRAMA),
                     {QStringLiteral("arquivo"), QStringLiteral("--db"), banco, QStringLiteral("--de"),
                      QStringLiteral("13/12/2026"), QStringLiteral("--ate"), QStringLiteral("14/12/2026"),
                      QStringLiteral("--pasta"), pasta, QStringLiteral("--linhas"), QString::fromLatin1(linha)});
        }
        ASSERT_TRUE(a.waitForFinished(300000) && b.waitForFinished(300000));
        EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
        EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
        ASSERT_GE(pdfs().size(), 2);
        EXPECT_EQ(manifesto(pasta).size(), pdfs().size() + 1) << manifesto(pasta).join(u'\n').toStdString();
    }
    const QStringList todos = pdfs();
    const QString vitima = todos.front();
    std::map<QString, QByteArray> antes;
    for (const QString& f : todos)
        antes[f] = conteudo(QDir(pasta).filePath(f));

    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        const char* saida; // in the summary or the messages
        int refeitos;      // files made again
        bool comoAntes;    // the planted file's day holds the bytes first archived
    };
    const Caso casos[] = {
        {"a link at the manifest's name",
         [&] {
             QFile::remove(QDir(pasta).filePath(QStringLiteral("manifesto.csv")));
             QFile::link(fora, QDir(pasta).filePath(QStringLiteral("manifesto.csv")));
         },
         "refeito a partir deles", 0, true},
        {"a link at an archive file's name",
         [&] {
             QFile::remove(QDir(pasta).filePath(vitima));
             QFile::link(fora, QDir(pasta).filePath(vitima));
         },
         "não era deste programa", 1, true},
        {"manifest rows edited or naming files outside the folder",
         [&] {
             QStringList m = manifesto(pasta);
             m[1] = m[1].section(u';', 0, 3) + QStringLiteral(";99999;") + m[1].section(u';', 5);
             m << QStringLiteral("../../x;11;2026-12-14;1;1;%1;%1").arg(QString(64, u'a'));
             io_escreve(QDir(pasta).filePath(QStringLiteral("manifesto.csv")), (m.join(u'\n') + u'\n').toUtf8());
         },
         "refeito a partir deles", 0, true},
        {"temporary files of a killed run",
         [&] { io_escreve(QDir(pasta).filePath(QStringLiteral(".%1.999999-0123456789abcdef.tmp").arg(vitima)), "x"); },
         "temporário(s) de execuções interrompidas removido(s)", 0, true},
        {"a pH corrected in the database",
         [&] {
             int codigo = -1;
             ferramenta(QStringLiteral("sqlite3"),
                        {banco, QStringLiteral("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET VALOR_PH = 5.55 "
                                               "WHERE ID_HISTORICO_ABERTURA_CAMARA_ITEM = (SELECT MIN(I.ID_HISTORICO_"
                                               "ABERTURA_CAMARA_ITEM) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I "
                                               "JOIN TAVRO_PEC__HISTORICO_ABERTURA_CAMARA H ON H.ID_HISTORICO_ABERTURA_"
                                               "CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA WHERE H.DATA_ABATE >= "
                                               "'2026-12-14' AND I.VALOR_PH <> 5.55)")},
                        &codigo);
             ASSERT_EQ(codigo, 0);
         },
         "refeito(s) porque os dados mudaram", 1, false},
    };
    io_escreve(fora, "fora");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        const Execucao e = roda({});
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
        EXPECT_TRUE((e.saida + e.erros).contains(QString::fromUtf8(c.saida)))
            << e.saida.toStdString() << e.erros.toStdString();
        EXPECT_TRUE(e.saida.contains(QStringLiteral(" %1 gravado(s)").arg(c.refeitos))) << e.saida.toStdString();
        EXPECT_EQ(conteudo(fora), "fora"); // nothing written through a link
        const QStringList m = manifesto(pasta);
        EXPECT_EQ(m.size(), todos.size() + 1) << m.join(u'\n').toStdString();
        for (const QString& f : todos) {
            EXPECT_FALSE(QFileInfo(QDir(pasta).filePath(f)).isSymLink());
            const QStringList linha = m.filter(f + u';');
            ASSERT_EQ(linha.size(), 1) << f.toStdString();
            EXPECT_EQ(
                linha[0].section(u';', 6),
                QString::fromLatin1(
                    QCryptographicHash::hash(conteudo(QDir(pasta).filePath(f)), QCryptographicHash::Sha256).toHex()));
        }
        EXPECT_TRUE(QDir(pasta).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
        if (c.comoAntes) {
            EXPECT_EQ(conteudo(QDir(pasta).filePath(vitima)), antes[vitima]);
        }
    }

    // A period up to the last representable day, and a period with nothing: exit 3.
    EXPECT_EQ(roda({}, QStringLiteral("13/12/2026"), QStringLiteral("31/12/9999")).codigo, 0);
    const Execucao nada = roda({}, QStringLiteral("01/01/2020"), QStringLiteral("02/01/2020"));
    EXPECT_EQ(nada.codigo, 3) << nada.erros.toStdString();
}
