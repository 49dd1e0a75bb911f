// The r10 commands under a careless or hostile operator: every output appears whole or not at
// all, write errors fail the run, paths are checked, a configured database must exist, secrets
// and runaway values stay out of messages, and no input ends the process other than by an exit.
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/settings.h"
#include "platform/report/renderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include "tests/demo_plant_suite.h"

#include <gtest/gtest.h>

namespace {

// The path of the r10 program comes from the R10_PROGRAMA macro at build time, so every run below
// uses the freshly built binary unless a test passes its own copy.
QString r10Path() { return QStringLiteral(R10_PROGRAMA); }

// Result of one run: the exit code, or a negative code when the process did not exit normally,
// plus stdout and stderr decoded as UTF-8.
struct Saida {
    int code = -1;
    QString out, err;
};

// Runs r10 with args; env entries NAME=VALUE are added, NAME= removes NAME. With a shell
// prefix (e.g. "ulimit -f 20;") the program runs under sh.
Saida r10(const QStringList& args, const QStringList& env = {}, const QString& shellPrefix = {},
          const QString& workDir = {}, const QString& program = {})
{
    // A fresh environment per call: the tests share nothing through QProcess state.
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // R10_SETTINGS, R10_DB_NAME and R10_TAVRO_USER_PASSWORD are cleared first, so the developer's
    // own settings never leak in and each case sets only what it tests.
    e.remove(QStringLiteral("R10_SETTINGS"));
    e.remove(QStringLiteral("R10_DB_NAME"));
    e.remove(QStringLiteral("R10_TAVRO_USER_PASSWORD"));
    // Offscreen keeps runs headless; a case can still override it through env, as the xcb case
    // does.
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& kv : env) {
        const qsizetype eq = kv.indexOf(u'=');
        // An empty value means removal, so "DISPLAY=" drops DISPLAY rather than setting it to an
        // empty string.
        if (kv.mid(eq + 1).isEmpty())
            e.remove(kv.left(eq));
        else
            e.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(e);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    // A test may run a copy of the program placed elsewhere, so that its neighbouring files
    // differ.
    const QString exe = program.isEmpty() ? r10Path() : program;
    if (shellPrefix.isEmpty()) {
        p.start(exe, args);
    } else {
        QStringList quoted;
        // Each word is single-quoted for sh, with an embedded quote written as '\'' (close,
        // escaped quote, reopen); for example it's becomes 'it'\''s', so paths with spaces or
        // quotes reach the program unchanged.
        for (const QString& a : QStringList{exe} + args)
            quoted << u'\'' + QString(a).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
        // "exec" replaces the shell with r10, so the limit set by the prefix applies to r10 itself
        // and the exit code read back is r10's, not the shell's.
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), shellPrefix + QStringLiteral(" exec ") + quoted.join(u' ')});
    }
    p.waitForFinished(180000);
    Saida r;
    // A crash gives -100 minus QProcess::error(), for example -101 for Crashed, a value that can
    // never match the expected exit codes 0 to 3.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -100 - p.error();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file reads as empty, so comparisons against expected contents
    // simply fail instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // ASSERT inside a void helper returns only from the helper; the test continues and its later
    // checks report the damage.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every entry under dir (temporary files start with a dot), relative, sorted.
QStringList entries(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& fi :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        out << fi.fileName();
        // Symlinked folders are listed but not entered, so a link cannot make the walk leave dir
        // or loop; for example, a tree novo/sub/out.pdf lists as novo, novo/sub, novo/sub/out.pdf.
        if (fi.isDir() && !fi.isSymLink())
            for (const QString& sub : entries(fi.filePath()))
                out << fi.fileName() + u'/' + sub;
    }
    return out;
}

class R10Command : public teste::DemoPlantSuite<R10Command> {
public:
    // Options of the demo plant for this suite: 40 heads and a fixed date, so reports have data
    // for that date and "no data" cases can pick another.
    static plantdb::DemoOptions demoOptions()
    {
        plantdb::DemoOptions o;
        o.heads = 40;
        o.date = QDate(2026, 3, 2);
        return o;
    }

protected:
    static QString db() { return demoPlantFile(); }

