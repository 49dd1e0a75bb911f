// The Oracle dialect's costs: translating a long report statement (cold and from the cache),
// running it on a plant day of N half carcasses, and built-ins (TO_CHAR, the ones called on
// every half) against SQLite's own.
// Run: build/bench/bench_oracle_dialect
#include "platform/db/oracle_dialect/oracle_dialect.h"
#include "platform/db/oracle_dialect/translator.h"
#include "reports/ph_register/RMapaRegistroPHV6Sql.h"

#include <sqlite3.h>

#include <QString>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// The lots statement of one chamber opening: two union branches, outer joins, IN-list filters.
QString lotes() { return ph_register::sql::lotes().join(u'\n'); }

// Runs one or more statements. A failure becomes a std::runtime_error carrying SQLite's message,
// or "error" when SQLite gave none. The message is copied into msg before sqlite3_free releases
// it.
void exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

// A plant day with `halves` half carcasses in chamber opening 1.
sqlite3* plantDay(int halves)
{
    // An in-memory database, so each benchmark gets its own plant day, and the day is gone at
    // sqlite3_close.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The tables are created under names that join owner and table with a double underscore. The
    // dialect-side statements below name them as TAVRO_PEC.X, while the plain SQLite statements
    // use the joined names directly.
    db::oracle_dialect::setUpOracleConnection(db, QStringLiteral("tavro"));
    exec(
        db,
        QStringLiteral(
            "CREATE TABLE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA NUMBER(10), ID_CAMARA "
            "NUMBER(10));"
            "CREATE TABLE TAVRO_MAT__CAMARA (ID_CAMARA NUMBER(10), NUMERO_CAMARA NUMBER(4), DESCRICAO VARCHAR2(40));"
            "CREATE TABLE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA NUMBER(10), "
            "ID_REGISTRO_ABATE NUMBER(10),"
            " BANDA NUMBER(1), VALOR_PH NUMBER(5,2), RESULTADO_CLASSIFICACAO VARCHAR2(2), ID_DESTINO_ABATE NUMBER(10));"
            "CREATE TABLE TAVRO_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE NUMBER(10) PRIMARY KEY, ID_LOTE_ABATE "
            "NUMBER(10), ID_DIA NUMBER(10),"
            " SEQUENCIA_ABATE NUMBER(6), RESULTADO_CLASSIFICACAO VARCHAR2(2), PROCEDENCIA_PH NUMBER(10), "
            "PROCEDENCIA_PH_B NUMBER(10));"
            "CREATE TABLE TAVRO_PEC__LOTE_ABATE (ID_LOTE_ABATE NUMBER(10) PRIMARY KEY, SEQUENCIA NUMBER(4), "
            "ID_DESTINO_ABATE NUMBER(10));"
            "CREATE TABLE TAVRO_PEC__DIA (ID_DIA NUMBER(10) PRIMARY KEY, NUMERO_DIA VARCHAR2(20));"
            "CREATE TABLE TAVRO_PEC__DESTINO_ABATE (ID_DESTINO_ABATE NUMBER(10) PRIMARY KEY, SIGLA VARCHAR2(5), "
            "CLASSIFICACAO_RASTREABILIDADE VARCHAR2(1));"
            "CREATE TEMP TABLE TAVRO__CLAUSULA_IN (CHAVE NUMBER(3), NUMERO NUMBER, CARACTER VARCHAR2(100), DATA DATE);"
            "CREATE INDEX ITEM_HIST ON TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA);"
            "INSERT INTO TAVRO_PEC__HISTORICO_ABERTURA_CAMARA VALUES (1, 1);"
            "INSERT INTO TAVRO_MAT__CAMARA VALUES (1, 1, 'Camara 1');"
            "INSERT INTO TAVRO_PEC__DESTINO_ABATE VALUES (1, 'UE', 'A'), (2, 'CN', 'B');"));
    // One transaction around all the inserts, so they are committed once at COMMIT rather than
    // statement by statement.
    exec(db, QStringLiteral("BEGIN"));
    // Twenty lots, each with destination lot % 2 + 1: lot 1 gets destination 2 and lot 2 gets
    // destination 1.
    for (int lot = 1; lot <= 20; ++lot)
        exec(db, QStringLiteral("INSERT INTO TAVRO_PEC__LOTE_ABATE VALUES (%1, %1, %2)").arg(lot).arg(lot % 2 + 1));
    // Each record gets one day and two item rows (BANDA 1 and 2), so the item count is halves
    // rounded down to even. For example, 1000 halves give 500 records, 500 days and 1000 items,
    // and record 20 falls in lot 20 % 20 + 1 = 1.
    for (int r = 1; r <= halves / 2; ++r) {
        exec(db, QStringLiteral("INSERT INTO TAVRO_PEC__REGISTRO_ABATE VALUES (%1, %2, %1, %1, 'EX', NULL, NULL);"
                                "INSERT INTO TAVRO_PEC__DIA VALUES (%1, 'D%1');"
                                "INSERT INTO TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM VALUES (1, %1, 1, 5.8, 'EX', "
                                "1), (1, %1, 2, 5.9, 'EX', 1);")
                     .arg(r)
                     .arg(r % 20 + 1));
    }
    exec(db, QStringLiteral("COMMIT"));
    return db;
}

