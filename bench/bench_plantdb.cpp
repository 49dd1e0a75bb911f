// The embedded plant database: building demo plants, and the report's master and composed
// detail statements on a small and a large plant day (rows fetched, statements sent).

#include "platform/db/date_time.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/plantdb/settings.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Used both when building the demo plants and as the DATA_ABATE bound to the master, so both refer
// to the same day.
const QDate kDay(2026, 12, 14);

QTemporaryDir& dir()
{
    // A function-local static, made on first use. Every plant file of the run lives in it, and it
    // is removed at program exit.
    static QTemporaryDir d;
    return d;
}

// A demo plant of `heads` heads, built once per size.
QString plant(int heads)
{
    // Caches built plants by head count: a second call for the same size returns the stored path
    // without building again.
    static std::map<int, QString> built;
    auto it = built.find(heads);
    if (it != built.end())
        return it->second;
    const QString path = dir().filePath(QStringLiteral("plant-%1.db").arg(heads));
    plantdb::DemoOptions o;
    o.heads = heads;
    o.date = kDay;
    plantdb::buildDemoPlant(path, o, true);
    return built[heads] = path;
}

QString statement(const char* name)
{
    // PLANTDB_STATEMENTS_DIR is joined to the literal at compile time, so a name such as
    // "q_relatorio" reads DIR/q_relatorio.sql.
    QFile f(QStringLiteral(PLANTDB_STATEMENTS_DIR "/%1.sql").arg(QLatin1String(name)));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void BM_BuildDemoPlant(benchmark::State& state)
{
    // One path serves every iteration and both sizes.
    const QString path = dir().filePath(QStringLiteral("build.db"));
    plantdb::DemoOptions o;
    o.heads = int(state.range(0));
    o.date = kDay;
    for (auto _ : state)
        plantdb::buildDemoPlant(path, o, true);
    state.counters["heads"] = double(o.heads);
}
// Fixed at three builds per size, since each build is slow at 20000 heads.
BENCHMARK(BM_BuildDemoPlant)->Arg(1500)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Master, then the detail composed for its openings, as one run of the report opens them.
void BM_MasterAndDetail(benchmark::State& state)
{
    // The session is opened straight from the driver, with no Connection in between. Role, NLS
    // parameters and company are set once here, outside the timed loop.
    auto session = plantdb::embeddedDriver()->open(plant(int(state.range(0))), QStringLiteral("R10"), {}, {});
    session->prepare(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY %1").arg(plantdb::rolePassword()))->execute();
    session->prepare(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"))->execute();
    session->prepare(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(1); END;"))->execute();
    const QString master = statement("q_relatorio");
    const QString detail = statement("q_relatorio_item");
    long long rows = 0, statements = 0;
    for (auto _ : state) {
        auto m = session->prepare(master);
        m->bind(QStringLiteral("SITUACAO"), db::Variant::fromInt32(2));
        m->bind(QStringLiteral("ID_LINHA_PRODUCAO"), db::Variant::fromDouble(11));
        m->bind(QStringLiteral("DATA_ABATE"), db::Variant::fromDate(db::dayCountFromDate(kDay)));
        for (const char* flag : {"FILTRARCAMARA", "FILTRARPROCEDENCIA", "FILTRARLOTE"})
            m->bind(QLatin1String(flag), db::Variant::fromInt32(0));
        m->execute();
        QStringList openings, chambers;
        std::vector<db::Variant> row;
        int idOpening = -1, idChamber = -1;
        // Columns are found by name, because their order comes from the .sql file.
        for (std::size_t i = 0; i < m->columns().size(); ++i) {
            if (m->columns()[i].name == u"ID_HISTORICO_ABERTURA_CAMARA")
                idOpening = int(i);
            if (m->columns()[i].name == u"ID_CAMARA")
                idChamber = int(i);
        }
        while (m->fetch(row)) {
            openings << row[std::size_t(idOpening)].toText();
            chambers << row[std::size_t(idChamber)].toText();
            ++rows;
        }
        // Replaces the equality to one bound opening and chamber with IN lists of the master's
        // ids, so one detail statement covers every opening. For example, openings 4 and 7 give "
        // IN (4,7)". Matching ignores case, so either spelling in the file is replaced.
        QString sql = detail;
        sql.replace(QRegularExpression(QStringLiteral(" = :Id_Historico_Abertura_Camara"),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral(" IN (") + openings.join(u',') + u')');
        sql.replace(QRegularExpression(QStringLiteral(" = :id_camara"), QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral(" IN (") + chambers.join(u',') + u')');
        auto d = session->prepare(sql);
        // The same values as the master: SITUACAO 2, both filters 0.
        for (const char* p : {"SITUACAO", "FILTRARPROCEDENCIA", "FILTRARLOTE"})
            d->bind(QLatin1String(p), db::Variant::fromInt32(QLatin1String(p) == QLatin1String("SITUACAO") ? 2 : 0));
        d->execute();
        while (d->fetch(row))
            ++rows;
        statements += 2;
    }
    // Rows count both master and detail rows, averaged over the iterations.
    state.counters["rows/run"] = double(rows) / double(state.iterations());
    state.counters["statements/run"] = double(statements) / double(state.iterations());
}
BENCHMARK(BM_MasterAndDetail)->Arg(1500)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
