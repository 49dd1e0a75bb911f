// The Oracle driver over ODPI-C: the process-wide context, sessions, statements with their
// binds and array fetches, and the driver registered under its name. The rules that need no
// server live in oracle_mapping.cpp.
#include "oracle_driver.h"

#include "oracle_mapping.h"

#include "platform/db/db_error.h"

#include <dpi.h>

#include <QByteArray>

#include <mutex>
#include <optional>

namespace db::oracle_driver {

namespace {

// Used for both the fetch array size and the prefetch rows when ROWS_PER_FETCH is absent, not a
// number, or zero.
constexpr uint32_t kDefaultRowsPerFetch = 300;

// ODPI-C's context: created once per process, when the first session opens, and kept for the
// life of the process (sessions may outlive any object that could own it). A failed creation
// (no client library) is retried at the next opening.
std::mutex g_contextMutex;
// Written only under g_contextMutex, and null until a creation succeeds.
dpiContext* g_context = nullptr;

// Returns the process context and creates it on first use. The client folder comes from the
// connection parameter when it is non-empty, else from the environment variable, else ODPI-C's own
// search. Once the context exists, later connections' parameters are ignored.
dpiContext* context(const ConnectionParams& params)
{
    std::lock_guard lock(g_contextMutex);
    if (g_context)
        return g_context;
    QByteArray clientDir;
    if (auto it = params.find(QString::fromLatin1(kClientDirParam)); it != params.end() && !it->second.isEmpty())
        clientDir = it->second.toLocal8Bit();
    else
        clientDir = qgetenv(kClientDirVariable);
    // The assigned pointers refer to literals or to clientDir, which lives until
    // dpiContext_createWithParams returns.
    dpiContextCreateParams create{};
    create.defaultEncoding = "UTF-8";
    create.defaultDriverName = "r10 : ODPI-C";
    if (!clientDir.isEmpty())
        create.oracleClientLibDir = clientDir.constData();
    dpiErrorInfo error{};
    if (dpiContext_createWithParams(DPI_MAJOR_VERSION, DPI_MINOR_VERSION, &create, &g_context, &error) < 0) {
        g_context = nullptr;
        throw translateError(error, ErrorPlace::Opening);
    }
    return g_context;
}

// Takes the latest error recorded on the context and throws it as a DatabaseError, with the given
// secrets masked in its message.
[[noreturn]] void fail(dpiContext* ctx, ErrorPlace place, const QStringList& secrets = {})
{
    dpiErrorInfo error{};
    dpiContext_getError(ctx, &error);
    throw translateError(error, place, secrets);
}

// Owns a reference to an ODPI-C variable.
struct VarRef {
    dpiVar* var = nullptr;
    dpiData* data = nullptr;
    VarRef() = default;
    VarRef(const VarRef&) = delete;
    VarRef& operator=(const VarRef&) = delete;
    // A move takes over the reference, so only one VarRef releases it; data is copied along with
    // it. std::vector<VarRef> relies on this move when it grows.
    VarRef(VarRef&& o) noexcept : var(std::exchange(o.var, nullptr)), data(o.data) { }
    ~VarRef()
    {
        if (var)
            dpiVar_release(var);
    }
};

class OracleStatement final : public DriverStatement {
public:
    // Placeholder names are found once from the text. m_values gets one empty slot per name, which
    // bind fills.
    OracleStatement(dpiContext* ctx, dpiConn* conn, dpiStmt* stmt, const QString& text, uint32_t rowsPerFetch)
        : m_ctx(ctx),
          m_conn(conn),
          m_stmt(stmt),
          m_names(bindNames(text)),
          m_values(size_t(m_names.size())),
          m_secrets(statementSecrets(text)),
          m_rowsPerFetch(rowsPerFetch)
    {
    }

    // The bound variables are released before the statement they are bound to.
    ~OracleStatement() override
    {
        m_vars.clear();
        dpiStmt_release(m_stmt);
    }

    // Names match case-insensitively, and a name the statement lacks is ignored. The value is only
    // stored here and is bound at execute.
    void bind(const QString& name, const Variant& value) override
    {
        const int i = findBind(m_names, name);
        if (i >= 0)
            m_values[size_t(i)] = value;
    }

