// The plant database's session on one SQLite connection: its state, the authorizer that guards
// the plant tables until the role is enabled, and the server routines (company, national-
// language settings, pH rules) as SQLite functions over prepared statements.
#include "session.h"

#include "schema.h"
#include "settings.h"

#include "platform/db/oracle_dialect/oracle_session.h"
#include "platform/db/password_mask.h"
#include "platform/db/oracle_dialect/routines.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plantdb {

namespace {

// Everything one connection keeps: the visible state plus the statements the routines run,
// prepared once per connection.
struct Destination {
    QString code;
    PhRange range;
};

struct Session {
    sqlite3* db = nullptr;
    SessionState state;
    int internal = 0; // > 0 while a routine runs its own statements
    std::map<const char*, sqlite3_stmt*> statements;
    // The active pH destinations in order of priority, as read when the database was last seen
    // in this state (its data version and this connection's change count): a statement that
    // calls CONCATENA_DESTINO for every row reads them once.
    std::vector<Destination> destinations;
    std::optional<std::pair<unsigned, sqlite3_int64>> destinationsState;
    // CONCATENA_DESTINO's answers per carcass and side, kept with the destinations (the same
    // database state): the items, the chamber totals of both passes and the grand totals ask
    // for the same carcasses. Bounded, so a large day does not keep one per half.
    struct DestinationAnswer {
        bool recorded = false;      // the carcass has a half recorded (otherwise NULL)
        std::uint64_t conforms = 0; // bit i: conforms to destinations[i]
    };
    std::unordered_map<std::uint64_t, DestinationAnswer> destinationAnswers;
    // The text of each set of destinations an answer names (its bits), as UTF-8, kept with the
    // destinations: most carcasses share a handful of sets.
    std::unordered_map<std::uint64_t, QByteArray> destinationTexts;
    // CONCATENA_ANOMALIAS_PONTO_CTRL's answers, kept like the destinations' answers (the
    // database state they were read in): the items and the anomalies statement ask for the
    // same carcass once per half. Bounded as well.
    struct AnomalyKey {
        std::int64_t carcass = 0;
        QByteArray point;
        double opening = 0;
        double employee = 0;
        int side = 0;
        bool operator==(const AnomalyKey&) const = default;
    };
    struct AnomalyKeyHash {
        size_t operator()(const AnomalyKey& k) const
        {
            return qHashMulti(0, k.carcass, k.point, k.opening, k.employee, k.side);
        }
    };
    std::optional<std::pair<unsigned, sqlite3_int64>> anomalyState;
    std::unordered_map<AnomalyKey, QByteArray, AnomalyKeyHash> anomalyAnswers; // empty: NULL
};

std::mutex g_sessionsMutex;
std::map<sqlite3*, Session*> g_sessions;

// A routine's own statements run with the routine's rights (as an Oracle package runs with its
// definer's), so the authorizer lets them through.
struct InternalScope {
    explicit InternalScope(Session& s) : session(s) { ++session.internal; }
    ~InternalScope() { --session.internal; }
    InternalScope(const InternalScope&) = delete;
    InternalScope& operator=(const InternalScope&) = delete;
    Session& session;
};

// A cached statement in use: reset and unbound when done.
class Use {
public:
    Use(Session& s, const char* sql) : m_scope(s)
    {
        auto it = s.statements.find(sql);
        if (it == s.statements.end()) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(s.db));
            it = s.statements.emplace(sql, st).first;
        }
        m_st = it->second;
    }
    ~Use()
    {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    sqlite3_stmt* get() const { return m_st; }
    // Steps once: true with a row, false at the end; throws on error.
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(m_st)));
    }

private:
    InternalScope m_scope;
    sqlite3_stmt* m_st = nullptr;
};

Session* sessionFromContext(sqlite3_context* ctx) { return static_cast<Session*>(sqlite3_user_data(ctx)); }

