// r10 arquivo over a fortnight of the demo plant: the files and their names, the manifest, PDF/A
// markers checked with qpdf and poppler, reruns that skip, --refazer giving the same bytes (so no
// clock in the file), and one line/date that fails while the others complete.
#include "host_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <map>

using namespace host_teste;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file makes later comparisons
// fail instead of aborting the test.
QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate replaces the whole content. The ASSERT returns from this helper only, not from the
// calling test.
void io_escreve(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(bytes);
}

// Lines of the folder's manifesto.csv with empty lines dropped, so a trailing newline adds no
// entry. m[0] is the header, and a missing manifest gives an empty list.
QStringList manifesto(const QString& pasta)
{
    return QString::fromUtf8(conteudo(QDir(pasta).filePath(QStringLiteral("manifesto.csv"))))
        .split(u'\n', Qt::SkipEmptyParts);
}

// Archives the fixed period 01/12/2026 to 15/12/2026 of the demo plant into pasta, appending extra
// options. It returns every entry left in the folder sorted by name, hidden ones included, so
// leftover temporary files and the .manifesto.estado record show up in the list.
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
    // Declared before pasta so it is built first. pasta names a folder that does not exist yet, so
    // the program has to create it.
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
    // nothing else, no temporary file: the PDFs, the manifest and the record of checked files
    EXPECT_EQ(arquivos.size(), pdfs.size() + 2) << arquivos.join(u' ').toStdString();
    EXPECT_TRUE(arquivos.contains(QStringLiteral("manifesto.csv")));
    EXPECT_TRUE(arquivos.contains(QStringLiteral(".manifesto.estado")));
    EXPECT_TRUE(pdfs.filter(QStringLiteral("_2026-12-14.pdf")).size() >= 2);       // the demo day, every line
    EXPECT_GT(pdfs.size(), pdfs.filter(QStringLiteral("_2026-12-14.pdf")).size()); // and the day before it
    EXPECT_TRUE(e.saida.contains(QStringLiteral("%1 gravado(s), 0 já arquivado(s)").arg(pdfs.size())))
        << e.saida.toStdString();

    const QStringList m = manifesto(pasta);
    // One row per PDF plus the header. The columns are indexed as the header names them: 0 file, 1
    // line, 2 date, 3 pages, 4 halves, 5 data fingerprint, 6 file SHA-256.
    ASSERT_EQ(m.size(), pdfs.size() + 1);
    EXPECT_EQ(m[0], QStringLiteral("arquivo;linha;data;paginas;meias_carcacas;dados;sha256"));
    for (qsizetype i = 1; i < m.size(); ++i) {
        const QStringList c = m[i].split(u';');
        ASSERT_EQ(c.size(), 7) << m[i].toStdString();
        // 64 characters is the hex length of a SHA-256 digest.
        EXPECT_EQ(c[5].size(), 64); // the data's fingerprint
        const QString caminho = QDir(pasta).filePath(c[0]);
        EXPECT_EQ(c[0], QStringLiteral("R10_%1_%2.pdf").arg(c[1], c[2]));
        // The recorded hash must match the bytes on disk now, not bytes computed before a final
        // write.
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
    // codigo receives qpdf's exit status, and 0 means the check passed.
    const QString check = ferramenta(QStringLiteral("qpdf"), {QStringLiteral("--check"), primeiro}, &codigo);
    EXPECT_EQ(codigo, 0) << check.toStdString();
    EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors"))) << check.toStdString();
    const QByteArray bytes = conteudo(primeiro);
    EXPECT_TRUE(bytes.startsWith("%PDF-1.4"));
    EXPECT_TRUE(bytes.contains("pdfaid:part=\"1\" pdfaid:conformance=\"B\""));
    EXPECT_TRUE(bytes.contains("/OutputIntents"));
    EXPECT_TRUE(bytes.contains("GTS_PDFA1"));
    EXPECT_TRUE(bytes.contains("R10 - Registro de pH em Meias Carcaças"));
    // From R10_11_2026-12-14.pdf, section 1 gives "11" and section 2 gives "2026-12-14.pdf", whose
    // first ten characters are the date.
    const QString linha = pdfs.front().section(u'_', 1, 1);
    const QString data = pdfs.front().section(u'_', 2).left(10);
    EXPECT_TRUE(bytes.contains(QStringLiteral("Linha %1 - ").arg(linha).toUtf8()));
    // Rebuilds the printed form day/month/year, so 2026-12-14 must appear as "data do abate
    // 14/12/2026".
    EXPECT_TRUE(bytes.contains(
        QStringLiteral("data do abate %1/%2/%3").arg(data.mid(8, 2), data.mid(5, 2), data.left(4)).toUtf8()));
    const QString fontes = ferramenta(QStringLiteral("pdffonts"), {primeiro});
    EXPECT_FALSE(fontes.isEmpty());
    // mid(2) skips pdffonts' header and dashed rule. The pattern asks for yes in the emb column,
    // followed by the sub and uni columns and an object number.
    for (const QString& l : fontes.split(u'\n', Qt::SkipEmptyParts).mid(2))
        EXPECT_TRUE(l.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))))
            << l.toStdString(); // embedded

    // A rerun skips what is archived and unchanged and leaves the files as they were.
    std::map<QString, QByteArray> antes;
    for (const QString& f : pdfs)
        antes[f] = conteudo(QDir(pasta).filePath(f));
    // An unchanged modification time after the rerun shows the file was not rewritten.
    const QDateTime modificado = QFileInfo(primeiro).lastModified();
    arquiva(pasta, {}, &e);
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    EXPECT_TRUE(e.saida.contains(QStringLiteral("0 gravado(s), %1 já arquivado(s)").arg(pdfs.size())))
        << e.saida.toStdString();
    EXPECT_EQ(QFileInfo(primeiro).lastModified(), modificado);

    // A file changed on disk is made again, also when its size and modification time are kept
    // (a rerun takes a file as recorded without reading it only while nothing about it moved);
    // --refazer makes every file again, byte for byte.
    const std::function<void(QFile&)> alteracoes[] = {
        [](QFile& f) {
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("x");
        },
        [](QFile& f) {
            const QDateTime modificacao = QFileInfo(f).lastModified();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 2);
            // Writes 'b' over an 'a' and 'a' over anything else, so the byte always differs from
            // what was there.
            const char c = f.peek(1).at(0);
            f.write(QByteArray(1, c == 'a' ? 'b' : 'a'));
            // Closed first so the write lands before the time is restored; setFileTime then needs
            // the file open again.
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(modificacao, QFileDevice::FileModificationTime));
        },
    };
    for (const auto& altera : alteracoes) {
        {
            QFile f(primeiro);
            altera(f);
        }
        arquiva(pasta, {}, &e);
        EXPECT_TRUE(e.saida.contains(QStringLiteral("1 gravado(s), %1 já arquivado(s)").arg(pdfs.size() - 1)))
            << e.saida.toStdString();
        // The remade file equals its first bytes, so the output depends on nothing but the data
        // and settings.
        EXPECT_TRUE(conteudo(primeiro) == antes[pdfs.front()]);
    }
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
    // A run into a separate folder gives the full list of names. A directory created at the first
    // PDF's name in the target then makes that one file impossible to write.
    const QStringList todos = arquiva(dir.filePath(QStringLiteral("referencia")), {}, &e);
    ASSERT_EQ(e.codigo, 0);
    const QString bloqueado = todos.filter(QStringLiteral(".pdf")).front();
    ASSERT_TRUE(QDir().mkpath(QDir(pasta).filePath(bloqueado)));

    const QStringList arquivos = arquiva(pasta, {}, &e);
    EXPECT_EQ(e.codigo, 1);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("1 com falha"))) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains(QStringLiteral("falhou %1: ").arg(bloqueado))) << e.saida.toStdString();
    // The blocked name exists there as a directory, so equal listings mean every other file was
    // written and no temporary file remained.
    EXPECT_EQ(arquivos, todos) << arquivos.join(u' ').toStdString(); // the others written, nothing partial left
    EXPECT_TRUE(QFileInfo(QDir(pasta).filePath(bloqueado)).isDir());
    // header and every file but the failed one (and beside them the record of checked files)
    EXPECT_EQ(manifesto(pasta).size(), todos.size() - 2);
    EXPECT_EQ(manifesto(pasta).filter(bloqueado).size(), 0);
}