    long long execute() override
    {
        // Earlier variables are dropped and every stored value is bound again. A value set by an
        // earlier bind stays for later executes.
        m_vars.clear();
        for (int i = 0; i < m_names.size(); ++i) {
            if (!m_values[size_t(i)])
                continue; // left to the server: ORA-01008 when the statement needs it
            // A single value becomes a one-row variable.
            bindColumn(m_names[i], {&*m_values[size_t(i)]});
        }
        // Set before each execute, so the rows per fetch also apply to the query's first round
        // trip.
        if (dpiStmt_setFetchArraySize(m_stmt, m_rowsPerFetch) < 0 ||
            dpiStmt_setPrefetchRows(m_stmt, m_rowsPerFetch) < 0)
            fail(m_ctx, ErrorPlace::Running, m_secrets);
        uint32_t numColumns = 0;
        if (dpiStmt_execute(m_stmt, DPI_MODE_EXEC_COMMIT_ON_SUCCESS, &numColumns) < 0)
            fail(m_ctx, ErrorPlace::Running, m_secrets);
        m_columns.clear();
        m_plans.clear();
        // A query returns 0 and describes its columns for fetch; any other statement returns its
        // affected row count.
        if (numColumns > 0) {
            describe(numColumns);
            return 0;
        }
        return rowCount();
    }

    long long executeMany(const std::vector<QString>& names, const std::vector<std::vector<Variant>>& rows) override
    {
        // With no rows there is no server call, and the result is 0.
        if (rows.empty())
            return 0;
        m_vars.clear();
        // Each given name is bound as one array variable holding value c of every row. Names the
        // statement lacks are skipped, and placeholders that no name covers stay unbound.
        for (size_t c = 0; c < names.size(); ++c) {
            if (findBind(m_names, names[c]) < 0)
                continue;
            std::vector<const Variant*> column;
            column.reserve(rows.size());
            for (const auto& row : rows) {
                // Every row must have a value at each bound position; extra values are ignored.
                if (c >= row.size())
                    throw DatabaseError(QStringLiteral("a row has fewer values than the parameters %1").arg(names[c]),
                                        DatabaseError::Kind::Usage);
                column.push_back(&row[c]);
            }
            // Binds under the statement's own spelling of the name, which is found again
            // case-insensitively.
            bindColumn(m_names[findBind(m_names, names[c])], column);
        }
        if (dpiStmt_executeMany(m_stmt, DPI_MODE_EXEC_COMMIT_ON_SUCCESS, uint32_t(rows.size())) < 0)
            fail(m_ctx, ErrorPlace::Running, m_secrets);
        return rowCount();
    }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }

    bool fetch(std::vector<Variant>& row) override
    {
        // No plans means the last execute was not a query, or nothing has been executed yet, so
        // there are no rows.
        if (m_plans.empty())
            return false;
        int found = 0;
        uint32_t bufferRow = 0;
        // After the last row, found is 0. bufferRow is not used, because values are read by column
        // position below.
        if (dpiStmt_fetch(m_stmt, &found, &bufferRow) < 0)
            fail(m_ctx, ErrorPlace::Running, m_secrets);
        if (!found)
            return false;
        row.resize(m_plans.size());
        for (size_t i = 0; i < m_plans.size(); ++i) {
            dpiNativeTypeNum native = 0;
            dpiData* data = nullptr;
            if (dpiStmt_getQueryValue(m_stmt, uint32_t(i + 1), &native, &data) < 0)
                fail(m_ctx, ErrorPlace::Running, m_secrets);
            // Column positions are 1-based in ODPI-C, and each value is converted with its own
            // column's plan.
            row[i] = fromDpi(m_plans[i], native, *data);
        }
        return true;
    }

private:
    long long rowCount()
    {
        uint64_t count = 0;
        if (dpiStmt_getRowCount(m_stmt, &count) < 0)
            fail(m_ctx, ErrorPlace::Running, m_secrets);
        return static_cast<long long>(count);
    }