    // Argument list for one "pdf" run against the suite's demo database, writing to output,
    // followed by any extra arguments.
    QStringList pdf(const QString& output, const QStringList& more = {}) const
    {
        return QStringList{QStringLiteral("pdf"), QStringLiteral("--db"), db(), QStringLiteral("-o"), output} + more;
    }

    // Each test gets its own empty temporary folder, removed with the fixture, so listings of it
    // start from nothing.
    QTemporaryDir dir;
};

// Write errors and interruptions: the target keeps the previous file, no partial or temporary
// file and no folder of the failed run is left, and the run exits 1 with the reason.
TEST_F(R10Command, AFailedWriteKeepsThePreviousOutputAndLeavesNoTrace)
{
    // One failure scenario: the output path inside a fresh folder, extra arguments, an optional
    // shell prefix, text expected in stderr and the expected exit code.
    struct Case {
        const char* name;
        QString output; // relative to dir
        QStringList more;
        QString shell;
        QString reason; // in the error
        // Exit 1 is the write-failure code; the no-data case overrides it with 3.
        int code = 1;
    };
    const std::vector<Case> cases = {
        {"a file-size limit", QStringLiteral("out.pdf"), {}, QStringLiteral("ulimit -f 8;"), QStringLiteral("out.pdf")},
        {"a size limit under a new folder",
         QStringLiteral("novo/sub/out.pdf"),
         {},
         QStringLiteral("ulimit -f 8;"),
         QStringLiteral("out.pdf")},
        {"PNG pages past a size limit",
         QStringLiteral("out.pdf"),
         {QStringLiteral("--png"), QStringLiteral("paginas")},
         QStringLiteral("ulimit -f 150;"),
         QStringLiteral("pagina-")},
        {"no data for the date",
         QStringLiteral("nova/out.pdf"),
         {QStringLiteral("--date"), QStringLiteral("01/01/2001")},
         {},
         QStringLiteral("Nenhum Mapeamento"),
         3}, // nothing to print
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir d;
        const QString target = d.filePath(c.output);
        // Only a target directly in the folder gets a previous file; targets under new subfolders
        // test instead that the folders the run would create are gone afterwards.
        const bool previous = !c.output.contains(u'/');
        if (previous)
            writeFile(target, "%PDF previous good report");
        // The snapshot includes the previous file, so an equal listing later proves no temporary,
        // partial file or new folder was left behind.
        const QStringList before = entries(d.path());
        QStringList more = c.more;
        // The placeholder "paginas" becomes an absolute folder inside d, so PNG pages written
        // before the limit hits would show in the listing.
        for (QString& m : more)
            if (m == u"paginas")
                m = d.filePath(m);
        const Saida r = r10(pdf(target, more), {}, c.shell);
        EXPECT_EQ(r.code, c.code) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(c.reason)) << qPrintable(r.err);
        // Success is announced as "PDF gravado" on stdout; it must not appear when the write
        // failed.
        EXPECT_FALSE(r.out.contains(QStringLiteral("PDF gravado"))) << qPrintable(r.out);
        EXPECT_EQ(entries(d.path()), before);
        if (previous) {
            // The previous file keeps its exact bytes, not merely its name.
            EXPECT_EQ(readAll(target), "%PDF previous good report");
        }
    }
}

TEST_F(R10Command, ADeviceOrFolderIsNoOutputFile)
{
    // A character device and an existing folder: neither may be opened or replaced as the output
    // file.
    for (const QString& target : {QStringLiteral("/dev/full"), dir.path()}) {
        SCOPED_TRACE(target.toStdString());
        const Saida r = r10(pdf(target));
        EXPECT_EQ(r.code, 1) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("não é um arquivo comum"))) << qPrintable(r.err);
        EXPECT_FALSE(r.out.contains(QStringLiteral("PDF gravado")));
    }
    // After the runs /dev/full is still a device, so it was not replaced by a regular file.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
    // Refusing the folder as output must not write anything inside it.
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