// Closing: the cached statements must be finalized before SQLite checks that none is left,
// which is after it reports the close to the trace callback.
int onTrace(unsigned type, void* p, void*, void*)
{
    if (type != SQLITE_TRACE_CLOSE)
        return 0;
    auto* s = static_cast<Session*>(p);
    for (auto& [sql, st] : s->statements) {
        // finalize only statements the connection still has (a driver may have finalized all)
        for (sqlite3_stmt* x = sqlite3_next_stmt(s->db, nullptr); x; x = sqlite3_next_stmt(s->db, x)) {
            if (x == st) {
                sqlite3_finalize(st);
                break;
            }
        }
    }
    s->statements.clear();
    return 0;
}

void destroySession(void* p)
{
    auto* s = static_cast<Session*>(p);
    {
        const std::lock_guard<std::mutex> lock(g_sessionsMutex);
        g_sessions.erase(s->db);
    }
    for (auto& [sql, st] : s->statements)
        sqlite3_finalize(st);
    delete s;
}

bool equalsNoCase(const char* a, const char* b) { return a && b && sqlite3_stricmp(a, b) == 0; }

// Access rules of the plant's accounts and the role.
int authorize(void* p, int action, const char* a3, const char*, const char* dbName, const char*)
{
    const Session& s = *static_cast<Session*>(p);
    if (s.internal > 0)
        return SQLITE_OK;
    const bool inTemp = equalsNoCase(dbName, "temp");
    switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        if (!a3 || sqlite3_strnicmp(a3, "sqlite_", 7) == 0)
            return SQLITE_OK;
        if (equalsNoCase(a3, kRoleTable))
            return SQLITE_DENY;
        if (equalsNoCase(a3, "TAVRO__CLAUSULA_IN"))
            return (s.state.roleEnabled || s.state.owner) ? SQLITE_OK : SQLITE_DENY;
        if (inTemp)
            return SQLITE_OK; // the session's own temporary tables
        if (action == SQLITE_READ) {
            if (equalsNoCase(a3, "DUAL"))
                return SQLITE_OK;
            return (s.state.roleEnabled || s.state.owner) ? SQLITE_OK : SQLITE_DENY;
        }
        return s.state.owner ? SQLITE_OK : SQLITE_DENY;
    }
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return (inTemp || s.state.owner) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return s.state.owner ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// ---- values ----

QString textArg(sqlite3_value* v)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    if (text.isEmpty()) { // Oracle: empty text is NULL
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

std::optional<double> optDouble(sqlite3_stmt* st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(st, col);
}

// A date argument as seconds since 1970-01-01: ISO text, or a day count since 1899-12-30.
std::optional<double> secondsOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return (sqlite3_value_double(v) - 25569.0) * 86400.0;
    default:
        break;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const auto* b = sqlite3_value_text(v);
    const int size = sqlite3_value_bytes(v);
    const auto digits = [&](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i) {
            if (b[i] < '0' || b[i] > '9')
                return -1;
            value = value * 10 + (b[i] - '0');
        }
        return value;
    };
    // The dates as stored ("YYYY-MM-DD HH:MM:SS") are read directly; other text as before.
    if (b && size == 19 && b[4] == '-' && b[7] == '-' && b[10] == ' ' && b[13] == ':' && b[16] == ':' &&
        digits(0, 4) >= 0 && digits(5, 2) >= 0 && digits(8, 2) >= 0 && digits(11, 2) >= 0 && digits(14, 2) >= 0 &&
        digits(17, 2) >= 0) {
        y = digits(0, 4);
        mo = digits(5, 2);
        d = digits(8, 2);
        h = digits(11, 2);
        mi = digits(14, 2);
        s = digits(17, 2);
    } else {
        const QByteArray a = textArg(v).trimmed().toLatin1();
        const int n = std::sscanf(a.constData(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
        if (n < 3)
            throw std::runtime_error("ORA-01858: a non-numeric character was found where a numeric was expected");
    }
    // days from civil (proleptic Gregorian)
    y -= mo <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    return double(days) * 86400.0 + h * 3600.0 + mi * 60.0 + s;
}

QString numberText(double v)
{
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 15);
}