void BM_TranslateCold(benchmark::State& state)
{
    // A two-half day is enough here, since only translation is timed. Each iteration calls
    // translateStatement afresh with nothing kept between calls.
    sqlite3* db = plantDay(2);
    const QString sql = lotes();
    for (auto _ : state)
        benchmark::DoNotOptimize(db::oracle_dialect::translateStatement(db, sql));
    sqlite3_close(db);
}
BENCHMARK(BM_TranslateCold);

void BM_TranslateCached(benchmark::State& state)
{
    sqlite3* db = plantDay(2);
    const QString sql = lotes();
    // One translator object is kept across every iteration, unlike the free function in
    // BM_TranslateCold, so the loop repeats translation of the same text through the same object.
    db::oracle_dialect::OracleTranslator translator;
    for (auto _ : state)
        benchmark::DoNotOptimize(translator.translate(db, sql));
    sqlite3_close(db);
}
BENCHMARK(BM_TranslateCached);

// Prepares the statement, binds by name, steps through every row and returns how many there were.
// Values go by position in binds: index 0 gets 2, indexes 1 and 2 get 0, and the rest get 1. With
// BM_RunLotes's list this gives SITUACAO 2, both filters off, and opening and chamber 1, the only
// ones plantDay inserts.
int runAll(sqlite3* db, const QString& sql, const char* const* binds, int nbinds)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(db, s.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < nbinds; ++i)
        sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, binds[i]), i < 3 ? (i == 0 ? 2 : 0) : 1);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ++rows;
    // Prepare and finalize happen inside every call, so preparation is part of each timed run.
    sqlite3_finalize(stmt);
    return rows;
}

