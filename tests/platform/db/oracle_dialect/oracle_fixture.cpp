// The Oracle fixture: a SQLite file with the dialect's built-ins and session, fake server
// routines, and running Oracle text through the translator with binds.
#include "oracle_fixture.h"

#include "platform/db/db_error.h"
#include "platform/db/oracle_dialect/formats.h"
#include "platform/db/oracle_dialect/oracle_dialect.h"
#include "platform/db/oracle_dialect/oracle_session.h"
#include "platform/db/oracle_dialect/routines.h"
#include "platform/db/oracle_dialect/translator.h"
#include "platform/plantdb/schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace db::oracle_dialect;

namespace oracle_test {

namespace {

// Holds the state the fake routines share through SQLite's user data: the company number that
// SET_EMPRESA stores and GET_EMPRESA returns, 0 until it is set.
struct FakePlant {
    double empresa = 0;
};

// SQL NULL gives a null pointer from sqlite3_value_text, so NULL comes back as a null QString
// rather than as text.
QString text(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p) : QString();
}

// Returns an empty string as NULL, following Oracle's rule that empty text is NULL;
// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is freed on return.
void resultText(sqlite3_context* ctx, const QString& s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

// Every function below is registered with the same pointer, so each call reads and writes the one
// FakePlant of its connection.
FakePlant& plant(sqlite3_context* ctx) { return *static_cast<FakePlant*>(sqlite3_user_data(ctx)); }

// The SQLite names are the registry's dotted names with "." written as "__", e.g.
// TAVRO.PKG_TAVRO.GET_EMPRESA becomes TAVRO__PKG_TAVRO__GET_EMPRESA, and each arity matches its
// registry entry; each call creates a fresh FakePlant for that connection.
void createFunctions(sqlite3* db)
{
    auto* p = new FakePlant;
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Fn fns[] = {
        {"TAVRO__PKG_TAVRO__GET_EMPRESA", 0,
         [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_double(c, plant(c).empresa); }},
        {"TAVRO__PKG_TAVRO__SET_EMPRESA", 1,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             // Runs as a procedure, so the stored value is kept as a double and the result is
             // NULL.
             plant(c).empresa = sqlite3_value_double(v[0]);
             sqlite3_result_null(c);
         }},
        {"TAVRO__SET_NLS_PARAMETERS", 0,
         [](sqlite3_context* c, int, sqlite3_value**) {
             // Changes the Oracle session of the calling connection, so later date formatting and
             // number text in that connection use DD/MM/YYYY, a decimal comma and a dot for
             // groups.
             OracleSession* s = sessionOf(sqlite3_context_db_handle(c));
             s->dateFormat = QStringLiteral("DD/MM/YYYY");
             s->decimalChar = u',';
             s->groupChar = u'.';
             sqlite3_result_null(c);
         }},
        {"TAVRO__PERMISSAO_EMPRESA", 1,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             // Only companies 1 and 2 are permitted; 3 gives 0.
             const int e = sqlite3_value_int(v[0]);
             sqlite3_result_int(c, e == 1 || e == 2 ? 1 : 0);
         }},
        {"TAVRO__DIFERENCA_DATA_HORA", 2,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             // Gives b minus a in days: from '2026-01-01 00:00:00' to '2026-01-01 12:00:00' is
             // 43200 s, which gives 0.5. NULL or text that does not parse gives NULL.
             const auto a = parseIsoText(text(v[0]));
             const auto b = parseIsoText(text(v[1]));
             if (!a || !b) {
                 sqlite3_result_null(c);
                 return;
             }
             sqlite3_result_double(c, static_cast<double>(a->secsTo(*b)) / 86400.0);
         }},
        {"TAVRO__HORAS", 1,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             // NULL is checked first because sqlite3_value_double reads NULL as 0.0, which would
             // turn a missing value into 0 hours; otherwise 0.5 days gives 12.
             if (sqlite3_value_type(v[0]) == SQLITE_NULL)
                 sqlite3_result_null(c);
             else
                 sqlite3_result_double(c, sqlite3_value_double(v[0]) * 24.0);
         }},
        {"TAVRO_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO", 2,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             // Id 999 gives 150 X characters so statements can test cutting; otherwise (5, 'A')
             // gives "D5A", and a NULL second argument gives "D5".
             const int id = sqlite3_value_int(v[0]);
             if (id == 999) // a long text, cut by the statements
                 resultText(c, QString(150, u'X'));
             else
                 resultText(c, QStringLiteral("D%1%2").arg(id).arg(text(v[1])));
         }},
        {"TAVRO_PEC__PKG_HISTORICO_ANOMALIA__CONCATENA_ANOMALIAS_PONTO_CTRL", 5,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             // Id 701 gives a fixed list. Id 702 gives a list with an empty item and a 60-digit
             // item, unless the fifth argument is "A" (a NULL side still gets it). Every other id
             // gives NULL.
             const int id = sqlite3_value_int(v[0]);
             const QString side = text(v[4]);
             if (id == 701)
                 resultText(c, QStringLiteral("12, 15"));
             else if (id == 702 && side != QLatin1String("A"))
                 resultText(c, QStringLiteral("12,,%1").arg(QString(60, u'9')));
             else
                 sqlite3_result_null(c);
         }},
        {"TAVRO_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE", 1,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             // Id 7 gives "Pecuarista 7".
             resultText(c, QStringLiteral("Pecuarista %1").arg(sqlite3_value_int(v[0])));
         }},
        {"TAVRO_PEC__PKG_LOTE_ABATE__PROPRIEDADE_RURAL_LOTE", 1,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             resultText(c, QStringLiteral("Fazenda %1").arg(sqlite3_value_int(v[0])));
         }},
        {"ORA_SET_ROLE", 2,
         [](sqlite3_context* c, int, sqlite3_value** v) {
             // Any second argument other than the expected password, NULL included, raises the
             // ORA-01979 error, and the statement fails; the -1 length means SQLite reads the
             // message up to its terminating zero.
             if (text(v[1]) != QLatin1String("segredo"))
                 sqlite3_result_error(c, "ORA-01979: missing or invalid password for role", -1);
             else
                 sqlite3_result_null(c);
         }},
    };
    // SQLite calls this destructor when the function is dropped or the connection closes; giving
    // it to every registration would delete p once per function.
    void (*destroy)(void*) = [](void* x) { delete static_cast<FakePlant*>(x); };
    for (const Fn& f : fns) {
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8, p, f.fn, nullptr, nullptr, destroy);
        destroy = nullptr; // the first function owns the state
    }
}

} // namespace