TEST_F(Arquivo, AKilledRunLeavesOnlyWholeFilesAndTheRerunCompletes)
{
    QProcess p;
    p.setProgram(QStringLiteral(R10_PROGRAMA));
    p.setArguments({QStringLiteral("arquivo"), QStringLiteral("--db"), PlantaDemo::instancia().banco(),
                    QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"),
                    QStringLiteral("15/12/2026"), QStringLiteral("--pasta"), pasta});
    // The offscreen platform lets the program run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    // Killed once the first file is in place, while the next one is being made.
    const QString manifestoCsv = QDir(pasta).filePath(QStringLiteral("manifesto.csv"));
    // Polls for up to 600 × 50 ms = 30 s, stopping early once the manifest appears or the process
    // ends by itself.
    for (int i = 0; i < 600 && !QFileInfo::exists(manifestoCsv) && p.state() == QProcess::Running; ++i)
        p.waitForFinished(50);
    p.kill();
    p.waitForFinished();

    // Every PDF present is whole and listed with its hash.
    const QStringList m = manifesto(pasta);
    // A file killed mid-write must not be present under its final name: every PDF found passes
    // qpdf and has exactly one manifest row.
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
    // After the rerun the manifest lists every PDF, with the header making the + 1.
    EXPECT_EQ(manifesto(pasta).size(),
              arquivos.filter(QRegularExpression(QStringLiteral("^R10_.*\\.pdf$"))).size() + 1);
}