// Runs a routine body; exceptions become the statement's error.
template <class F> void guarded(sqlite3_context* ctx, F&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ---- the routines ----

void fnSetNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    Session* s = sessionFromContext(ctx);
    db::oracle_dialect::OracleSession* o = db::oracle_dialect::sessionOf(s->db);
    if (!o)
        o = &db::oracle_dialect::attachSession(s->db, s->state.user);
    o->dateFormat = QStringLiteral("DD/MM/YYYY");
    o->decimalChar = u',';
    o->groupChar = u'.';
    sqlite3_result_null(ctx);
}

void fnSetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Session* s = sessionFromContext(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        s->state.company.reset();
    else
        s->state.company = sqlite3_value_double(argv[0]);
    sqlite3_result_null(ctx);
}

void fnGetEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    const Session* s = sessionFromContext(ctx);
    if (!s->state.company) {
        sqlite3_result_null(ctx);
        return;
    }
    const double c = *s->state.company;
    if (std::floor(c) == c && std::fabs(c) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(c));
    else
        sqlite3_result_double(ctx, c);
}

const char* const kPermissao =
    "SELECT 1 FROM TAVRO__USUARIO_EMPRESA WHERE CODIGO_EMPRESA = ?1 AND USUARIO IN (?2, 'PUBLIC') LIMIT 1";

void fnPermissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        Session* s = sessionFromContext(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        Use q(*s, kPermissao);
        sqlite3_bind_value(q.get(), 1, argv[0]);
        const QByteArray user = s->state.user.toUtf8();
        sqlite3_bind_text(q.get(), 2, user.constData(), int(user.size()), SQLITE_TRANSIENT);
        sqlite3_result_int(ctx, q.step() ? 1 : 0);
    });
}

void fnDiferencaDataHora(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const auto a = secondsOf(argv[0]);
        const auto b = secondsOf(argv[1]);
        if (!a || !b) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_double(ctx, (*b - *a) / 86400.0);
    });
}

void fnHoras(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double days = sqlite3_value_double(argv[0]);
    if (!std::isfinite(days) || std::fabs(days) > kMaxHoursAndMinutesDays) {
        sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
        return;
    }
    sqlite3_result_double(ctx, hoursAndMinutes(days));
}

// Side argument: "A" -> 1, "B" -> 2, "AB" or none -> 0 (both sides).
int sideOf(sqlite3_value* v)
{
    if (!v || sqlite3_value_type(v) == SQLITE_NULL)
        return 0;
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        // The statements pass the letters themselves: read them without a text conversion.
        const auto* p = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        const auto up = [&](int i) { return p[i] >= 'a' && p[i] <= 'z' ? p[i] - ('a' - 'A') : p[i]; };
        if (n == 0)
            return 0;
        if (n == 1 && up(0) == 'A')
            return 1;
        if (n == 1 && up(0) == 'B')
            return 2;
        if (n == 2 && up(0) == 'A' && up(1) == 'B')
            return 0;
    }
    const QString t = textArg(v).trimmed().toUpper();
    if (t == u"A")
        return 1;
    if (t == u"B")
        return 2;
    if (t == u"AB" || t.isEmpty())
        return 0;
    throw std::runtime_error("ORA-20001: banda inválida: " + t.toStdString() + " (use A, B ou AB)");
}

// The latest record of each side of a carcass.
const char* const kHalves = "SELECT I.BANDA, I.VALOR_PH, I.RESULTADO_CLASSIFICACAO, H.MATURACAO"
                            "  FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I"
                            "  JOIN TAVRO_PEC__HISTORICO_ABERTURA_CAMARA H"
                            "    ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA"
                            " WHERE I.ID_REGISTRO_ABATE = ?1"
                            " ORDER BY I.BANDA, H.DATA_ABERTURA_CAMARA DESC, I.ID_HISTORICO_ABERTURA_CAMARA_ITEM DESC";