// Creates only the SQLite side; the translator learns of the routines through
// registerFakeRoutines.
void installFakeRoutines(sqlite3* db) { createFunctions(db); }

// Gives the translator each routine's dotted name, its argument range and return type; procedures
// carry no type.
void registerFakeRoutines()
{
    const auto fn = [](const char* name, int minArgs, int maxArgs, const char* type) {
        RoutineRegistry::add(
            Routine{QString::fromLatin1(name), RoutineKind::Function, minArgs, maxArgs, QString::fromLatin1(type)});
    };
    const auto proc = [](const char* name, int args) {
        RoutineRegistry::add(Routine{QString::fromLatin1(name), RoutineKind::Procedure, args, args, QString()});
    };
    fn("TAVRO.PKG_TAVRO.GET_EMPRESA", 0, 0, "NUMBER");
    proc("TAVRO.PKG_TAVRO.SET_EMPRESA", 1);
    proc("TAVRO.SET_NLS_PARAMETERS", 0);
    fn("TAVRO.PERMISSAO_EMPRESA", 1, 1, "NUMBER");
    fn("TAVRO.DIFERENCA_DATA_HORA", 2, 2, "NUMBER");
    fn("TAVRO.HORAS", 1, 1, "NUMBER");
    fn("TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO", 2, 2, "VARCHAR2(4000)");
    fn("TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL", 5, 5, "VARCHAR2(4000)");
    fn("TAVRO_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE", 1, 1, "VARCHAR2(4000)");
    fn("TAVRO_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE", 1, 1, "VARCHAR2(4000)");
}

// The routines are registered before any translation can run. The file lives in the temporary
// directory that m_dir owns, and synchronous=OFF skips disk syncs, which a throwaway test file
// does not need.
OracleDb::OracleDb()
{
    registerFakeRoutines();
    const QByteArray path = m_dir.filePath(QStringLiteral("plant.db")).toUtf8();
    if (sqlite3_open(path.constData(), &m_db) != SQLITE_OK)
        throw db::DatabaseError(QStringLiteral("cannot open the test database"));
    sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    setUpOracleConnection(m_db, QStringLiteral("tavro"));
    createFunctions(m_db);
}

// sqlite3_close on a null handle does nothing.
OracleDb::~OracleDb() { sqlite3_close(m_db); }

