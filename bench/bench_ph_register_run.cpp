// The whole pH register run, as `r10 pdf` makes it: the report window without a display, its
// controls set, Imprime pressed with a printer that writes a PDF. Figures per plant-day size:
// wall and CPU time, pages, statements sent (the connection's own counter) and peak memory; and
// beside them the bare cost of the same output: the run's data statements each sent once, plus
// Qt's PDF writer alone drawing the same pages (the same texts and frames). Each run happens in
// a process of its own, so peak memory belongs to one size.
//
//   build-rel/bench/bench_ph_register_run sizes [--dir DIR] [--heads 1500,7800,20000]
//   build-rel/bench/bench_ph_register_run run --db F --line 11 --date 15/03/2025 -o out.pdf
//                                             [--dump model.txt] [--assinatura-ultima-pagina]
//   build-rel/bench/bench_ph_register_run bare --db F --line 11 --date 15/03/2025
//
// `run` and `bare` print one line of name=value figures; `sizes` builds the demo days it lacks
// in DIR (seed 1, 15/03/2025), runs both for each size and prints a table: wall and CPU time,
// statements, peak memory and the part of it production added beyond the data sets open when
// it started (prod_MiB), the bare cost and the ratios to it (wall and CPU), then the ratio of
// the largest day to the 7,800-head one and production's memory growth per page.
#include "data/U_Global_Library.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/format_settings.h"
#include "platform/db/query.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/report/allocator.h"
#include "platform/report/page_model.h"
#include "platform/report/production.h"
#include "platform/report/renderer.h"
#include "platform/report/text_measurer.h"
#include "platform/ui/message_box.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

// The resident size now, from /proc (kB).
long currentRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Args {
    QString db, out, dump, dir;
    double line = 11;
    QString date = QStringLiteral("15/03/2025");
    bool lastPageSignatures = false;
    QList<int> heads = {1500, 7800, 20000};
};

Args parse(const QStringList& a)
{
    Args r;
    for (qsizetype i = 0; i + 1 < a.size() || (i < a.size() && a[i] == u"--assinatura-ultima-pagina"); ++i) {
        const QString k = a[i];
        if (k == u"--assinatura-ultima-pagina") {
            r.lastPageSignatures = true;
            continue;
        }
        const QString v = a[++i];
        if (k == u"--db")
            r.db = v;
        else if (k == u"-o")
            r.out = v;
        else if (k == u"--dump")
            r.dump = v;
        else if (k == u"--dir")
            r.dir = v;
        else if (k == u"--line")
            r.line = v.toDouble();
        else if (k == u"--date")
            r.date = v;
        else if (k == u"--heads") {
            r.heads.clear();
            for (const QString& h : v.split(u','))
                r.heads << h.toInt();
        }
    }
    return r;
}

// The library's session on a database file, as the host opens it.
struct Session {
    std::unique_ptr<TGlobal_Library> library;
    db::Connection* connection = nullptr;

    explicit Session(const QString& file)
    {
        db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
        plantdb::embeddedDriver();
        TConfiguracaoLibrary config = TConfiguracaoLibrary::Carrega();
        config.Driver = QStringLiteral("SQLite");
        config.Database = file;
        library = std::make_unique<TGlobal_Library>(config);
        Global_Library = library.get();
        connection = &library->DBXConnection;
        connection->setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        connection->open();
    }
    ~Session() { Global_Library = nullptr; }
};

// The report window with its controls set for one line and day.
std::unique_ptr<TF_RMapaRegistroPHV6> window(Session& s, const Args& a)
{
    auto w = std::make_unique<TF_RMapaRegistroPHV6>(nullptr, s.connection);
    w->show();
    w->DBLookupComboBoxLinha->SetKeyValue(db::Variant::fromDouble(a.line));
    w->DBLookupComboBoxLinhaCloseUp(w->DBLookupComboBoxLinha);
    w->cxDateEditDataAbate->setText(a.date);
    w->ckbImprimirAssinatura->setChecked(a.lastPageSignatures);
    return w;
}

// One run as `r10 pdf` makes it; optionally the page model of its pages as text.
int run(const Args& a)
{
    ui::MessageRecorder messages;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuMs();
    Session s(a.db);
    auto w = window(s, a);
    s.connection->resetStatementCount();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QFileInfo(a.out).absoluteFilePath());
    printer.setDocName(QStringLiteral("Report"));
    w->SetImpressora(&printer);
    w->SetGuardarPaginas(!a.dump.isEmpty()); // kept only for the dump: memory as r10 pdf uses it
    // Memory when production starts: the run's data sets are open then, no page is made yet.
    long rssAtProduction = 0;
    auto inicio = w->ppRelatorio.beforePrint;
    w->ppRelatorio.beforePrint = [&] {
        rssAtProduction = currentRssKb();
        inicio();
    };
    w->B_Imprime->click();
    const long long statements = s.connection->statementCount();
    for (const auto& m : messages.messages())
        std::fprintf(stderr, "%s\n", qPrintable(m.text));
    const int pages = w->UltimaContagemPaginas();
    if (pages == 0 || !messages.messages().empty())
        return 1;
    const double wallMs = double(wall.elapsed());
    const double cpu = cpuMs() - cpu0;
    if (!a.dump.isEmpty()) {
        QFile f(a.dump);
        if (!w->UltimoDocumento() || !f.open(QIODevice::WriteOnly))
            return 1;
        f.write(report::dumpDocument(*w->UltimoDocumento()).toUtf8());
    }
    std::printf("pages=%d statements=%lld wall_ms=%.0f cpu_ms=%.0f peak_rss_kb=%ld rss_at_production_kb=%ld\n", pages,
                statements, wallMs, cpu, peakRssKb(), rssAtProduction);
    return 0;
}