// The same records in any order: enough when each side has one record (the common case), and
// without the sort the order costs.
const char* const kHalvesAnyOrder = "SELECT I.BANDA, I.VALOR_PH, I.RESULTADO_CLASSIFICACAO, H.MATURACAO"
                                    "  FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I"
                                    "  JOIN TAVRO_PEC__HISTORICO_ABERTURA_CAMARA H"
                                    "    ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA"
                                    " WHERE I.ID_REGISTRO_ABATE = ?1";

const char* const kDestinations = "SELECT SIGLA, MINIMO_PH, LIMITE_PH, MINIMO_PH_MATURADO, LIMITE_PH_MATURADO"
                                  "  FROM TAVRO_PEC__DESTINO_ABATE"
                                  " WHERE ATIVO = 1 AND TIPO_DESTINO = 'P'"
                                  " ORDER BY PRIORIDADE, SIGLA";

// The database's state as this connection sees it (its data version and this connection's
// change count); none when it cannot be read.
std::optional<std::pair<unsigned, sqlite3_int64>> databaseState(sqlite3* db)
{
    unsigned version = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return std::make_pair(version, sqlite3_total_changes64(db));
}

// The session's destinations, read again only when the database may have changed since.
const std::vector<Destination>& destinations(Session& s)
{
    const auto state = databaseState(s.db);
    if (state && s.destinationsState == state)
        return s.destinations;
    s.destinationsState.reset();
    s.destinations.clear();
    s.destinationAnswers.clear();
    s.destinationTexts.clear();
    Use d(s, kDestinations);
    while (d.step()) {
        s.destinations.push_back(
            {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(d.get(), 0))),
             PhRange{optDouble(d.get(), 1), optDouble(d.get(), 2), optDouble(d.get(), 3), optDouble(d.get(), 4)}});
    }
    s.destinationsState = state;
    return s.destinations;
}

// At most this many answers of CONCATENA_ANOMALIAS_PONTO_CTRL are kept (about 2 MiB).
constexpr size_t kAnomalyAnswersKept = 16384;

// At most this many answers of CONCATENA_DESTINO are kept (about 2 MiB).
constexpr size_t kDestinationAnswersKept = 32768;
// and at most this many texts of sets of destinations.
constexpr size_t kDestinationTextsKept = 4096;