// The classpath of Apache PDFBox Preflight from Debian's libpdfbox2-java (with
// libactivation-java and libjaxb-api-java); empty when it or Java is missing.
QString classesPdfBox()
{
    // Every jar must exist and java must be on PATH, otherwise the caller skips the validation.
    QStringList classes;
    for (const char* jar :
         {"preflight", "pdfbox2", "fontbox2", "xmpbox", "commons-logging", "javax.activation", "jaxb-api"})
        classes << QStringLiteral("/usr/share/java/%1.jar").arg(QString::fromLatin1(jar));
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty() ||
        !std::all_of(classes.begin(), classes.end(), [](const QString& j) { return QFileInfo::exists(j); }))
        return {};
    return classes.join(u':');
}

// A program run in a time zone (and the C locale, for pdfinfo's dates): its output and exit code.
QString emFuso(const QString& fuso, const QString& programa, const QStringList& args, int* codigo)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), fuso);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    p.waitForFinished(300000);
    *codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// A period of three slaughter days around the day Sao Paulo's and Cuiaba's clocks skipped from
// 00:00 to 01:00 (04/11/2018), archived and validated in each zone of the plants, the archive
// and the validator run in that zone: every file is a valid PDF/A-1b, and pdfinfo there shows
// the plant's wall time of the data. The first day's data end at 00:30 of 04/11, a time the
// clocks skipped: it is written with the offset before the change, the instant shown as 01:30
// where the clocks moved.
TEST(ArquivoFusos, ADaylightSavingPeriodIsValidPdfAInEveryPlantZone)
{
    const QString classes = classesPdfBox();
    if (classes.isEmpty())
        GTEST_SKIP() << "java ou os jars de libpdfbox2-java, libactivation-java e libjaxb-api-java ausentes";
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("planta-dst.db"));
    // Builds a separate small database for the daylight-saving period, so the shared demo plant is
    // not touched.
    Execucao e =
        r10({QStringLiteral("demo-db"), banco, QStringLiteral("--cabecas"), QStringLiteral("60"),
             QStringLiteral("--data"), QStringLiteral("05/11/2018"), QStringLiteral("--dias"), QStringLiteral("3")});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    int codigo = -1;
    ferramenta(QStringLiteral("sqlite3"),
               {banco, QStringLiteral("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA SET DATA_FECHAMENTO_CAMARA = "
                                      "'2018-11-04 00:30:00', DATA_FIM_COLETA = '2018-11-04 00:10:00' "
                                      "WHERE DATA_ABATE = '2018-11-03 00:00:00' AND ID_LINHA_PRODUCAO = 11")},
               &codigo);
    ASSERT_EQ(codigo, 0);

    const struct {
        const char* fuso;
        const char* pulada; // how pdfinfo there shows the skipped 00:30 of 04/11/2018
    } fusos[] = {
        {"UTC", "Sun Nov  4 00:30:00 2018 UTC"},
        {"America/Sao_Paulo", "Sun Nov  4 01:30:00 2018 -02"},
        {"America/Cuiaba", "Sun Nov  4 01:30:00 2018 -03"},
        {"America/Manaus", "Sun Nov  4 00:30:00 2018 -04"},
        {"America/Noronha", "Sun Nov  4 00:30:00 2018 -02"},
    };
    // Each zone gets its own folder, with '/' replaced so the zone name is a single path
    // component. Both the archive and pdfinfo run with that TZ.
    for (const auto& f : fusos) {
        SCOPED_TRACE(f.fuso);
        const QString fuso = QString::fromLatin1(f.fuso);
        const QString pasta = dir.filePath(QString(fuso).replace(u'/', u'_'));
        e = r10({QStringLiteral("arquivo"), QStringLiteral("--banco"), banco, QStringLiteral("--de"),
                 QStringLiteral("03/11/2018"), QStringLiteral("--ate"), QStringLiteral("05/11/2018"),
                 QStringLiteral("--pasta"), pasta, QStringLiteral("--linha"), QStringLiteral("11")},
                300000, {{QStringLiteral("TZ"), fuso}});
        ASSERT_EQ(e.codigo, 0) << e.saida.toStdString() << e.erros.toStdString();
        const QStringList pdfs = QDir(pasta).entryList({QStringLiteral("R10_*.pdf")}, QDir::Files, QDir::Name);
        ASSERT_EQ(pdfs, QStringList({QStringLiteral("R10_11_2018-11-03.pdf"), QStringLiteral("R10_11_2018-11-04.pdf"),
                                     QStringLiteral("R10_11_2018-11-05.pdf")}));
        for (const QString& pdf : pdfs) {
            SCOPED_TRACE(pdf.toStdString());
            const QString arquivo = QDir(pasta).filePath(pdf);
            const QString veredito = emFuso(
                fuso, QStringLiteral("java"),
                {QStringLiteral("-cp"), classes, QStringLiteral("org.apache.pdfbox.preflight.Validator_A1b"), arquivo},
                &codigo);
            EXPECT_EQ(codigo, 0) << veredito.toStdString();
            EXPECT_TRUE(veredito.contains(QStringLiteral("is a valid PDF/A-1b file"))) << veredito.toStdString();

            // The wall time the file states, as pdfinfo in the plant's zone shows it.
            const QRegularExpressionMatch xmp =
                QRegularExpression(QStringLiteral("xmp:CreateDate=\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)"))
                    .match(QString::fromUtf8(conteudo(arquivo)));
            ASSERT_TRUE(xmp.hasMatch());
            const QDateTime parede = QDateTime::fromString(xmp.captured(1), Qt::ISODate);
            // Only the 03/11 file uses the table's value. The others build pdfinfo's layout from
            // the wall time, so 2018-11-05T08:07:00 gives "Mon Nov  5 08:07:00 2018", with the day
            // right-justified to two places. The zone suffix is left off, since contains is
            // matched as a prefix.
            const QString esperado = pdf.endsWith(QStringLiteral("03.pdf"))
                                         ? QString::fromLatin1(f.pulada)
                                         : QStringLiteral("%1 %2 %3")
                                               .arg(QLocale::c().toString(parede.date(), QStringLiteral("ddd MMM")),
                                                    QString::number(parede.date().day()).rightJustified(2, u' '),
                                                    QLocale::c().toString(parede, QStringLiteral("HH:mm:ss yyyy")));
            const QString info = emFuso(fuso, QStringLiteral("pdfinfo"), {arquivo}, &codigo);
            EXPECT_TRUE(info.contains(QStringLiteral("CreationDate:    ") + esperado)) << info.toStdString();
        }
    }
}