// Runs SQLite text as written, with no translation; sqlite3_exec runs every statement separated by
// semicolons, and its message is freed before the throw.
void OracleDb::exec(const QString& sqliteSql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sqliteSql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        throw db::DatabaseError(msg);
    }
}

// Creates the tables, then the session tables, then the rows. The rewrites turn TIMESTAMP
// '2026-01-01 10:00:00' into '2026-01-01 10:00:00', DATE '2026-12-14' into '2026-12-14 00:00:00'
// and HEXTORAW('0A1B') into x'0A1B'; only upper-case hex digits match.
void OracleDb::loadPlantFixture()
{
    for (const QString& s : plantdb::plantTableStatements())
        exec(s);
    plantdb::createSessionTables(m_db);
    QFile f(QStringLiteral(ORACLE_SQL_TEST_DIR "/plant_fixture.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DatabaseError(QStringLiteral("cannot read plant_fixture.sql"));
    // The rows are Oracle text a site runs as written; here its literals become SQLite's: a
    // DATE as the ISO text the embedded database stores, a RAW as a blob.
    QString rows = plantdb::sqliteNames(QString::fromUtf8(f.readAll()));
    rows.replace(QRegularExpression(QStringLiteral("\\bTIMESTAMP '([^']*)'")), QStringLiteral("'\\1'"));
    rows.replace(QRegularExpression(QStringLiteral("\\bDATE '(\\d{4}-\\d\\d-\\d\\d)'")),
                 QStringLiteral("'\\1 00:00:00'"));
    rows.replace(QRegularExpression(QStringLiteral("\\bHEXTORAW\\('([0-9A-F]*)'\\)")), QStringLiteral("x'\\1'"));
    exec(rows);
}

namespace {

// A function-local static: one translator, built on first use, serves every OracleDb in the
// process, so what it caches outlives each test's database.
OracleTranslator& translator()
{
    static OracleTranslator t;
    return t;
}

// SQLite parameter names include their prefix character, so raw + 1 drops the ':'. Nameless "?"
// parameters are skipped, and a parameter with no matching bind stays NULL. Names match in any
// letter case, and when two binds share a name the later one is bound last.
void bindAll(sqlite3_stmt* stmt, const std::vector<Bind>& binds)
{
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw + 1);
        for (const Bind& b : binds) {
            if (b.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const QByteArray v = b.value.toUtf8();
            switch (b.kind) {
            case Bind::Int:
                sqlite3_bind_int64(stmt, i, b.value.toLongLong());
                break;
            case Bind::Float:
            case Bind::DayCount:
                sqlite3_bind_double(stmt, i, b.value.toDouble());
                break;
            case Bind::Text:
            case Bind::Date:
                if (v.isEmpty()) // Oracle: a bound empty text is NULL
                    sqlite3_bind_null(stmt, i);
                else
                    sqlite3_bind_text(stmt, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
                break;
            case Bind::Null:
                sqlite3_bind_null(stmt, i);
                break;
            }
        }
    }
}

// Floats print with 15 significant digits, so 0.1 + 0.2 prints as 0.3, and a blob prints only its
// size; the default case is text.
QString valueText(sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return QStringLiteral("NULL");
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(stmt, col), 'g', 15);
    case SQLITE_BLOB:
        return QStringLiteral("<blob %1>").arg(sqlite3_column_bytes(stmt, col));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)));
    }
}

} // namespace

// Translates, prepares, binds, then steps through the rows, finalizing the statement on every
// path. sqlite3_prepare_v2 compiles only the first statement of the translation. A prepare failure
// quotes the translated text so the message shows what SQLite saw.
Result OracleDb::run(const QString& oracleSql, const std::vector<Bind>& binds)
{
    Result r;
    r.translation = translator().translate(m_db, oracleSql);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = r.translation.sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        throw db::DatabaseError(QStringLiteral("SQLite rejected the translation: %1\n%2").arg(msg, r.translation.sql));
    }
    bindAll(stmt, binds);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            values << valueText(stmt, c);
        r.rows << values.join(u'|');
    }
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        throw db::DatabaseError(msg);
    }
    sqlite3_finalize(stmt);
    return r;
}

// Gives "<no row>" when there is no row; the first value is the text before the first '|', so a
// text value that itself holds '|' is cut there.
QString OracleDb::scalar(const QString& oracleSql, const std::vector<Bind>& binds)
{
    const Result r = run(oracleSql, binds);
    if (r.rows.isEmpty())
        return QStringLiteral("<no row>");
    return r.rows.front().section(u'|', 0, 0);
}

} // namespace oracle_test