// A driver session that remembers every statement sent (text and values), so the run's data
// statements can be replayed each once.
struct Sent {
    QString sql;
    std::vector<std::pair<QString, db::Variant>> bindings;
    bool operator<(const Sent& o) const
    {
        if (sql != o.sql)
            return sql < o.sql;
        if (bindings.size() != o.bindings.size())
            return bindings.size() < o.bindings.size();
        for (size_t i = 0; i < bindings.size(); ++i) {
            if (bindings[i].first != o.bindings[i].first)
                return bindings[i].first < o.bindings[i].first;
            const QString x = bindings[i].second.toText(), y = o.bindings[i].second.toText();
            if (x != y)
                return x < y;
        }
        return false;
    }
};

class RecordingStatement final : public db::DriverStatement {
public:
    RecordingStatement(std::unique_ptr<db::DriverStatement> inner, Sent s, std::vector<Sent>& log)
        : m_inner(std::move(inner)), m_sent(std::move(s)), m_log(log)
    {
    }
    void bind(const QString& name, const db::Variant& value) override
    {
        m_sent.bindings.emplace_back(name, value);
        m_inner->bind(name, value);
    }
    long long execute() override
    {
        m_log.push_back(m_sent);
        return m_inner->execute();
    }
    const std::vector<db::ColumnInfo>& columns() const override { return m_inner->columns(); }
    bool fetch(std::vector<db::Variant>& row) override { return m_inner->fetch(row); }

private:
    std::unique_ptr<db::DriverStatement> m_inner;
    Sent m_sent;
    std::vector<Sent>& m_log;
};

class RecordingSession final : public db::DriverSession {
public:
    RecordingSession(std::unique_ptr<db::DriverSession> inner, std::vector<Sent>& log)
        : m_inner(std::move(inner)), m_log(log)
    {
    }
    std::unique_ptr<db::DriverStatement> prepare(const QString& sql) override
    {
        return std::make_unique<RecordingStatement>(m_inner->prepare(sql), Sent{sql, {}}, m_log);
    }
    QString userName() const override { return m_inner->userName(); }

private:
    std::unique_ptr<db::DriverSession> m_inner;
    std::vector<Sent>& m_log;
};

class RecordingDriver final : public db::Driver {
public:
    RecordingDriver(std::shared_ptr<db::Driver> inner, std::vector<Sent>& log) : m_inner(std::move(inner)), m_log(log)
    {
    }
    QString name() const override { return m_inner->name(); }
    std::unique_ptr<db::DriverSession> open(const QString& database, const QString& user, const QString& password,
                                            const db::ConnectionParams& params) override
    {
        return std::make_unique<RecordingSession>(m_inner->open(database, user, password, params), m_log);
    }

private:
    std::shared_ptr<db::Driver> m_inner;
    std::vector<Sent>& m_log;
};

// The bare cost of a run's output: its data statements (the reads, each distinct text and
// values once; the IN-list keys they read written as the run leaves them) and the PDF writer
// drawing the run's pages with nothing else to do.
int bare(const Args& a)
{
    ui::MessageRecorder messages;
    std::vector<Sent> log;
    std::shared_ptr<report::Document> doc;
    {
        Session s(a.db);
        s.connection->setDriver(std::make_shared<RecordingDriver>(plantdb::embeddedDriver(), log));
        s.connection->close();
        s.connection->open();
        auto w = window(s, a);
        log.clear();
        // The pages, buffered, from the window's own report after the window prepared the run.
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("x.pdf")));
        w->SetImpressora(&printer);
        w->B_Imprime->click();
        report::QtTextMeasurer measurer;
        doc = report::Production(w->ppRelatorio, measurer).run();
    }
    // Reads each once, in the order first sent; writes are what leaves the IN-list as the run
    // needs it, so they are sent too (each distinct one once).
    std::vector<Sent> once;
    std::map<Sent, bool> seen;
    for (const Sent& x : log) {
        if (seen.emplace(x, true).second)
            once.push_back(x);
    }
    Session s(a.db);
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    std::vector<db::Variant> row;
    for (const Sent& x : once) {
        std::vector<db::Binding> b;
        for (const auto& [n, v] : x.bindings)
            b.push_back({n, v});
        auto r = s.connection->run(x.sql, b);
        while (r.statement->fetch(row)) { }
    }
    const double sqlMs = double(t.elapsed());

    QTemporaryDir dir;
    t.restart();
    {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setResolution(1200);
        report::applyPageLayout(writer, doc->setup);
        QPainter p(&writer);
        const double k = writer.resolution() / 25.4;
        for (size_t i = 0; i < doc->pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            report::paintPage(p, doc->pages[i], k);
        }
    }
    const double pdfMs = double(t.elapsed());
    std::printf("pages=%d statements_once=%zu sql_ms=%.0f pdf_ms=%.0f bare_ms=%.0f bare_cpu_ms=%.0f\n",
                doc->pageCount(), once.size(), sqlMs, pdfMs, sqlMs + pdfMs, cpuMs() - cpu0);
    return 0;
}