// The plant's zone as a setting: a machine in another zone writes the bytes the plant's own
// machine writes; a zone the time-zone database does not know is refused, saying what to set.
TEST(ArquivoFusos, ThePlantsZoneSettingGivesTheSameBytesOnEveryMachine)
{
    QTemporaryDir dir;
    auto arquiva = [&](const QString& pasta, const QList<std::pair<QString, QString>>& ambiente) {
        return r10({QStringLiteral("arquivo"), QStringLiteral("--banco"), PlantaDemo::instancia().banco(),
                    QStringLiteral("--de"), QStringLiteral("14/12/2026"), QStringLiteral("--ate"),
                    QStringLiteral("14/12/2026"), QStringLiteral("--pasta"), dir.filePath(pasta),
                    QStringLiteral("--linha"), QStringLiteral("11")},
                   300000, ambiente);
    };
    const QString nome = QStringLiteral("R10_11_2026-12-14.pdf");
    Execucao e = arquiva(QStringLiteral("planta"), {{QStringLiteral("TZ"), QStringLiteral("America/Sao_Paulo")}});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    // A machine in Kolkata told the plant's zone must write exactly the bytes the São Paulo
    // machine wrote. "-03'00'" is that zone's offset in PDF date syntax.
    e = arquiva(QStringLiteral("outra"),
                {{QStringLiteral("TZ"), QStringLiteral("Asia/Kolkata")},
                 {QStringLiteral("R10_PLANT_TIME_ZONE"), QStringLiteral("America/Sao_Paulo")}});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    const QByteArray planta = conteudo(dir.filePath(QStringLiteral("planta/") + nome));
    EXPECT_FALSE(planta.isEmpty());
    EXPECT_TRUE(planta == conteudo(dir.filePath(QStringLiteral("outra/") + nome)));
    EXPECT_TRUE(planta.contains("-03'00')"));

    // A misspelt zone must stop the run with exit 1 and a message naming the value, before any
    // file is written.
    e = arquiva(QStringLiteral("errada"),
                {{QStringLiteral("R10_PLANT_TIME_ZONE"), QStringLiteral("America/Sao_Pablo")}});
    EXPECT_EQ(e.codigo, 1);
    EXPECT_TRUE(e.erros.contains(QStringLiteral("fuso horário da planta desconhecido: \"America/Sao_Pablo\"")))
        << e.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("errada/") + nome)));
}