// CONCATENA_DESTINO(id_registro_abate [, banda]): the codes of the active destinations of type
// "P" that the carcass conforms to, in order of priority, separated by ", ". With side "A" or
// "B" the rule is applied to that half; with "AB" (or no side) every recorded half must
// conform. NULL when the carcass has no half recorded or conforms to none.
void fnConcatenaDestino(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        Session* s = sessionFromContext(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const int side = sideOf(argc > 1 ? argv[1] : nullptr);
        std::vector<PhHalf> halves;
        const auto halfOf = [](sqlite3_stmt* st) {
            const auto* res = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            return PhHalf{optDouble(st, 1), res && std::strcmp(res, "EX") == 0, sqlite3_column_int(st, 3) == 1};
        };
        const auto readHalves = [&] {
            // In any order first: when each side 1 or 2 has one record, those are the halves
            // (the rule looks at all of them alike, so their order does not matter).
            {
                Use q(*s, kHalvesAnyOrder);
                sqlite3_bind_value(q.get(), 1, argv[0]);
                bool seen[3] = {false, false, false};
                bool oneEach = true;
                while (oneEach && q.step()) {
                    const sqlite3_int64 banda = sqlite3_column_int64(q.get(), 0);
                    oneEach =
                        sqlite3_column_type(q.get(), 0) == SQLITE_INTEGER && (banda == 1 || banda == 2) && !seen[banda];
                    if (!oneEach)
                        break;
                    seen[banda] = true;
                    if (side == 0 || banda == side)
                        halves.push_back(halfOf(q.get()));
                }
                if (oneEach)
                    return;
                halves.clear();
            }
            // A side recorded more than once (reopened chamber): its latest record counts.
            Use q(*s, kHalves);
            sqlite3_bind_value(q.get(), 1, argv[0]);
            int lastSide = 0;
            while (q.step()) {
                const int banda = sqlite3_column_int(q.get(), 0);
                if (banda == lastSide || (side != 0 && banda != side))
                    continue; // an older record of a side already taken, or the other side
                lastSide = banda;
                halves.push_back(halfOf(q.get()));
            }
        };
        // The database's data version is current only inside a read transaction: a statement
        // that reads no table (FROM DUAL) has none, so it reads the halves first (which starts
        // one) and keeps no answer.
        const bool reading = sqlite3_txn_state(s->db, "main") != SQLITE_TXN_NONE;
        if (!reading)
            readHalves();
        const std::vector<Destination>& all = destinations(*s);
        const auto conformsTo = [&](const Destination& d) { return halvesConform(d.range, halves); };
        if (all.size() > 64) {
            // More destinations than an answer's bits: the codes are listed directly.
            if (reading)
                readHalves();
            QStringList codes;
            for (const Destination& d : all)
                if (!halves.empty() && conformsTo(d))
                    codes << d.code;
            resultText(ctx, codes.join(QStringLiteral(", ")));
            return;
        }
        // The memo takes whole-number ids of carcasses.
        std::optional<std::uint64_t> memoKey;
        if (reading && s->destinationsState) {
            const int type = sqlite3_value_type(argv[0]);
            const double id = sqlite3_value_double(argv[0]);
            if (type == SQLITE_INTEGER || (type == SQLITE_FLOAT && id == std::floor(id) && std::fabs(id) < 1e15)) {
                const auto n = static_cast<std::uint64_t>(sqlite3_value_int64(argv[0]));
                memoKey = (n << 2) | static_cast<std::uint64_t>(side);
            }
        }
        Session::DestinationAnswer answer;
        auto found = memoKey ? s->destinationAnswers.find(*memoKey) : s->destinationAnswers.end();
        if (found != s->destinationAnswers.end()) {
            answer = found->second;
        } else {
            if (reading)
                readHalves();
            answer.recorded = !halves.empty();
            for (size_t i = 0; i < all.size() && answer.recorded; ++i)
                if (conformsTo(all[i]))
                    answer.conforms |= std::uint64_t(1) << i;
            if (memoKey) {
                if (s->destinationAnswers.size() >= kDestinationAnswersKept)
                    s->destinationAnswers.clear();
                s->destinationAnswers.emplace(*memoKey, answer);
            }
        }
        if (!answer.recorded) {
            sqlite3_result_null(ctx);
            return;
        }
        // The text of a set of destinations is made once while the destinations are unchanged.
        if (s->destinationTexts.size() >= kDestinationTextsKept)
            s->destinationTexts.clear();
        auto [text, added] = s->destinationTexts.try_emplace(answer.conforms);
        if (added) {
            QStringList codes;
            for (size_t i = 0; i < all.size(); ++i)
                if (answer.conforms & (std::uint64_t(1) << i))
                    codes << all[i].code;
            text->second = codes.join(QStringLiteral(", ")).toUtf8();
        }
        if (text->second.isEmpty()) { // Oracle: empty text is NULL
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_text(ctx, text->second.constData(), int(text->second.size()), SQLITE_TRANSIENT);
    });
}

const char* const kAnomalias = "SELECT CODIGO_MOTIVO FROM TAVRO_PEC__HISTORICO_ANOMALIA"
                               " WHERE ID_REGISTRO_ABATE = ?1"
                               "   AND PONTO_CONTROLE = ?2"
                               "   AND (?3 = 0 OR ID_HISTORICO_ABERTURA_CAMARA = ?3)"
                               "   AND (?4 = 0 OR ID_ENTIDADE_FUNCIONARIO = ?4)"
                               "   AND (?5 = 0 OR BANDA IS NULL OR BANDA = ?5)"
                               " ORDER BY DATA_REGISTRO, ID_HISTORICO_ANOMALIA";