void BM_RunLotes(benchmark::State& state)
{
    sqlite3* db = plantDay(static_cast<int>(state.range(0)));
    // Translated once outside the loop, so the timed part is execution alone.
    const QString sql = db::oracle_dialect::translateStatement(db, lotes()).sql;
    const char* const binds[] = {":SITUACAO", ":FILTRARPROCEDENCIA", ":FILTRARLOTE", ":ID_HISTORICO_ABERTURA_CAMARA",
                                 ":ID_CAMARA"};
    for (auto _ : state)
        benchmark::DoNotOptimize(runAll(db, sql, binds, 5));
    // Items are halves, so the rate reads as halves per second for the 1000 and 20000 sizes below.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    sqlite3_close(db);
}
BENCHMARK(BM_RunLotes)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ToCharOracle(benchmark::State& state)
{
    // Formats the same column on the same 20000-half day as BM_ToCharSqlite, once through the
    // dialect's TO_CHAR and once through SQLite's printf.
    sqlite3* db = plantDay(static_cast<int>(state.range(0)));
    const QString sql =
        db::oracle_dialect::translateStatement(
            db,
            QStringLiteral(
                "SELECT TO_CHAR(I.VALOR_PH, 'FM999900D00') || ' pH' FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I"))
            .sql;
    for (auto _ : state)
        benchmark::DoNotOptimize(runAll(db, sql, nullptr, 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    sqlite3_close(db);
}
BENCHMARK(BM_ToCharOracle)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ToCharSqlite(benchmark::State& state)
{
    sqlite3* db = plantDay(static_cast<int>(state.range(0)));
    // printf('%06.2f') pads to six characters with two decimals: 5.8 becomes '005.80'.
    const QString sql =
        QStringLiteral("SELECT printf('%06.2f', VALOR_PH) || ' pH' FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM");
    for (auto _ : state)
        benchmark::DoNotOptimize(runAll(db, sql, nullptr, 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    sqlite3_close(db);
}
BENCHMARK(BM_ToCharSqlite)->Arg(20000)->Unit(benchmark::kMillisecond);

// The built-ins the register's statements call on every half: the totals' key (TO_CHAR of
// integers with digit masks joined by ||), the items' sequence and side, and SUBSTR of texts
// (ASCII and accented); beside it, the nearest SQLite expressions.
void BM_PerHalfBuiltinsOracle(benchmark::State& state)
{
    // Every item row matches exactly one record, lot and day, so the join returns one row per
    // half.
    sqlite3* db = plantDay(static_cast<int>(state.range(0)));
    const QString sql =
        db::oracle_dialect::translateStatement(
            db, QStringLiteral(
                    "SELECT TO_CHAR(L.SEQUENCIA, '00') || '-' || TO_CHAR(R.SEQUENCIA_ABATE, '0000') || '-' "
                    "|| I.BANDA, R.SEQUENCIA_ABATE || '-' || DECODE(I.BANDA, 1, 'A', 'B'), "
                    "SUBSTR(D.NUMERO_DIA || ', UE, CN', 1, 100), SUBSTR('Não conforme: ' || D.NUMERO_DIA, 0, 12) "
                    "FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I, TAVRO_PEC.REGISTRO_ABATE R, "
                    "TAVRO_PEC.LOTE_ABATE L, TAVRO_PEC.DIA D WHERE R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE "
                    "AND L.ID_LOTE_ABATE = R.ID_LOTE_ABATE AND D.ID_DIA = R.ID_DIA"))
            .sql;
    for (auto _ : state)
        benchmark::DoNotOptimize(runAll(db, sql, nullptr, 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    sqlite3_close(db);
}
BENCHMARK(BM_PerHalfBuiltinsOracle)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PerHalfBuiltinsSqlite(benchmark::State& state)
{
    sqlite3* db = plantDay(static_cast<int>(state.range(0)));
    // The SQLite counterpart. printf(' %02d- %04d-%d') with lot 3, sequence 45 and side 1 gives '
    // 03- 0045-1'. CASE stands in for DECODE, and substr starts at 1 where the dialect-side
    // statement passes 0.
    const QString sql = QStringLiteral(
        "SELECT printf(' %02d- %04d-%d', L.SEQUENCIA, R.SEQUENCIA_ABATE, I.BANDA), R.SEQUENCIA_ABATE || '-' || CASE "
        "I.BANDA WHEN 1 THEN 'A' ELSE 'B' END, substr(D.NUMERO_DIA || ', UE, CN', 1, 100), "
        "substr('Não conforme: ' || D.NUMERO_DIA, 1, 12) "
        "FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I, TAVRO_PEC__REGISTRO_ABATE R, TAVRO_PEC__LOTE_ABATE L, "
        "TAVRO_PEC__DIA D WHERE R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE AND L.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
        "AND D.ID_DIA = R.ID_DIA");
    for (auto _ : state)
        benchmark::DoNotOptimize(runAll(db, sql, nullptr, 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    sqlite3_close(db);
}
BENCHMARK(BM_PerHalfBuiltinsSqlite)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