    void describe(uint32_t numColumns)
    {
        // Each column is described and then defined with its plan's fetch type, native type and
        // buffer size, so values arrive in the form fromDpi expects. m_columns and m_plans share
        // their indexes.
        for (uint32_t pos = 1; pos <= numColumns; ++pos) {
            dpiQueryInfo info{};
            if (dpiStmt_getQueryInfo(m_stmt, pos, &info) < 0)
                fail(m_ctx, ErrorPlace::Running, m_secrets);
            ColumnPlan plan = planColumn(QString::fromUtf8(info.name, qsizetype(info.nameLength)), info.typeInfo);
            if (dpiStmt_defineValue(m_stmt, pos, plan.fetchType, plan.nativeType, plan.fetchSize, 1, nullptr) < 0)
                fail(m_ctx, ErrorPlace::Running, m_secrets);
            m_columns.push_back(plan.info);
            m_plans.push_back(std::move(plan));
        }
    }

    // Binds one placeholder to a variable holding one value per row.
    void bindColumn(const QString& name, const std::vector<const Variant*>& values)
    {
        const BindPlan plan = planBind(name, values);
        VarRef ref;
        // The variable has one element per value. plan.size is counted in bytes (sizeIsBytes 1),
        // and the variable is not an array bind (isArray 0) and has no object type.
        if (dpiConn_newVar(m_conn, plan.oracleType, plan.nativeType, uint32_t(values.size()), plan.size, 1, 0, nullptr,
                           &ref.var, &ref.data) < 0)
            fail(m_ctx, ErrorPlace::Running, m_secrets);
        for (uint32_t r = 0; r < values.size(); ++r)
            setValue(ref, r, plan, *values[r]);
        const QByteArray utf8 = name.toUtf8();
        // The same variable serves one row for execute or every row for executeMany.
        if (dpiStmt_bindByName(m_stmt, utf8.constData(), uint32_t(utf8.size()), ref.var) < 0)
            fail(m_ctx, ErrorPlace::Running, m_secrets);
        // Kept until the next execute or the statement's destruction, because the statement stays
        // bound to it.
        m_vars.push_back(std::move(ref));
    }

    void setValue(VarRef& ref, uint32_t row, const BindPlan& plan, const Variant& v)
    {
        dpiData& d = ref.data[row];
        const bool emptyText = v.isString() && v.toText().isEmpty();
        // Empty, null and empty text all become NULL, matching Oracle, which treats '' as NULL.
        if (v.isEmptyOrNull() || emptyText) {
            d.isNull = 1;
            return;
        }
        d.isNull = 0;
        const auto setBytes = [&](const QByteArray& b) {
            if (dpiVar_setFromBytes(ref.var, row, b.constData(), uint32_t(b.size())) < 0)
                fail(m_ctx, ErrorPlace::Running, m_secrets);
        };
        switch (plan.nativeType) {
        case DPI_NATIVE_TYPE_INT64:
            // Booleans are stored as 1 or 0 in an integer NUMBER.
            d.value.asInt64 = v.type() == VarType::Boolean ? (v.toBool() ? 1 : 0) : v.toInt64();
            return;
        case DPI_NATIVE_TYPE_TIMESTAMP:
            // Date variants are day counts, converted by timestampFromDayCount.
            d.value.asTimestamp = timestampFromDayCount(v.toDate());
            return;
        default:
            break;
        }
        // Other numbers go as decimal text from numberText, raw types as their bytes, and
        // everything else as UTF-8 text.
        if (plan.oracleType == DPI_ORACLE_TYPE_NUMBER) {
            setBytes(numberText(v));
        } else if (plan.oracleType == DPI_ORACLE_TYPE_RAW || plan.oracleType == DPI_ORACLE_TYPE_LONG_RAW) {
            setBytes(v.toBytes());
        } else {
            setBytes(v.toText().toUtf8());
        }
    }