// The same without the order: most carcasses have no record or one.
const char* const kAnomaliasAnyOrder = "SELECT CODIGO_MOTIVO FROM TAVRO_PEC__HISTORICO_ANOMALIA"
                                       " WHERE ID_REGISTRO_ABATE = ?1"
                                       "   AND PONTO_CONTROLE = ?2"
                                       "   AND (?3 = 0 OR ID_HISTORICO_ABERTURA_CAMARA = ?3)"
                                       "   AND (?4 = 0 OR ID_ENTIDADE_FUNCIONARIO = ?4)"
                                       "   AND (?5 = 0 OR BANDA IS NULL OR BANDA = ?5)"
                                       " LIMIT 2";

// CONCATENA_ANOMALIAS_PONTO_CTRL(id_registro_abate, ponto_controle [, id_historico_abertura_camara
// [, id_entidade_funcionario [, banda]]]): the reason codes recorded for the carcass at the
// control point, each once, in the order first recorded, separated by ",". A record without a
// side counts for both; 0 in the third or fourth argument means any opening or employee.
void fnConcatenaAnomalias(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        Session* s = sessionFromContext(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray point = textArg(argv[1]).trimmed().toUpper().toUtf8();
        const double opening = argc > 2 ? sqlite3_value_double(argv[2]) : 0;
        const double employee = argc > 3 ? sqlite3_value_double(argv[3]) : 0;
        const int side = sideOf(argc > 4 ? argv[4] : nullptr);
        // Answers are kept for whole-number carcass ids, inside a read transaction (where the
        // data version is current), while the database is unchanged.
        std::optional<Session::AnomalyKey> key;
        const int type = sqlite3_value_type(argv[0]);
        const double id = sqlite3_value_double(argv[0]);
        if ((type == SQLITE_INTEGER || (type == SQLITE_FLOAT && id == std::floor(id) && std::fabs(id) < 1e15)) &&
            sqlite3_txn_state(s->db, "main") != SQLITE_TXN_NONE) {
            const auto state = databaseState(s->db);
            if (state) {
                if (s->anomalyState != state || s->anomalyAnswers.size() >= kAnomalyAnswersKept) {
                    s->anomalyAnswers.clear();
                    s->anomalyState = state;
                }
                key = Session::AnomalyKey{sqlite3_value_int64(argv[0]), point, opening, employee, side};
                const auto found = s->anomalyAnswers.find(*key);
                if (found != s->anomalyAnswers.end()) {
                    if (found->second.isEmpty())
                        sqlite3_result_null(ctx);
                    else
                        sqlite3_result_text(ctx, found->second.constData(), int(found->second.size()),
                                            SQLITE_TRANSIENT);
                    return;
                }
            }
        }
        const auto answer = [&](const QString& text) {
            const QByteArray utf8 = text.toUtf8();
            if (key)
                s->anomalyAnswers.emplace(std::move(*key), utf8);
            if (utf8.isEmpty()) // Oracle: empty text is NULL
                sqlite3_result_null(ctx);
            else
                sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        const auto bind = [&](Use& q) {
            sqlite3_bind_value(q.get(), 1, argv[0]);
            sqlite3_bind_text(q.get(), 2, point.constData(), int(point.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(q.get(), 3, opening);
            sqlite3_bind_double(q.get(), 4, employee);
            sqlite3_bind_int(q.get(), 5, side);
        };
        // Without the order first: with no record or one, the order does not matter.
        {
            Use q(*s, kAnomaliasAnyOrder);
            bind(q);
            if (!q.step()) {
                answer(QString());
                return;
            }
            const double only = sqlite3_column_double(q.get(), 0);
            if (!q.step()) {
                answer(numberText(only));
                return;
            }
        }
        Use q(*s, kAnomalias);
        bind(q);
        QStringList codes;
        while (q.step()) {
            const QString code = numberText(sqlite3_column_double(q.get(), 0));
            if (!codes.contains(code))
                codes << code;
        }
        answer(codes.join(u','));
    });
}

const char* const kPecuarista =
    "SELECT E.NOME FROM TAVRO_PEC__LOTE_ABATE L"
    "  JOIN TAVRO_PEC__ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
    "  JOIN TAVRO_VEN__ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PECUARISTA"
    " WHERE L.ID_LOTE_ABATE = ?1";

const char* const kPropriedade =
    "SELECT P.NOME FROM TAVRO_PEC__LOTE_ABATE L"
    "  JOIN TAVRO_PEC__ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
    "  JOIN TAVRO_PEC__PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
    " WHERE L.ID_LOTE_ABATE = ?1";

void lotText(sqlite3_context* ctx, sqlite3_value** argv, const char* sql)
{
    guarded(ctx, [&] {
        Session* s = sessionFromContext(ctx);
        Use q(*s, sql);
        sqlite3_bind_value(q.get(), 1, argv[0]);
        if (q.step() && sqlite3_column_type(q.get(), 0) != SQLITE_NULL)
            sqlite3_result_value(ctx, sqlite3_column_value(q.get(), 0));
        else
            sqlite3_result_null(ctx);
    });
}

void fnNomePecuaristaLote(sqlite3_context* ctx, int, sqlite3_value** argv) { lotText(ctx, argv, kPecuarista); }
void fnPropriedadeRuralLote(sqlite3_context* ctx, int, sqlite3_value** argv) { lotText(ctx, argv, kPropriedade); }

const char* const kRole = "SELECT SALT, PASSWORD_HASH FROM PLANTDB_ROLE WHERE ROLE_NAME = ?1";

// SET ROLE role IDENTIFIED BY password; SET ROLE NONE disables the role.
void fnSetRole(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        Session* s = sessionFromContext(ctx);
        const QString role = textArg(argv[0]).trimmed().toUpper();
        if (role == u"NONE") {
            s->state.roleEnabled = false;
            sqlite3_result_null(ctx);
            return;
        }
        // An SQLite file of another program has no role table: say so, not "no such table".
        if (sqlite3_table_column_metadata(s->db, "main", kRoleTable, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr) == SQLITE_ERROR) {
            const char* file = sqlite3_db_filename(s->db, "main");
            throw std::runtime_error(notAPlantDatabaseMessage(QString::fromUtf8(file ? file : "")).toStdString());
        }
        Use q(*s, kRole);
        const QByteArray name = role.toUtf8();
        sqlite3_bind_text(q.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (!q.step())
            throw std::runtime_error("ORA-01919: role '" + role.toStdString() + "' does not exist");
        const QByteArray salt(static_cast<const char*>(sqlite3_column_blob(q.get(), 0)),
                              sqlite3_column_bytes(q.get(), 0));
        const QByteArray stored(static_cast<const char*>(sqlite3_column_blob(q.get(), 1)),
                                sqlite3_column_bytes(q.get(), 1));
        const QByteArray given = argc > 1 ? textArg(argv[1]).toUtf8() : QByteArray();
        const QByteArray hash = QCryptographicHash::hash(salt + given, QCryptographicHash::Sha256);
        // compare in constant time
        unsigned char diff = stored.size() == hash.size() ? 0 : 1;
        for (int i = 0; i < hash.size() && i < stored.size(); ++i)
            diff |= static_cast<unsigned char>(hash[i] ^ stored[i]);
        if (given.isEmpty() || diff != 0)
            throw std::runtime_error("ORA-01979: missing or invalid password for role '" + role.toStdString() + "'");
        if (role != QLatin1String(kRoleName))
            throw std::runtime_error("ORA-01924: role '" + role.toStdString() + "' not granted or does not exist");
        s->state.roleEnabled = true;
        sqlite3_result_null(ctx);
    });
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

struct RoutineDef {
    const char* name;
    db::oracle_dialect::RoutineKind kind;
    int minArgs, maxArgs;
    const char* resultType;
    Fn fn;
};

const RoutineDef kRoutines[] = {
    {"TAVRO.SET_NLS_PARAMETERS", db::oracle_dialect::RoutineKind::Procedure, 0, 0, "", fnSetNlsParameters},
    {"TAVRO.PKG_TAVRO.SET_EMPRESA", db::oracle_dialect::RoutineKind::Procedure, 1, 1, "", fnSetEmpresa},
    {"TAVRO.PKG_TAVRO.GET_EMPRESA", db::oracle_dialect::RoutineKind::Function, 0, 0, "NUMBER", fnGetEmpresa},
    {"TAVRO.PERMISSAO_EMPRESA", db::oracle_dialect::RoutineKind::Function, 1, 1, "NUMBER", fnPermissaoEmpresa},
    {"TAVRO.DIFERENCA_DATA_HORA", db::oracle_dialect::RoutineKind::Function, 2, 2, "NUMBER", fnDiferencaDataHora},
    {"TAVRO.HORAS", db::oracle_dialect::RoutineKind::Function, 1, 1, "NUMBER", fnHoras},
    {"TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO", db::oracle_dialect::RoutineKind::Function, 1, 2, "VARCHAR2(4000)",
     fnConcatenaDestino},
    {"TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL", db::oracle_dialect::RoutineKind::Function, 2, 5,
     "VARCHAR2(4000)", fnConcatenaAnomalias},
    {"TAVRO_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE", db::oracle_dialect::RoutineKind::Function, 1, 1, "VARCHAR2(100)",
     fnNomePecuaristaLote},
    {"TAVRO_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE", db::oracle_dialect::RoutineKind::Function, 1, 1,
     "VARCHAR2(100)", fnPropriedadeRuralLote},
};

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

} // namespace

QString insufficientPrivilegesMessage() { return QStringLiteral("ORA-01031: insufficient privileges"); }

QString notAPlantDatabaseMessage(const QString& file)
{
    return QStringLiteral("O arquivo \"%1\" não é um banco de dados da planta (é um banco SQLite de outro programa). "
                          "Confira o arquivo do banco informado.")
        .arg(db::maskPasswords(file));
}

void registerRoutines()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const RoutineDef& r : kRoutines)
            db::oracle_dialect::RoutineRegistry::add(
                {QString::fromLatin1(r.name), r.kind, r.minArgs, r.maxArgs, QString::fromLatin1(r.resultType)});
    });
}

