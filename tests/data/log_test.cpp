// The notification log: daily files beside the host program, the three kinds of line, CR LF,
// Windows-1252 bytes, and what happens when the folder or the file cannot be written.
#include "data/LogNotificacoes.h"
#include "platform/db/format_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Tests the notification log with the program path and the clock replaced by lambdas, so each test
// decides where the log folder lies and which time stamps each line. The fixture fixes the date
// and time separators in the shared format settings and restores them in TearDown, because the
// stamp is formatted with them. Lines go to a LogPDV folder beside the program path, in one file
// per day whose name is a prefix and the date. The helper reads a day file back, or returns a
// marker when the file is absent.
class NotificationLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Saved before the changes, so TearDown can restore these process-wide settings for later
        // tests.
        fs = db::FormatSettings::current();
        db::FormatSettings::current().dateSeparator = u'/';
        db::FormatSettings::current().timeSeparator = u':';
        // The log folder is derived from this path's folder, which puts the files in bin/LogPDV
        // inside the temp dir.
        log.CaminhoExecutavel = [this] { return dir.path() + "/bin/host"; };
        log.Relogio = [this] { return agora; };
        QDir().mkpath(dir.path() + "/bin");
    }
    void TearDown() override { db::FormatSettings::current() = fs; }

    QByteArray conteudo(const QString& nome) const
    {
        QFile f(dir.path() + "/bin/LogPDV/" + nome);
        // A marker instead of empty bytes lets a missing file be told apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    db::FormatSettings fs;
    QDateTime agora{QDate(2026, 3, 7), QTime(9, 5, 3)};
    TLogNotificacoes log;
};

} // namespace

TEST_F(NotificationLog, FirstMessageCreatesTheDayFileAndLaterOnesAppend)
{
    log.SaveLog("Abertura de caixa", "");
    // 14h54m56s after 09:05:03 is 23:59:59 on the same day, so this line still goes to the first
    // file.
    agora = agora.addSecs(3600 * 14 + 54 * 60 + 56); // 23:59:59 the same day
    log.SaveLog("Fechamento", "");
    EXPECT_EQ(conteudo("Notificacoes_260307.txt"),
              "07/03/2026 09:05:03 - Abertura de caixa\r\n07/03/2026 23:59:59 - Fechamento\r\n");

    agora = agora.addSecs(1); // midnight: a new file
    log.SaveLog("Novo dia", "");
    EXPECT_EQ(conteudo("Notificacoes_260308.txt"), "08/03/2026 00:00:00 - Novo dia\r\n");
    EXPECT_EQ(conteudo("Notificacoes_260307.txt").count('\n'), 2);
}

TEST_F(NotificationLog, MarkersDecideTheLines)
{
    struct Caso {
        const char* msg;
        const char* linhas;
    };
    // A line with upper-case INICIO is written bare. A line with FIM is written bare and followed
    // by a blank line, and INICIO wins when both occur. Matching is by case-sensitive substring,
    // so all other text gets the date-time stamp and " - ".
    const Caso casos[] = {
        {"INICIO DO PROCESSO", "INICIO DO PROCESSO\r\n"},
        {"processo FIM", "processo FIM\r\n\r\n"},
        {"FIM e INICIO", "FIM e INICIO\r\n"}, // INICIO wins
        {"REINICIOU", "REINICIOU\r\n"},       // inside a longer word
        {"FIMBRIA", "FIMBRIA\r\n\r\n"},
        {"inicio e fim", "07/03/2026 09:05:03 - inicio e fim\r\n"}, // lower case is no marker
        {"Inicio", "07/03/2026 09:05:03 - Inicio\r\n"},
        {"", "07/03/2026 09:05:03 - \r\n"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // A distinct prefix for each case keeps each case's lines in a file of their own.
        const QString nome = QStringLiteral("caso%1_").arg(n++);
        log.SaveLog(QString::fromUtf8(c.msg), nome);
        EXPECT_EQ(conteudo(nome + "260307.txt"), QByteArray(c.linhas)) << c.msg;
    }
}

TEST_F(NotificationLog, NameReplacesThePrefixAndSeparatorsFollowTheLocale)
{
    db::FormatSettings::current().dateSeparator = u'-';
    db::FormatSettings::current().timeSeparator = u'.';
    agora = QDateTime(QDate(2009, 11, 30), QTime(17, 0, 9));
    log.SaveLog("x", "Balanca");
    // The given name replaces the default prefix, and the stamp uses the current separators.
    EXPECT_EQ(conteudo("Balanca091130.txt"), "30-11-2009 17.00.09 - x\r\n");
    EXPECT_FALSE(QFile::exists(dir.path() + "/bin/LogPDV/Notificacoes_091130.txt"));
}

TEST_F(NotificationLog, TextIsWrittenInWindows1252)
{
    log.SaveLog(QString::fromUtf8("INICIO ação € “x” → 😀"), "");
    // Characters that Windows-1252 lacks, such as the arrow and the emoji, each become a single
    // '?' byte.
    EXPECT_EQ(conteudo("Notificacoes_260307.txt"), QByteArray("INICIO a\xE7\xE3o \x80 \x93x\x94 ? ?\r\n"));
    EXPECT_EQ(CodificaWindows1252(QString::fromUtf8("ÿ¡ŸŽ")), QByteArray("\xFF\xA1\x9F\x8E"));
    EXPECT_EQ(CodificaWindows1252(QString(QChar(0x81))), QByteArray("?")); // a byte with no character
}

TEST_F(NotificationLog, FolderIsCreatedWithItsParents)
{
    log.CaminhoExecutavel = [this] { return dir.path() + "/a/b/c/host"; };
    log.SaveLog("INICIO", "");
    EXPECT_TRUE(QFile::exists(dir.path() + "/a/b/c/LogPDV/Notificacoes_260307.txt"));
}

TEST_F(NotificationLog, UncreatableFolderDropsTheMessageButUnwritableFileRaises)
{
    // A file where the program's folder should be: the log folder cannot exist.
    QFile bloqueio(dir.path() + "/arquivo");
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    log.CaminhoExecutavel = [this] { return dir.path() + "/arquivo/host"; };
    EXPECT_NO_THROW(log.SaveLog("perdida", ""));

    // A folder where the day's file should be: opening for append fails.
    log.CaminhoExecutavel = [this] { return dir.path() + "/bin/host"; };
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/bin/LogPDV/Notificacoes_260307.txt"));
    // By contrast, a day file that cannot be opened for append raises EInOutError.
    EXPECT_THROW(log.SaveLog("msg", ""), EInOutError);
}

TEST(NotificationLogHost, FolderIsBesideTheRunningProgram)
{
    TLogNotificacoes log;
    const QString exe = TLogNotificacoes::CaminhoExecutavelHost();
    // The real host path is the test binary itself.
    EXPECT_TRUE(exe.endsWith("/r10_data_tests")) << exe.toStdString();
    EXPECT_EQ(log.PastaLog(), QFileInfo(exe).path() + "/LogPDV/");
    // The file name is the prefix followed by a two-digit year, month and day.
    EXPECT_EQ(TLogNotificacoes::NomeArquivo("", QDate(2031, 1, 2)), "Notificacoes_310102.txt");
}