    dpiContext* m_ctx;
    dpiConn* m_conn;
    dpiStmt* m_stmt;
    // The placeholders in first-use order; m_values is indexed the same way and stays empty for
    // names never bound.
    QStringList m_names;
    std::vector<std::optional<Variant>> m_values;
    // Passwords from IDENTIFIED BY clauses, masked in every error of this statement.
    QStringList m_secrets;
    uint32_t m_rowsPerFetch;
    std::vector<VarRef> m_vars;
    std::vector<ColumnInfo> m_columns;
    std::vector<ColumnPlan> m_plans;
};

class OracleSession final : public DriverSession {
public:
    OracleSession(dpiContext* ctx, dpiConn* conn, QString user, uint32_t rowsPerFetch)
        : m_ctx(ctx), m_conn(conn), m_user(std::move(user)), m_rowsPerFetch(rowsPerFetch)
    {
    }

    ~OracleSession() override
    {
        // a session that lost its link closes without another error
        dpiConn_close(m_conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0);
        dpiConn_release(m_conn);
    }

    // The text is trimmed and, unless it is a PL/SQL block, loses its trailing semicolons before
    // preparing. Blank text fails without a server call.
    std::unique_ptr<DriverStatement> prepare(const QString& sql) override
    {
        const QString text = statementText(sql);
        if (text.isEmpty())
            throw DatabaseError(QStringLiteral("empty statement"), DatabaseError::Kind::Usage);
        const QByteArray utf8 = text.toUtf8();
        dpiStmt* stmt = nullptr;
        if (dpiConn_prepareStmt(m_conn, 0, utf8.constData(), uint32_t(utf8.size()), nullptr, 0, &stmt) < 0)
            fail(m_ctx, ErrorPlace::Running, statementSecrets(text));
        return std::make_unique<OracleStatement>(m_ctx, m_conn, stmt, text, m_rowsPerFetch);
    }

    QString userName() const override { return m_user; }

private:
    dpiContext* m_ctx;
    dpiConn* m_conn;
    QString m_user;
    uint32_t m_rowsPerFetch;
};

} // namespace

std::unique_ptr<DriverSession> OracleDriver::open(const QString& database, const QString& user, const QString& password,
                                                  const ConnectionParams& params)
{
    // A blank identifier fails before the client library is loaded.
    if (database.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("no Oracle connect identifier given (the connection's database)"),
                            DatabaseError::Kind::Connection);
    uint32_t rowsPerFetch = kDefaultRowsPerFetch;
    if (auto it = params.find(QString::fromLatin1(kRowsPerFetchParam)); it != params.end()) {
        bool ok = false;
        // A value that is not a positive whole number leaves the default.
        const uint rows = it->second.toUInt(&ok);
        if (ok && rows > 0)
            rowsPerFetch = rows;
    }
    dpiContext* ctx = context(params);
    dpiCommonCreateParams common{};
    // The common parameters start from the context's defaults; then both encodings are set to
    // UTF-8.
    if (dpiContext_initCommonCreateParams(ctx, &common) < 0)
        fail(ctx, ErrorPlace::Opening);
    common.encoding = "UTF-8";
    common.nencoding = "UTF-8";
    // The byte arrays stay alive through dpiConn_create, which reads them by pointer and length.
    const QByteArray u = user.toUtf8(), p = password.toUtf8(), dsn = database.toUtf8();
    dpiConn* conn = nullptr;
    if (dpiConn_create(ctx, u.constData(), uint32_t(u.size()), p.constData(), uint32_t(p.size()), dsn.constData(),
                       uint32_t(dsn.size()), &common, nullptr, &conn) < 0)
        fail(ctx, ErrorPlace::Opening, {password});
    // USER gives the account in capitals unless it was created with a quoted name
    const QString account =
        user.startsWith(u'"') && user.endsWith(u'"') && user.size() > 1 ? user.mid(1, user.size() - 2) : user.toUpper();
    return std::make_unique<OracleSession>(ctx, conn, account, rowsPerFetch);
}

std::shared_ptr<OracleDriver> registerDriver()
{
    // The function-local static is initialised once, even with concurrent callers, so the driver
    // is added to the registry only on the first call.
    static const std::shared_ptr<OracleDriver> driver = [] {
        auto d = std::make_shared<OracleDriver>();
        DriverRegistry::add(d);
        return d;
    }();
    return driver;
}

} // namespace db::oracle_driver
