// The atomic output file: the target holds the previous file or the whole new one, never a part.
#include "platform/io/atomic_file.h"
#include "platform/io/signal_cleanup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as the marker text. An expected empty file can then never
    // match by accident.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // ASSERT inside a void helper returns only from the helper. The test that called it carries
    // on, already marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every entry under dir, relative, sorted (temporary files start with a dot).
QStringList entries(const QString& dir)
{
    QStringList out;
    QDir d(dir);
    // Hidden entries are listed so that dot-named temporary files show up. NoDotAndDotDot keeps .
    // and .. out of the recursion.
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        out << fi.fileName();
        // Subfolders are walked recursively, with their entries prefixed by the folder name, so a
        // folder left behind changes the list too.
        if (fi.isDir())
            for (const QString& sub : entries(fi.filePath()))
                out << fi.fileName() + u'/' + sub;
    }
    return out;
}

// A file-size limit for this process; writes past it fail with EFBIG instead of killing it.
struct SizeLimit {
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
    explicit SizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
        // process. The old handler is kept for the destructor.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old;
        // Only the soft limit changes. The hard limit is copied unchanged from old.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~SizeLimit()
    {
        // Limit and handler are put back when the object leaves scope, so later cases run without
        // the limit.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};

TEST(AtomicFile, CommitReplacesTheTargetWholeAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    writeFile(target, "old");
    // Owner read/write plus group read, so the test can check these bits survive the replacement.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    {
        io::AtomicFile f(target);
        f.create();
        EXPECT_EQ(readAll(target), "old") << "the target is untouched while writing";
        const QByteArray big(200 * 1024, 'x'); // larger than the write buffer
        EXPECT_EQ(f.write("new:"), 4);
        // write returns the number of bytes taken, here the whole 204800.
        EXPECT_EQ(f.write(big), big.size());
        f.commit();
        EXPECT_EQ(readAll(target), "new:" + big);
    }
    // Once f is gone, only the target remains, with no hidden temporary beside it.
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.pdf")});
    // ReadUser and WriteUser also appear because QFile::permissions reports them for the current
    // user, who owns the file.
    EXPECT_EQ(QFile::permissions(target),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup)
        << "the replaced file's permissions are kept";
}

// Each way a write can end before its commit leaves the previous file and no trace of the attempt.
TEST(AtomicFile, AnUnfinishedOrFailedWriteLeavesThePreviousFileAndNoTrace)
{
    struct Case {
        const char* name;
        bool previous;    // a file is already at the target
        const char* path; // under the temporary folder
        std::function<void(io::AtomicFile&)> run;
        bool throws;
    };
    const QByteArray big(256 * 1024, 'y');
    // Six cases: destroyed without commit, discarded, folders created for the target, a size limit
    // in an existing folder, a size limit in a new folder, and finish without commit.
    const std::vector<Case> cases = {
        {"destroyed without commit", true, "a.pdf",
         [](io::AtomicFile& f) {
             f.create();
             f.write("partial");
         },
         false},
        {"discarded", false, "a.pdf",
         [](io::AtomicFile& f) {
             f.create();
             f.write("partial");
             f.discard();
         },
         false},
        {"folders made for it are removed", false, "x/y/z/a.pdf",
         [](io::AtomicFile& f) {
             f.create();
             f.write("p");
         },
         false},
        {"a file-size limit fails the commit", true, "a.pdf",
         [&](io::AtomicFile& f) {
             // 64 KiB is below the 256 KiB written, so the file cannot be completed and run must
             // throw FileError.
             SizeLimit limit(64 * 1024);
             f.create();
             f.write(big);
             f.commit();
         },
         true},
        {"a file-size limit in a new folder", false, "new/a.pdf",
         [&](io::AtomicFile& f) {
             // 100 writes of 1000 bytes reach 100000 bytes, far past the 1024-byte limit. The
             // folder made for the file must also disappear.
             SizeLimit limit(1024);
             f.create();
             for (int i = 0; i < 100; ++i)
                 f.write(QByteArray(1000, 'z'));
             f.commit();
         },
         true},
        {"finished but not committed", true, "a.pdf",
         [](io::AtomicFile& f) {
             f.create();
             f.write("whole");
             // finish alone does not publish anything, so the previous contents must remain.
             f.finish();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QString::fromLatin1(c.path));
        if (c.previous)
            writeFile(target, "previous");
        // This listing, taken before the run, is what must remain afterwards.
        const QStringList before = entries(dir.path());
        bool threw = false;
        {
            // f lives in its own scope so that its destructor's cleanup has run before the listing
            // is compared.
            io::AtomicFile f(target);
            try {
                c.run(f);
            } catch (const io::FileError& e) {
                threw = true;
                // The error names the target path. Both throwing cases fail for size, so the
                // message also carries strerror(EFBIG) in the locale's language.
                EXPECT_TRUE(e.message().contains(target)) << e.what();
                // the system's own reason, in the language of the process's locale
                EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << e.what();
            }
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(entries(dir.path()), before);
        if (c.previous) {
            EXPECT_EQ(readAll(target), "previous");
        }
    }
}

TEST(AtomicFile, RefusesATargetThatIsNoRegularFile)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // /dev/full and /dev/null are devices and folder is a directory. create throws for each, and
    // the existence check confirms none was removed.
    for (const QString& target :
         {QStringLiteral("/dev/full"), QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("folder"))}) {
        SCOPED_TRACE(target.toStdString());
        io::AtomicFile f(target);
        EXPECT_THROW(f.create(), io::FileError);
        EXPECT_TRUE(QFileInfo(target).exists());
    }
    // a folder path through an existing file
    writeFile(dir.filePath(QStringLiteral("file")), "f");
    // file/a.pdf needs a folder where a regular file already stands, so create cannot make it.
    io::AtomicFile f(dir.filePath(QStringLiteral("file/a.pdf")));
    EXPECT_THROW(f.create(), io::FileError);
}

TEST(AtomicFile, TwoWritersOfOnePathLeaveOneWholeFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    io::AtomicFile a(target), b(target);
    a.create();
    b.create();
    const QByteArray da(300 * 1024, 'a'), db(200 * 1024, 'b');
    // 100 rounds of 3072 and 2048 bytes give exactly 300 KiB and 200 KiB, so each temporary ends
    // whole despite the interleaving.
    for (int i = 0; i < 100; ++i) { // interleaved
        a.write(da.constData() + i * 3072, 3072);
        b.write(db.constData() + i * 2048, 2048);
    }
    // Each commit replaces the target whole, so the later commit wins. No temporary file of either
    // writer is left.
    a.commit();
    EXPECT_EQ(readAll(target), da);
    b.commit();
    EXPECT_EQ(readAll(target), db);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.bin")});
}

TEST(AtomicFile, AWriterByNameUsesTheTemporaryPathAndALinkKeepsPointingAtTheFile)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.db")), link = dir.filePath(QStringLiteral("link.db"));
    writeFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_TRUE(io::sameFile(real, link));
    // Both names resolve to the same file.
    EXPECT_EQ(io::resolvedPath(link), io::resolvedPath(real));
    io::AtomicFile f(link);
    f.create();
    // The data goes in by opening tempPath by name, not through f. commit still publishes it.
    writeFile(f.tempPath(), "written by another opener");
    f.commit();
    EXPECT_EQ(readAll(real), "written by another opener");
    // Committing through the link updates real.db and leaves link.db a symbolic link.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace

// A writer ended by SIGINT, SIGTERM or SIGHUP in the middle of its output leaves neither the
// target nor its temporary file nor a private folder, and still ends by that signal.
TEST(AtomicFile, ASignalEndingTheWriterRemovesItsTemporaryFile)
{
    // Each signal is raised in a forked child, so it ends only the child and the parent can
    // inspect the folder afterwards.
    for (const int sinal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sinal);
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("R10.pdf"));
        const QString pasta = dir.filePath(QStringLiteral("privada"));
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            // The cleanup is installed first. Then the private folder is registered, and a
            // temporary file is opened and partly written; the signal comes before any commit.
            io::installSignalCleanup();
            QDir().mkpath(pasta);
            io::removeOnSignal(pasta);
            io::AtomicFile f(alvo);
            f.create();
            f.write("%PDF-1.4 meio");
            ::raise(sinal);
            ::_exit(0); // not reached
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        // The child must have died by the same signal, not by exiting, after its cleanup ran.
        EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == sinal) << estado;
        // The folder must be empty: no target, since nothing was committed, no temporary file, and
        // no privada folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}
