// Fetching a large result into a client data set: 100,000 rows of 17 columns (numbers, texts
// and dates, as the register's detail has) from an embedded SQLite file.
//   build/bench/bench_client_data_set
#include "platform/db/client_data_set.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_driver.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <memory>

namespace {

// Must equal the recursive CTE's upper bound (100000) in the fixture's insert, because bytes/row
// and rows/s both divide by it; changing one without the other skews both counters.
constexpr int kRows = 100'000;

// Holds a temporary SQLite file with one table ITEM and the driver that every connection in the
// benchmark shares. Members initialize in declaration order, so dir exists before path is taken
// from it.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<db::sqlite::SqliteDriver> driver = std::make_shared<db::sqlite::SqliteDriver>();
    QString path = dir.filePath(QStringLiteral("bench.db"));

    Fixture()
    {
        sqlite3* h = nullptr;
        sqlite3_open(path.toUtf8().constData(), &h);
        sqlite3_exec(h,
                     "CREATE TABLE ITEM (ID_CAMARA NUMBER, CODIGO_CAMARA NUMBER, DESCRICAO_CAMARA VARCHAR2(83),"
                     " LOTE NUMBER(5), SEQUENCIAL NUMBER, BANDA VARCHAR2(1), NUMERO_DIA VARCHAR2(20),"
                     " VALOR_PH NUMBER(5,2), STATUS1 VARCHAR2(2), STATUS VARCHAR2(100), SEQUENCIA_ABATE VARCHAR2(42),"
                     " CLASSIFICACAO_RASTREABILIDADE VARCHAR2(1), PROCEDENCIA VARCHAR2(5), ANOMALIAS VARCHAR2(40),"
                     " ID_HISTORICO_ABERTURA_CAMARA NUMBER, DATA_ABATE DATE, TOTAL_CABECAS NUMBER);"
                     "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100000)"
                     " INSERT INTO ITEM SELECT I % 12, I % 12 + 100, 'CAMARA ' || (I % 12), I % 40, I / 2,"
                     " CASE I % 2 WHEN 0 THEN 'A' ELSE 'B' END, printf('%08d', I), 5.5 + (I % 60) / 100.0, 'EX',"
                     " 'UE, CHILE, HILTON, CHINA, RUSSIA', (I / 2) || '-A', 'A', 'UE', '12, 15',"
                     " I % 12, '2026-12-14 00:00:00', 250 FROM N;",
                     nullptr, nullptr, nullptr);
        // Releases the file before the driver opens it through the connection.
        sqlite3_close(h);
    }
};

void BM_FetchIntoClientDataSet(benchmark::State& state)
{
    // Static, so the table is built on the first call only and later runs of the benchmark reuse
    // the file.
    static Fixture fx;
    db::Connection conn;
    conn.setDriver(fx.driver);
    conn.setDatabase(fx.path);
    db::Query q(&conn);
    q.setSql({QStringLiteral("SELECT * FROM ITEM")});
    db::Provider p(&q);
    db::ClientDataSet cds;
    cds.setProvider(&p);
    double bytesPerRow = 0;
    for (auto _ : state) {
        // uordblks is the heap in use. Its growth across open() gives the heap the open data set
        // holds, and only the last iteration's figure reaches the counter.
        const size_t before = mallinfo2().uordblks;
        cds.open();
        bytesPerRow = double(mallinfo2().uordblks - before) / kRows; // heap held by the open data set
        benchmark::DoNotOptimize(cds.recordCount());
        // Closed in every iteration, so each open() fetches all rows again.
        cds.close();
    }
    state.counters["bytes/row"] = bytesPerRow;
    state.SetItemsProcessed(state.iterations() * kRows);
    // kIsRate divides by the elapsed seconds, which turns the total row count into rows per
    // second.
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations() * kRows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetchIntoClientDataSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