// A kill at any moment leaves the previous PDF or the whole new one; two runs writing one path
// at once leave one whole PDF.
TEST_F(R10Command, AKillAtAnyMomentOrAConcurrentRunLeavesAWholePdf)
{
    const QString target = dir.filePath(QStringLiteral("r10.pdf"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(r10(pdf(target)).code, 0);
    // The duration of one complete run sets the range of kill delays below, so kills land before,
    // during and after the write whatever the machine's speed.
    const int whole = int(clock.elapsed()); // a whole run on this machine: kills fall before, during and after writing
    ASSERT_TRUE(report::isCompletePdf(target));
    QByteArray previous = readAll(target);
    // A fixed seed makes the sequence of delays the same on every run of the test.
    QRandomGenerator rng(16);
    for (int i = 0; i < 8; ++i) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(e);
        // Runs alternate between --empresa 1 and 2, so consecutive runs ask for different
        // companies.
        p.start(r10Path(), pdf(target, {QStringLiteral("--empresa"), QString::number(1 + i % 2)}));
        ASSERT_TRUE(p.waitForStarted());
        // Delay in [0, 1.5 × whole] ms; for whole = 2000 that is bounded(3001), so 0 to 3000 ms, a
        // third of them after a full run could have ended.
        QThread::msleep(rng.bounded(whole * 3 / 2 + 1));
        p.kill();
        p.waitForFinished();
        const QByteArray now = readAll(target);
        // An unchanged file means the killed run never replaced it; a changed one must be a whole
        // PDF, and it becomes the reference for the next round.
        if (now != previous) {
            EXPECT_TRUE(report::isCompletePdf(target)) << "run " << i;
            previous = now;
        }
        // a killed run may leave its hidden temporary file, never another file; the next run
        // removes it
        const QStringList left = entries(dir.path());
        // At most the PDF plus one hidden temporary file from the run just killed; more would mean
        // leftovers accumulate across kills.
        EXPECT_LE(left.size(), 2) << qPrintable(left.join(u' '));
        for (const QString& name : left)
            EXPECT_TRUE(name == u"r10.pdf" || name.startsWith(u".r10.pdf.")) << qPrintable(name);
    }

    // Two runs started together on one path; both must succeed and leave one complete PDF.
    QProcess a, b;
    a.start(r10Path(), pdf(target, {QStringLiteral("--empresa"), QStringLiteral("1")}));
    b.start(r10Path(), pdf(target, {QStringLiteral("--empresa"), QStringLiteral("2")}));
    ASSERT_TRUE(a.waitForFinished(180000));
    ASSERT_TRUE(b.waitForFinished(180000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    EXPECT_TRUE(report::isCompletePdf(target));
    // The final listing holds only r10.pdf, so the earlier killed runs' temporaries were cleaned
    // up and neither concurrent run left its own.
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("r10.pdf")});
}

// Paths: never the input database, never a format pattern.
TEST_F(R10Command, OutputPathsAreCheckedAndTakenLiterally)
{
    // A symlink to the database, to check that the output test compares resolved files, not
    // spellings.
    const QString link = dir.filePath(QStringLiteral("link.db"));
    ASSERT_TRUE(QFile::link(db(), link));
    const QByteArray before = readAll(db());
    // Three spellings of the same database: the path itself, the link and a path through "/./";
    // each must be refused with exit 2.
    for (const QString& output : {db(), link, suiteFolder() + QStringLiteral("/./plant.db")}) {
        SCOPED_TRACE(output.toStdString());
        const Saida r = r10(pdf(output));
        EXPECT_EQ(r.code, 2) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("é o próprio banco de dados"))) << qPrintable(r.err);
    }
    // The refusals happen before anything is written: the database bytes are unchanged.
    EXPECT_EQ(readAll(db()), before);
    // the database named through a link, the output at the real file
    const Saida viaLink = r10({QStringLiteral("pdf"), QStringLiteral("--db"), link, QStringLiteral("-o"), db()});
    EXPECT_EQ(viaLink.code, 2) << qPrintable(viaLink.err);
    EXPECT_EQ(readAll(db()), before);

    // "%1" must stay literal in both paths; substitution as by QString::arg would have produced
    // png1, which must not exist.
    const QString pattern = dir.filePath(QStringLiteral("png%1"));
    const Saida r = r10(pdf(dir.filePath(QStringLiteral("out%1.pdf")), {QStringLiteral("--png"), pattern}));
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("out%1.pdf"))).isFile());
    EXPECT_TRUE(QFileInfo(pattern + QStringLiteral("/pagina-1.png")).isFile())
        << qPrintable(entries(dir.path()).join(u' '));
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("png1"))).exists());
}