TEST(ArquivoArgumentos, BadArgumentsAreRefusedWithExitCode2)
{
    const QString db = PlantaDemo::instancia().banco();
    QTemporaryDir dir;
    // Each case adds its arguments to this base. Every one must be refused with exit 2 and its
    // message on the error output.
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
    // Defaults to the two days 13/12 and 14/12/2026 on a private copy of the database, so the SQL
    // changes below leave the shared plant untouched.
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
        // Both processes are started before either is waited on, so the two runs overlap on one
        // folder. The manifest must then hold the rows of both.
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
    // The first archived name, used as the planted file in the cases below.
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
    // The cases run in order on the same folder, each starting from what the previous one left.
    // The pH change comes last because it is the only case that alters archived bytes.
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
             // Keeps columns 0 to 3, sets the halves count to 99999 and keeps columns 5 and 6. The
             // appended row points outside the folder, and the rebuilt manifest must drop it.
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
    // Written once. Every case checks it still reads "fora", so nothing was ever written through a
    // link.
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
        // Whatever was planted, the manifest ends with the header and one row per archived file,
        // each hash matching the file on disk.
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

// Every kind of input the printed day depends on, changed in the database or the settings: the
// day is made again, and a change that concerns another day remakes nothing.
TEST(ArquivoPasta, EveryInputOfThePrintedDayRemakesIt)
{
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("planta.db"));
    ASSERT_TRUE(QFile::copy(PlantaDemo::instancia().banco(), banco));
    const QString pasta = dir.filePath(QStringLiteral("arquivo"));
    auto roda = [&](const QList<std::pair<QString, QString>>& ambiente = {}) {
        return r10({QStringLiteral("arquivo"), QStringLiteral("--banco"), banco, QStringLiteral("--de"),
                    QStringLiteral("14/12/2026"), QStringLiteral("--ate"), QStringLiteral("14/12/2026"),
                    QStringLiteral("--pasta"), pasta, QStringLiteral("--linha"), QStringLiteral("11")},
                   300000, ambiente);
    };
    ASSERT_EQ(roda().codigo, 0);
    // The day's rows: its openings (line 11, 14/12/2026), their halves and carcasses.
    const QString abertura = QStringLiteral("(SELECT MIN(ID_HISTORICO_ABERTURA_CAMARA) FROM "
                                            "TAVRO_PEC__HISTORICO_ABERTURA_CAMARA WHERE ID_LINHA_PRODUCAO = 11 AND "
                                            "DATA_ABATE = '2026-12-14 00:00:00')");
    const QString carcaca =
        QStringLiteral("(SELECT MIN(ID_REGISTRO_ABATE) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM "
                       "WHERE ID_HISTORICO_ABERTURA_CAMARA = %1)")
            .arg(abertura);
    const struct {
        const char* nome;
        QString sql; // empty: only the environment changes
        QList<std::pair<QString, QString>> ambiente;
        int refeitos;
    } casos[] = {
        {"a destination's pH limits (the legend)",
         QStringLiteral("UPDATE TAVRO_PEC__DESTINO_ABATE SET LIMITE_PH = LIMITE_PH + 0.01 WHERE LIMITE_PH IS NOT NULL"),
         {},
         1},
        {"a destination's matured pH limits",
         QStringLiteral("UPDATE TAVRO_PEC__DESTINO_ABATE SET MINIMO_PH_MATURADO = 5.41"),
         {},
         1},
        {"a disqualification reason's text",
         QStringLiteral("UPDATE TAVRO_PEC__MOTIVO_DESCLASSIFICACAO SET DESCRICAO = DESCRICAO || '.'"),
         {},
         1},
        {"whether the print date shows",
         QStringLiteral("UPDATE TAVRO_PEC__PARAMETROS SET DATA_EMISSAO_RELATORIO = 0"),
         {},
         1},
        {"the company's logo", QStringLiteral("UPDATE TAVRO_FIS__EMPRESA SET LOGOTIPO = NULL"), {}, 1},
        {"the line's description",
         QStringLiteral(
             "UPDATE TAVRO_PCP__LINHA_PRODUCAO SET DESCRICAO = DESCRICAO || '.' WHERE ID_LINHA_PRODUCAO = 11"),
         {},
         1},
        {"a chamber's description",
         QStringLiteral("UPDATE TAVRO_MAT__CAMARA SET DESCRICAO = DESCRICAO || '.' WHERE ID_CAMARA = (SELECT ID_CAMARA "
                        "FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA WHERE ID_HISTORICO_ABERTURA_CAMARA = %1)")
             .arg(abertura),
         {},
         1},
        {"the employee of an opening",
         QStringLiteral("UPDATE TAVRO_VEN__ENTIDADE SET NOME = NOME || '.' WHERE ID_ENTIDADE IN (SELECT "
                        "ID_ENTIDADE_FUNCIONARIO FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA)"),
         {},
         1},
        {"an opening's closing time",
         QStringLiteral(
             "UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA SET DATA_FECHAMENTO_CAMARA = '2026-12-15 09:59:00' "
             "WHERE ID_HISTORICO_ABERTURA_CAMARA = %1")
             .arg(abertura),
         {},
         1},
        {"a half's destination (the legend's row)",
         QStringLiteral("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET ID_DESTINO_ABATE = (SELECT "
                        "MAX(ID_DESTINO_ABATE) FROM TAVRO_PEC__DESTINO_ABATE) WHERE ID_HISTORICO_ABERTURA_CAMARA = %1")
             .arg(abertura),
         {},
         1},
        {"a carcass's classification",
         QStringLiteral("UPDATE TAVRO_PEC__REGISTRO_ABATE SET RESULTADO_CLASSIFICACAO = CASE RESULTADO_CLASSIFICACAO "
                        "WHEN 'EX' THEN 'NC' ELSE 'EX' END WHERE ID_REGISTRO_ABATE = %1")
             .arg(carcaca),
         {},
         1},
        {"a carcass's typification",
         QStringLiteral(
             "UPDATE TAVRO_PEC__TIPIFICACAO_GADO SET MOTIVO_DESCLASSIFICACAO = 'X' WHERE ID_TIPIFICACAO_GADO = "
             "(SELECT ID_TIPIFICACAO FROM TAVRO_PEC__REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1)")
             .arg(carcaca),
         {},
         1},
        {"an animal's identification",
         QStringLiteral("UPDATE TAVRO_PEC__DIA SET NUMERO_DIA = NUMERO_DIA || '9' WHERE ID_DIA = (SELECT ID_DIA FROM "
                        "TAVRO_PEC__REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1)")
             .arg(carcaca),
         {},
         1},
        {"a lot's number",
         QStringLiteral("UPDATE TAVRO_PEC__LOTE_ABATE SET SEQUENCIA = SEQUENCIA + 500 WHERE ID_LOTE_ABATE = (SELECT "
                        "ID_LOTE_ABATE FROM TAVRO_PEC__REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1)")
             .arg(carcaca),
         {},
         1},
        {"an anomaly recorded on a carcass",
         QStringLiteral("INSERT INTO TAVRO_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, BANDA, "
                        "PONTO_CONTROLE, CODIGO_MOTIVO, DATA_REGISTRO) SELECT (SELECT COALESCE(MAX("
                        "ID_HISTORICO_ANOMALIA), 0) + 1 FROM TAVRO_PEC__HISTORICO_ANOMALIA), %1, 1, 'PH', (SELECT "
                        "MIN(CODIGO) FROM TAVRO_PEC__MOTIVO_DESCLASSIFICACAO), '2026-12-14 10:00:00'")
             .arg(carcaca),
         {},
         1},
        {"the plant's time zone",
         QString(),
         {{QStringLiteral("R10_PLANT_TIME_ZONE"), QStringLiteral("America/Noronha")}},
         1},
        {"a half of another day",
         QStringLiteral("UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET VALOR_PH = 5.57 WHERE "
                        "ID_HISTORICO_ABERTURA_CAMARA IN (SELECT ID_HISTORICO_ABERTURA_CAMARA FROM "
                        "TAVRO_PEC__HISTORICO_ABERTURA_CAMARA WHERE DATA_ABATE <> '2026-12-14 00:00:00')"),
         {},
         0},
    };
    // Changes accumulate from case to case. Each run must remake the day exactly when the latest
    // change concerns it, and the final case, on another day's halves, must remake nothing.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.sql.isEmpty()) {
            int codigo = -1;
            const QString saida = ferramenta(QStringLiteral("sqlite3"), {banco, c.sql}, &codigo);
            ASSERT_EQ(codigo, 0) << saida.toStdString();
        }
        const Execucao e = roda(c.ambiente);
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
        EXPECT_TRUE(e.saida.contains(QStringLiteral(" %1 gravado(s)").arg(c.refeitos))) << e.saida.toStdString();
        // The run without the zone setting remakes the file under the machine's zone, so the next
        // case starts from a file that matches the current settings.
        if (!c.ambiente.isEmpty()) {
            EXPECT_EQ(roda().codigo, 0); // back to the machine's zone for the next case
        }
    }
}
