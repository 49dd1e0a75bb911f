// Outputs kept off the program's inputs, the folder lock between runs, abandoned temporary files
// and links inside a folder the program owns.
#include "platform/io/atomic_file.h"
#include "platform/io/folder_lock.h"
#include "platform/io/output_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(OutputGuard, NoOutputReplacesAProtectedInputWhateverThePathSpelling)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("plant.db"));
    writeFile(db, "database");
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(db, dir.filePath(QStringLiteral("link.pdf"))));
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("folderlink"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("missing-db"), dir.filePath(QStringLiteral("dangling"))));
    // A hard link gives plant.db a second name, hard.pdf, in the same folder.
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(dir.filePath("hard.pdf")).constData()), 0);

    struct Case {
        const char* name;
        io::Links links;
        bool refused;
    };
    const Case cases[] = {
        {"plant.db", io::Links::Follow, true},
        {"sub/../plant.db", io::Links::Follow, true},
        {"link.pdf", io::Links::Follow, true}, // a link naming the database
        {"folderlink/plant.db", io::Links::Follow, true},
        {"folderlink/plant.db", io::Links::Replace, true}, // the folder's own links are followed
        {"hard.pdf", io::Links::Follow, true},             // another name of the same file
        {"plant.db-journal", io::Links::Follow, true},     // its journal, not there yet
        {"link.pdf", io::Links::Replace, false},           // the link itself is replaced, the database stays
        {"other.pdf", io::Links::Follow, false},
    };
    {
        // The guard covers the database and its -journal name while it lives. Its text is what
        // every refusal must quote.
        io::ProtectedInput guard({db, db + QStringLiteral("-journal")}, QStringLiteral("o banco de dados aberto"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QString path = dir.filePath(QString::fromLatin1(c.name));
            try {
                // A refused write throws FileError. Refused or not, the database bytes must stay
                // as they were.
                io::writeWholeFile(path, "output", c.links);
                EXPECT_FALSE(c.refused);
            } catch (const io::FileError& e) {
                EXPECT_TRUE(c.refused) << e.what();
                EXPECT_TRUE(e.message().contains(QStringLiteral("banco de dados aberto"))) << e.what();
            }
            EXPECT_EQ(readAll(db), "database");
        }
        // The Replace case wrote a regular file in place of link.pdf, so it is no longer a
        // symbolic link.
        EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("link.pdf"))).isSymLink());
    }
    // closed: the file is an ordinary target again
    io::writeWholeFile(db, "replaced");
    EXPECT_EQ(readAll(db), "replaced");
}

TEST(FolderLock, ASecondHolderWaitsUntilTheFirstLets)
{
    QTemporaryDir dir;
    std::atomic<bool> waited = false, second = false;
    // The first lock lives on the heap so that reset can release it at a chosen moment.
    auto first = std::make_unique<io::FolderLock>(dir.path());
    std::thread t([&] {
        // The callback records that this holder had to wait. The loop below spins until it has
        // been called.
        io::FolderLock lock(dir.path(), [&] { waited = true; });
        second = true;
    });
    while (!waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The 50 ms wait happens while the first lock is still held. second must stay false, so the
    // thread is really blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second);
    first.reset();
    t.join();
    EXPECT_TRUE(second);
    // Locking a folder that does not exist throws.
    EXPECT_THROW(io::FolderLock(dir.filePath(QStringLiteral("missing"))), io::FileError);
}

TEST(AbandonedTemporaries, OnlyThoseOfDeadWritersAreRemoved)
{
    QTemporaryDir dir;
    // A child that exits at once and is then reaped gives a pid known to be dead.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // Names have the form .<name>.<pid>-<16 hex digits>.tmp. Only those whose pid is dead count as
    // abandoned.
    const QString hex = QStringLiteral("0123456789abcdef");
    struct Case {
        QString name;
        bool removed;
    };
    const Case cases[] = {
        {QStringLiteral(".R10_11_2026-12-15.pdf.%1-%2.tmp").arg(child).arg(hex), true},
        {QStringLiteral(".manifesto.csv.%1-%2.tmp").arg(child).arg(hex), true},
        {QStringLiteral(".R10_11_2026-12-16.pdf.%1-%2.tmp").arg(::getpid()).arg(hex), false}, // a live writer
        {QStringLiteral(".R10_11_2026-12-17.pdf.%1-xyz.tmp").arg(child), false},              // not one of ours
        {QStringLiteral("R10_11_2026-12-18.pdf"), false},
    };
    for (const Case& c : cases)
        writeFile(dir.filePath(c.name), "x");
    // The return value is the number removed: the two names carrying the dead child's pid.
    EXPECT_EQ(io::removeAbandonedTemporaries(dir.path()), 2);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), !c.removed) << c.name.toStdString();
}

} // namespace