// The database: the demo is made only at its own default path when none is configured.
TEST_F(R10Command, AConfiguredDatabaseThatDoesNotExistIsAnError)
{
    const QString ini = dir.filePath(QStringLiteral("r10.ini"));
    // The value of Name is "=", a configured name that does not exist; its error quotes it as '='.
    writeFile(ini, "[Database]\nName==\n");
    struct Case {
        const char* name;
        QStringList args;
        QStringList env;
        int code;
        QString message;
    };
    const QString out = dir.filePath(QStringLiteral("x.pdf"));
    // Each case names a database that cannot be opened, through the environment, a settings file,
    // a missing settings file or an empty --db; none may fall back to building the demo.
    const std::vector<Case> cases = {
        {"a folder that does not exist",
         {QStringLiteral("pdf"), QStringLiteral("-o"), out},
         {QStringLiteral("R10_DB_NAME=/no/such/dir/x.db")},
         1,
         QStringLiteral("/no/such/dir/x.db")},
        {"a mistyped name",
         {QStringLiteral("pdf"), QStringLiteral("-o"), out},
         {QStringLiteral("R10_DB_NAME=") + dir.filePath(QStringLiteral("typo.db"))},
         1,
         QStringLiteral("typo.db")},
        {"a settings line Name==",
         {QStringLiteral("pdf"), QStringLiteral("-o"), out},
         {QStringLiteral("R10_SETTINGS=") + ini},
         1,
         QStringLiteral("não existe: '='")},
        {"a mistyped R10_SETTINGS path",
         {QStringLiteral("pdf"), QStringLiteral("-o"), out},
         {QStringLiteral("R10_SETTINGS=") + dir.filePath(QStringLiteral("r10.inii"))},
         1,
         dir.filePath(QStringLiteral("r10.inii"))},
        {"sql with a mistyped R10_SETTINGS path",
         {QStringLiteral("sql"), QStringLiteral("SELECT 1 FROM DUAL")},
         {QStringLiteral("R10_SETTINGS=") + dir.filePath(QStringLiteral("r10.inii"))},
         1,
         dir.filePath(QStringLiteral("r10.inii"))},
        {"demo-db with a mistyped R10_SETTINGS path",
         {QStringLiteral("demo-db"), dir.filePath(QStringLiteral("novo.db"))},
         {QStringLiteral("R10_SETTINGS=") + dir.filePath(QStringLiteral("r10.inii"))},
         1,
         dir.filePath(QStringLiteral("r10.inii"))},
        {"an empty --db",
         {QStringLiteral("pdf"), QStringLiteral("--db"), QString(), QStringLiteral("-o"), out},
         {},
         2,
         QStringLiteral("--banco")},
        {"sql with an empty --db",
         {QStringLiteral("sql"), QStringLiteral("--db"), QString(), QStringLiteral("SELECT 1 FROM DUAL")},
         {},
         2,
         QStringLiteral("--banco")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run happens inside dir, so any database, PDF or demo it wrongly creates in the
        // current folder shows in the listing.
        const Saida r = r10(c.args, c.env, {}, dir.path());
        EXPECT_EQ(r.code, c.code) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(c.message)) << qPrintable(r.err);
        // This message is printed when the demo database is built; its absence shows no fallback
        // was tried.
        EXPECT_FALSE(r.err.contains(QStringLiteral("criando o banco de demonstração"))) << qPrintable(r.err);
        // Only the settings file remains: no PDF, no demo database, no folder.
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("r10.ini")});
    }
    // The missing folder of the first case was not created by the run.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/no/such/dir")));
}