std::map<QString, double> figures(const QString& line)
{
    std::map<QString, double> f;
    for (const QString& kv : line.trimmed().split(u' ', Qt::SkipEmptyParts)) {
        const auto p = kv.split(u'=');
        if (p.size() == 2)
            f[p[0]] = p[1].toDouble();
    }
    return f;
}

QString child(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int sizes(const Args& a)
{
    const QString dir = a.dir.isEmpty() ? QDir::temp().filePath(QStringLiteral("r10-bench-days")) : a.dir;
    QDir().mkpath(dir);
    std::printf("%6s %6s %8s %8s %6s %8s %8s %8s %6s %8s %8s %6s\n", "heads", "pages", "wall_ms", "cpu_ms", "stmts",
                "rss_MiB", "prod_MiB", "bare_ms", "ratio", "bare_cpu", "cpu_rat", "");
    double wall7800 = 0, wall20000 = 0, cpu7800 = 0, cpu20000 = 0, prod7800 = 0, prod20000 = 0, pages7800 = 0,
           pages20000 = 0;
    for (int heads : a.heads) {
        const QString file = QDir(dir).filePath(QStringLiteral("day-%1.db").arg(heads));
        if (!QFileInfo::exists(file)) {
            plantdb::DemoOptions o;
            o.heads = heads;
            o.seed = 1;
            o.date = QDate(2025, 3, 15);
            o.rolePassword = TConfiguracaoLibrary::Carrega().SenhaRole;
            plantdb::buildDemoPlant(file, o);
        }
        QTemporaryDir out;
        const QStringList common = {QStringLiteral("--db"),   file,  QStringLiteral("--line"), QString::number(a.line),
                                    QStringLiteral("--date"), a.date};
        auto r = figures(child(QStringList{QStringLiteral("run")} + common +
                               QStringList{QStringLiteral("-o"), out.filePath(QStringLiteral("r.pdf"))}));
        auto b = figures(child(QStringList{QStringLiteral("bare")} + common));
        const double ratio = b["bare_ms"] > 0 ? r["wall_ms"] / b["bare_ms"] : 0;
        const double cpuRatio = b["bare_cpu_ms"] > 0 ? r["cpu_ms"] / b["bare_cpu_ms"] : 0;
        // Memory production added beyond the data sets open when it started.
        const double prod = (r["peak_rss_kb"] - r["rss_at_production_kb"]) / 1024.0;
        std::printf("%6d %6.0f %8.0f %8.0f %6.0f %8.1f %8.1f %8.0f %6.2f %8.0f %8.2f\n", heads, r["pages"],
                    r["wall_ms"], r["cpu_ms"], r["statements"], r["peak_rss_kb"] / 1024.0, prod, b["bare_ms"], ratio,
                    b["bare_cpu_ms"], cpuRatio);
        std::fflush(stdout);
        if (heads == 7800) {
            wall7800 = r["wall_ms"], cpu7800 = r["cpu_ms"], prod7800 = prod, pages7800 = r["pages"];
        } else if (heads == 20000) {
            wall20000 = r["wall_ms"], cpu20000 = r["cpu_ms"], prod20000 = prod, pages20000 = r["pages"];
        }
    }
    if (wall7800 > 0 && wall20000 > 0) {
        std::printf("20000-head day / 7800-head day: wall %.2fx, cpu %.2fx\n", wall20000 / wall7800,
                    cpu20000 / cpu7800);
        if (pages20000 > pages7800)
            std::printf("production memory growth: %.1f KiB per page\n",
                        (prod20000 - prod7800) * 1024.0 / (pages20000 - pages7800));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    report::tuneAllocator(); // as r10 sets it
    QApplication app(argc, argv);
    const QStringList all = app.arguments().mid(1);
    const QString mode = all.value(0);
    const Args a = parse(all.mid(1));
    try {
        if (mode == u"run" && !a.db.isEmpty() && !a.out.isEmpty())
            return run(a);
        if (mode == u"bare" && !a.db.isEmpty())
            return bare(a);
        if (mode == u"sizes")
            return sizes(a);
    } catch (const db::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "uso: bench_ph_register_run run|bare|sizes ... (ver o início do arquivo)\n");
    return 2;
}