void installSession(sqlite3* db, const QString& user)
{
    auto* s = new Session;
    s->db = db;
    s->state.user = user.trimmed().toUpper();
    s->state.owner = s->state.user == QLatin1String(kOwnerAccount);
    // The session object lives as long as the connection: SQLite destroys it with this function.
    const int rc = sqlite3_create_function_v2(
        db, "PLANTDB__SESSION", 0, SQLITE_UTF8, s,
        [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }, nullptr, nullptr, destroySession);
    if (rc != SQLITE_OK) {
        delete s;
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    {
        const std::lock_guard<std::mutex> lock(g_sessionsMutex);
        g_sessions[db] = s;
    }
    check(db, sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, onTrace, s));

    {
        InternalScope scope(*s);
        // Sorts, DISTINCT and window partitions larger than the page cache go to a temporary
        // file SQLite deletes on close: the master statement sorts every half of the day, and
        // in memory that grew with the day.
        exec(db, "PRAGMA temp_store = FILE");
        createSessionTables(db);
    }
    check(db, sqlite3_set_authorizer(db, authorize, s));

    for (const RoutineDef& r : kRoutines) {
        const QByteArray name = db::oracle_dialect::sqliteFunctionName(QString::fromLatin1(r.name)).toUtf8();
        for (int n = r.minArgs; n <= r.maxArgs; ++n)
            check(db,
                  sqlite3_create_function_v2(db, name.constData(), n, SQLITE_UTF8, s, r.fn, nullptr, nullptr, nullptr));
    }
    check(db, sqlite3_create_function_v2(db, db::oracle_dialect::kSetRoleFunction, 2, SQLITE_UTF8, s, fnSetRole,
                                         nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, db::oracle_dialect::kSetRoleFunction, 1, SQLITE_UTF8, s, fnSetRole,
                                         nullptr, nullptr, nullptr));
}

SessionState* sessionStateOf(sqlite3* db)
{
    const std::lock_guard<std::mutex> lock(g_sessionsMutex);
    auto it = g_sessions.find(db);
    return it == g_sessions.end() ? nullptr : &it->second->state;
}

} // namespace plantdb