// A failure where the program builds its demo database (here a folder in the way) is a message
// and exit 1, not an abort; so is an X platform without a display.
TEST_F(R10Command, NoFailureEndsTheProcessWithoutAnExit)
{
    // A copy of the program inside dir, run below by its path instead of the built binary.
    const QString program = dir.filePath(QStringLiteral("r10"));
    ASSERT_TRUE(QFile::copy(r10Path(), program));
    // Owner read, write and execute, so the copy can be run.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A folder named r10-demo.db in dir, in the way of the demo database the copy would build.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("r10-demo.db")));
    const Saida blocked =
        r10({QStringLiteral("pdf"), QStringLiteral("-o"), dir.filePath(QStringLiteral("x.pdf"))}, {}, {}, {}, program);
    EXPECT_EQ(blocked.code, 1) << qPrintable(blocked.err);
    EXPECT_TRUE(blocked.err.contains(QStringLiteral("r10-demo.db"))) << qPrintable(blocked.err);

    // DISPLAY is removed, so xcb has no display; the pdf command must still succeed.
    const Saida xcb = r10(pdf(dir.filePath(QStringLiteral("y.pdf"))),
                          {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=")});
    EXPECT_EQ(xcb.code, 0) << qPrintable(xcb.err);

    // The window with a display that does not answer: our message and exit 1, not Qt's abort.
    const Saida semServidor =
        r10({QStringLiteral("janela")},
            {QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY=:987"), QStringLiteral("WAYLAND_DISPLAY=")});
    EXPECT_EQ(semServidor.code, 1) << qPrintable(semServidor.err);
    EXPECT_TRUE(semServidor.err.startsWith(u"r10 janela: não foi possível abrir a tela ':987' (o servidor gráfico "
                                           u"não responde). Confira a variável DISPLAY"_qs))
        << qPrintable(semServidor.err);
}

// Numbers must be finite; a runaway value is cut in the message.
TEST_F(R10Command, BadValuesAreRefusedAndLongOnesCutInMessages)
{
    // 20000-character values: a number too big for any type and an arbitrary word.
    const QString huge(20000, u'9');
    const QString longWord = QStringLiteral("x").repeated(20000);
    const QString out = dir.filePath(QStringLiteral("x.pdf"));
    // Non-finite numbers, overlong values, an unknown long option and dates at the ends of the
    // calendar; each must be a usage error, exit 2.
    const std::vector<QStringList> cases = {
        pdf(out, {QStringLiteral("--line"), QStringLiteral("nan")}),
        pdf(out, {QStringLiteral("--line"), QStringLiteral("inf")}),
        pdf(out, {QStringLiteral("--empresa"), QStringLiteral("-inf")}),
        pdf(out, {QStringLiteral("--line"), longWord}),
        pdf(out, {QStringLiteral("--date"), longWord}),
        pdf(out, {longWord}),
        {QStringLiteral("sql"), QStringLiteral("--db"), db(), QStringLiteral("--company"), QStringLiteral("nan"),
         QStringLiteral("SELECT 1 FROM DUAL")},
        {QStringLiteral("sql"), QStringLiteral("--db"), db(), QStringLiteral("--") + longWord},
        {QStringLiteral("demo-db"), dir.filePath(QStringLiteral("d.db")), QStringLiteral("--heads"), huge},
        {QStringLiteral("demo-db"), dir.filePath(QStringLiteral("d.db")), QStringLiteral("--date"),
         QStringLiteral("31/12/9999")},
        {QStringLiteral("demo-db"), dir.filePath(QStringLiteral("d.db")), QStringLiteral("--date"),
         QStringLiteral("01/01/0001")},
    };
    for (const QStringList& args : cases) {
        // The trace is cut to 120 characters so the 20000-character arguments do not flood the
        // log.
        SCOPED_TRACE(args.join(u' ').left(120).toStdString());
        const Saida r = r10(args);
        EXPECT_EQ(r.code, 2) << qPrintable(r.err.left(300));
        // A message under 2000 characters proves the 20000-character value was shortened before
        // being echoed.
        EXPECT_LT(r.err.size(), 2000) << "the value is echoed in full";
    }
    // No case may create anything, not even the d.db the demo-db cases name.
    EXPECT_EQ(entries(dir.path()), QStringList());
}

// The role password never shows: not in a result's header, not in --explain, not in an error.
TEST_F(R10Command, TheRolePasswordIsMaskedWhereverItCouldShow)
{
    // The demo's role password, read from the library so the test follows it if it changes.
    const QString secret = QString::fromLatin1(plantdb::kDemoRolePassword);
    const QString wrong = QStringLiteral("WRONGPASSWORD123");
    struct Case {
        QStringList args;
        int code;
    };
    const QStringList sql{QStringLiteral("sql"), QStringLiteral("--db"), db()};
    // The correct password plainly, under --explain and quoted in CSV mode must succeed; a wrong
    // one, alone or after another statement, must fail with exit 1.
    const std::vector<Case> cases = {
        {sql + QStringList{u"SET ROLE TAVRO_USER IDENTIFIED BY "_qs + secret}, 0},
        {sql + QStringList{QStringLiteral("--explain"), u"SET ROLE TAVRO_USER IDENTIFIED BY "_qs + secret}, 0},
        {sql + QStringList{QStringLiteral("--csv"), u"SET ROLE TAVRO_USER IDENTIFIED BY \""_qs + secret + u"\""_qs}, 0},
        {sql + QStringList{u"SET ROLE TAVRO_USER IDENTIFIED BY "_qs + wrong}, 1},
        {sql + QStringList{u"SELECT 1 FROM DUAL;\nSET ROLE TAVRO_USER IDENTIFIED BY "_qs + wrong + u";"_qs}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.last().toStdString());
        const Saida r = r10(c.args);
        EXPECT_EQ(r.code, c.code) << qPrintable(r.err);
        // Both streams are checked, since a header or echoed statement could go to stdout and an
        // error to stderr.
        for (const QString& text : {r.out, r.err}) {
            EXPECT_FALSE(text.contains(secret)) << qPrintable(text);
            EXPECT_FALSE(text.contains(wrong)) << qPrintable(text);
        }
    }
}

// One rule for the role password in every command: a dash is refused alike, without quoting it.
TEST_F(R10Command, OneRuleForTheRolePassword)
{
    // A password containing a dash, which every command must refuse in the same way.
    const QStringList env{QStringLiteral("R10_TAVRO_USER_PASSWORD=ABC-DEF")};
    // The same password refused by demo-db, sql and pdf, each with exit 1 and the same message.
    const std::vector<QStringList> cases = {
        {QStringLiteral("demo-db"), dir.filePath(QStringLiteral("d.db"))},
        {QStringLiteral("sql"), QStringLiteral("--db"), db(), QStringLiteral("SELECT 1 FROM DUAL")},
        pdf(dir.filePath(QStringLiteral("x.pdf"))),
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.first().toStdString());
        const Saida r = r10(args, env);
        EXPECT_EQ(r.code, 1) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Senha do papel TAVRO_USER inválida"))) << qPrintable(r.err);
        EXPECT_FALSE(r.err.contains(QStringLiteral("ABC-DEF"))) << qPrintable(r.err);
    }
    // The refusals happen before any file is created: neither d.db nor x.pdf exists.
    EXPECT_EQ(entries(dir.path()), QStringList());
    // letters, digits, _, $ and # pass everywhere
    const Saida ok = r10({QStringLiteral("demo-db"), dir.filePath(QStringLiteral("d.db")), QStringLiteral("--heads"),
                          QStringLiteral("10")},
                         {QStringLiteral("R10_TAVRO_USER_PASSWORD=Abc_1$#")});
    EXPECT_EQ(ok.code, 0) << qPrintable(ok.err);
    const Saida sql = r10({QStringLiteral("sql"), QStringLiteral("--db"), dir.filePath(QStringLiteral("d.db")),
                           QStringLiteral("SELECT 1 X FROM DUAL")},
                          {QStringLiteral("R10_TAVRO_USER_PASSWORD=Abc_1$#")});
    EXPECT_EQ(sql.code, 0) << qPrintable(sql.err);
}

// A server routine given a number beyond its range: Oracle's overflow error, not a wrong result.
TEST_F(R10Command, ServerRoutinesRefuseNumbersBeyondTheirRange)
{
    // Values past the routine's range, positive, negative and 1e13, must each fail with ORA-01426
    // and exit 1.
    for (const QString& value : {QStringLiteral("1e308"), QStringLiteral("-1e308"), QStringLiteral("1e13")}) {
        const Saida r = r10({QStringLiteral("sql"), QStringLiteral("--db"), db(),
                             u"SELECT TAVRO.HORAS("_qs + value + u") H FROM DUAL"_qs});
        EXPECT_EQ(r.code, 1) << qPrintable(r.out);
        EXPECT_TRUE(r.err.contains(QStringLiteral("ORA-01426"))) << qPrintable(r.err);
    }
    // An in-range argument succeeds, and its result, which contains 36, is printed on stdout.
    const Saida r = r10(
        {QStringLiteral("sql"), QStringLiteral("--db"), db(), QStringLiteral("SELECT TAVRO.HORAS(1.5) H FROM DUAL")});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("36"))) << qPrintable(r.out);
}

} // namespace
