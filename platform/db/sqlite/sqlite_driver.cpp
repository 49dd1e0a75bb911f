// The SQLite driver: sessions on a database file, statements prepared through the translator,
// binds and rows in the data-access layer's kinds, column types from the declared types, and
// SQLite's errors as DatabaseError.
#include "sqlite_driver.h"

#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/password_mask.h"
#include "platform/io/output_guard.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace db::sqlite {

// The switch looks at rc & 0xff, the primary result code, so an extended code such as
// SQLITE_IOERR_READ still gets the disk message. The file name is masked before it is quoted; a
// statement's failure takes the default branch, which returns SQLite's text unchanged and never
// quotes the file.
QString errorMessage(int rc, const QString& file, const QString& sqliteText)
{
    const QString f = maskPasswords(file);
    QString text;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = QStringLiteral("O banco de dados \"%1\" está em uso por outro programa. Tente de novo em instantes.");
        break;
    case SQLITE_NOTADB:
        text = QStringLiteral("O arquivo \"%1\" não é um banco de dados. Confira o arquivo do banco informado.");
        break;
    case SQLITE_CORRUPT:
        text = QStringLiteral("O banco de dados \"%1\" está danificado. Use a última cópia de segurança e "
                              "chame o suporte técnico.");
        break;
    case SQLITE_CANTOPEN:
        text = QStringLiteral("Não foi possível abrir o banco de dados \"%1\". Confira se o arquivo existe e se há "
                              "permissão para lê-lo e gravá-lo.");
        break;
    case SQLITE_READONLY:
        text = QStringLiteral("O banco de dados \"%1\" não pode ser gravado. Confira a permissão de gravação do "
                              "arquivo e da sua pasta.");
        break;
    case SQLITE_FULL:
        text = QStringLiteral("O disco do banco de dados \"%1\" está cheio. Libere espaço e tente de novo.");
        break;
    case SQLITE_IOERR:
        text = QStringLiteral("Erro de leitura ou gravação no banco de dados \"%1\". Confira o disco e tente de novo.");
        break;
    default:
        return sqliteText;
    }
    // An empty name is a connection without a file, which sqlite3_db_filename reports as an empty
    // string.
    text = text.arg(f.isEmpty() ? QStringLiteral("(em memória)") : f);
    if (!sqliteText.isEmpty())
        text += QStringLiteral(" (SQLite: %1)").arg(sqliteText);
    return text;
}

// SQLITE_ROW and SQLITE_DONE are successes of sqlite3_step, so check() can wrap step, prepare,
// bind and exec alike. The connection's own message is preferred to the generic text for the code;
// `what` is used only when both are empty.
void check(sqlite3* db, int rc, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (msg.isEmpty())
        msg = QString::fromUtf8(what);
    // The main database's path, so a locked or read-only failure names the file; without a handle
    // there is none.
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    throw DatabaseError(errorMessage(rc, file ? QString::fromUtf8(file) : QString(), msg),
                        DatabaseError::Kind::Statement, rc);
}

// Example "NUMBER(10,2)": base NUMBER, p=10, s=2, so FmtBcd with precision 10 and scale 2;
// "NUMBER(5)" or "NUMBER(5,0)" give Bcd; "VARCHAR2(83)" gives WideString of size 83. Text the
// pattern rejects, or a base no branch knows, yields a default ColumnInfo.
ColumnInfo columnInfoFromDeclType(const QString& declType)
{
    // The base name is matched lazily and may hold spaces, so "LONG RAW" is one name; the optional
    // group takes a precision and an optional, possibly negative, scale.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_ ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?\\))?\\s*$"));
    ColumnInfo c;
    const auto m = re.match(declType);
    if (!m.hasMatch())
        return c;
    const QString base = m.captured(1).toUpper();
    const int p = m.capturedLength(2) ? m.captured(2).toInt() : 0;
    const int s = m.capturedLength(3) ? m.captured(3).toInt() : 0;
    if (base == u"NUMBER" || base == u"NUMERIC" || base == u"DECIMAL") {
        if (!m.capturedLength(2))
            c.type = SourceType::Float; // NUMBER without precision: a floating decimal
        else
            c.type = s > 0 ? SourceType::FmtBcd : SourceType::Bcd;
        c.precision = p;
        c.scale = s;
    } else if (base.contains(u"INT")) {
        c.type = SourceType::Integer;
    } else if (base.contains(u"CHAR") || base == u"TEXT" || base == u"CLOB" || base == u"NCLOB") {
        c.type = SourceType::WideString;
        c.size = p;
    } else if (base == u"DATE" || base.startsWith(u"TIMESTAMP") || base == u"DATETIME") {
        c.type = SourceType::DateTime;
    } else if (base == u"BLOB" || base == u"RAW" || base == u"LONG RAW") {
        c.type = SourceType::Blob;
    } else if (base == u"REAL" || base == u"FLOAT" || base == u"DOUBLE" || base == u"BINARY_DOUBLE") {
        c.type = SourceType::Float;
    }
    return c;
}

namespace {

// A statement is bound, then execute() steps once and keeps the first row pending; fetch() hands
// that row out before stepping further. It finalizes its handle on destruction and only borrows
// the connection.
class SqliteStatement final : public DriverStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, Translation t)
        : m_db(db), m_stmt(stmt), m_translation(std::move(t))
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    // Only named parameters are matched, case-insensitively and without their prefix character;
    // positional "?" parameters have no name and are skipped. A name that matches no parameter is
    // ignored without error. Rewinding first lets a statement that already ran take new values.
    void bind(const QString& name, const Variant& value) override
    {
        rewind();
        const int n = sqlite3_bind_parameter_count(m_stmt);
        for (int i = 1; i <= n; ++i) {
            const char* pn = sqlite3_bind_parameter_name(m_stmt, i);
            if (!pn || !*pn)
                continue;
            if (QString::fromUtf8(pn + 1).compare(name, Qt::CaseInsensitive) == 0)
                check(m_db, bindOne(i, value), "bind");
        }
    }

    long long execute() override
    {
        rewind();
        m_executed = true;
        const int rc = sqlite3_step(m_stmt);
        check(m_db, rc, "step");
        m_pendingRow = rc == SQLITE_ROW;
        m_done = rc == SQLITE_DONE;
        describeColumns();
        // Read-only statements report 0 rather than the count of the last write, which
        // sqlite3_changes64 would still hold.
        return sqlite3_stmt_readonly(m_stmt) ? 0 : sqlite3_changes64(m_db);
    }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }

    // Every row inside one transaction of its own (unless one is already open): one commit,
    // and no row left behind when one fails.
    long long executeMany(const std::vector<QString>& names, const std::vector<std::vector<Variant>>& rows) override
    {
        // Autocommit on means no transaction is open, so this call owns one; inside a caller's
        // transaction the rows join it and the caller commits.
        const bool ownTransaction = sqlite3_get_autocommit(m_db) != 0;
        if (ownTransaction)
            check(m_db, sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr), "begin");
        try {
            const long long affected = DriverStatement::executeMany(names, rows);
            // Leaves the statement ready for the next bind after the last row's step.
            rewind();
            if (ownTransaction)
                check(m_db, sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), "commit");
            return affected;
        } catch (...) {
            // The statement is reset so it is no longer running while the transaction ends.
            sqlite3_reset(m_stmt);
            m_executed = false;
            // After some errors SQLite has already rolled back and autocommit is on again, so
            // ROLLBACK is skipped; its own result is ignored so the first exception is the one
            // rethrown.
            if (ownTransaction && !sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Returns false once the statement is done, and keeps returning false without stepping again;
    // a step error throws DatabaseError, as does a DateTime column whose text is not a date.
    bool fetch(std::vector<Variant>& row) override
    {
        if (!m_pendingRow) {
            if (m_done)
                return false;
            const int rc = sqlite3_step(m_stmt);
            check(m_db, rc, "step");
            if (rc == SQLITE_DONE) {
                m_done = true;
                return false;
            }
        }
        m_pendingRow = false;
        const int n = int(m_columns.size());
        // Sized to the columns described at execute(), so a reused vector is shrunk or grown to
        // fit.
        row.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            row[size_t(i)] = value(i);
        return true;
    }

private:
    // A statement that ran is reset before it is bound or run again (executeMany); the
    // bindings it has are kept.
    void rewind()
    {
        if (m_executed) {
            sqlite3_reset(m_stmt);
            m_executed = false;
        }
    }

    // Returns SQLite's result code for check(). SQLITE_TRANSIENT makes SQLite copy the bytes,
    // which is needed because each QByteArray here is destroyed at the end of its case.
    int bindOne(int i, const Variant& v)
    {
        switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
            return sqlite3_bind_null(m_stmt, i);
        case VarType::Boolean:
            return sqlite3_bind_int(m_stmt, i, v.toBool() ? 1 : 0);
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
            // Currency binds its decimal value, e.g. a stored 12346 binds 1.2346.
            return sqlite3_bind_double(m_stmt, i, v.toDouble());
        case VarType::Date: {
            // Dates are bound as ISO text, the form in which this driver stores them.
            const QByteArray iso = isoTextFromDayCount(v.toDate()).toUtf8();
            return sqlite3_bind_text(m_stmt, i, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
        }
        case VarType::AnsiString:
        case VarType::UString:
        case VarType::OleStr: {
            const QByteArray s = v.toText().toUtf8();
            // With emptyTextIsNull an empty string is bound as NULL, as Oracle treats ''.
            if (s.isEmpty() && m_translation.emptyTextIsNull)
                return sqlite3_bind_null(m_stmt, i);
            return sqlite3_bind_text(m_stmt, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
        case VarType::Bytes: {
            const QByteArray b = v.toBytes();
            return sqlite3_bind_blob(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        case VarType::UInt64:
            // SQLite integers are signed 64-bit, so an unsigned value is bound as a double.
            return sqlite3_bind_double(m_stmt, i, v.toDouble());
        default:
            // The remaining kinds, the signed and narrow integers among them, go through
            // toInt64().
            return sqlite3_bind_int64(m_stmt, i, v.toInt64());
        }
    }

    // Column names and types: the translator's where it gives them, else SQLite's declared
    // type; a column without one (an expression) is typed by the first row's value.
    void describeColumns()
    {
        // Called right after the first step, so for a query with rows the first row's storage
        // classes can type expression columns.
        const int n = sqlite3_column_count(m_stmt);
        m_columns.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            ColumnInfo c;
            const QString hint =
                size_t(i) < m_translation.columnTypes.size() ? m_translation.columnTypes[size_t(i)] : QString();
            const char* decl = sqlite3_column_decltype(m_stmt, i);
            if (!hint.isEmpty())
                c = columnInfoFromDeclType(hint);
            else if (decl)
                c = columnInfoFromDeclType(QString::fromUtf8(decl));
            if (c.type == SourceType::Unknown && m_pendingRow) {
                switch (sqlite3_column_type(m_stmt, i)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    c.type = SourceType::Float;
                    break;
                case SQLITE_BLOB:
                    c.type = SourceType::Blob;
                    break;
                case SQLITE_TEXT:
                    c.type = SourceType::WideString;
                    break;
                default:
                    break;
                }
            }
            // A column with no hint, no declared type and no typed first-row value ends as
            // WideString.
            if (c.type == SourceType::Unknown)
                c.type = SourceType::WideString;
            const QString given =
                size_t(i) < m_translation.columnNames.size() ? m_translation.columnNames[size_t(i)] : QString();
            // The translator's name wins, so a result keeps the server's column name where SQLite
            // would use the expression text.
            c.name = !given.isEmpty() ? given : QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            m_columns[size_t(i)] = c;
        }
    }

    // NULL storage gives a null Variant for every column type; otherwise the column type picks the
    // conversion and the storage class the read. Example: a NUMBER column holding the text "3.5"
    // yields Double 3.5, while "abc" stays a string.
    Variant value(int i) const
    {
        const int t = sqlite3_column_type(m_stmt, i);
        if (t == SQLITE_NULL)
            return Variant::null();
        const ColumnInfo& c = m_columns[size_t(i)];
        auto text = [&] {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                     sqlite3_column_bytes(m_stmt, i));
        };
        switch (c.type) {
        case SourceType::DateTime:
            if (t == SQLITE_TEXT) {
                if (auto d = dayCountFromIsoText(text()))
                    return Variant::fromDate(*d);
                throw DatabaseError(QStringLiteral("column %1: '%2' is not a valid date").arg(c.name, text()));
            }
            // A date stored as a number is taken as the day count itself.
            return Variant::fromDate(sqlite3_column_double(m_stmt, i));
        case SourceType::Bcd:
        case SourceType::FmtBcd:
        case SourceType::Float:
        case SourceType::Integer:
            if (t == SQLITE_INTEGER)
                return Variant::fromInt64(sqlite3_column_int64(m_stmt, i));
            if (t == SQLITE_FLOAT)
                return Variant::fromDouble(sqlite3_column_double(m_stmt, i));
            if (t == SQLITE_TEXT) {
                bool ok = false;
                const double d = text().toDouble(&ok);
                if (ok)
                    return Variant::fromDouble(d);
                return Variant::fromString(text());
            }
            break;
        case SourceType::String:
        case SourceType::WideString:
            // A blob in a text column is not decoded as text; it falls through to the byte read
            // below.
            if (t == SQLITE_BLOB)
                break;
            return Variant::fromString(text());
        case SourceType::Blob:
        case SourceType::Unknown:
            break;
        }
        // Reached for Blob and Unknown columns and for storage the column type does not cover; the
        // storage class alone decides.
        if (t == SQLITE_BLOB) {
            const void* p = sqlite3_column_blob(m_stmt, i);
            return Variant::fromBytes(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, i)));
        }
        if (t == SQLITE_INTEGER)
            return Variant::fromInt64(sqlite3_column_int64(m_stmt, i));
        if (t == SQLITE_FLOAT)
            return Variant::fromDouble(sqlite3_column_double(m_stmt, i));
        return Variant::fromString(text());
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    Translation m_translation;
    std::vector<ColumnInfo> m_columns;
    bool m_pendingRow = false;
    bool m_done = false;
    bool m_executed = false;
};

// Owns the connection: the destructor body closes it before the members, the file guard among
// them, are destroyed, so the files stay protected until the database is closed.
class SqliteSession final : public DriverSession {
public:
    SqliteSession(sqlite3* db, QString user, std::shared_ptr<StatementTranslator> t)
        : m_db(db), m_user(std::move(user)), m_translator(std::move(t))
    {
        // while open, no output of the program may replace the database file or its journal
        const char* file = sqlite3_db_filename(db, "main");
        // A connection whose file name is empty gets no guard.
        if (file && *file) {
            const QString path = QString::fromUtf8(file);
            m_guard = std::make_unique<io::ProtectedInput>(
                QStringList{path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal")},
                QStringLiteral("o próprio banco de dados"));
        }
    }
    ~SqliteSession() override { sqlite3_close_v2(m_db); }

    std::unique_ptr<DriverStatement> prepare(const QString& sql) override
    {
        // Without a translator the text is prepared as given and the Translation carries no column
        // hints.
        Translation t;
        if (m_translator)
            t = m_translator->translate(m_db, sql);
        else
            t.sql = sql;
        const QByteArray utf8 = t.sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        check(m_db, sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail), "prepare");
        // sqlite3_prepare_v2 succeeds with no statement when the text holds only whitespace or
        // comments.
        if (!stmt)
            throw DatabaseError(QStringLiteral("empty statement"));
        // Made owner before the tail check so the prepared handle is finalized if that check
        // throws.
        auto owned = std::make_unique<SqliteStatement>(m_db, stmt, std::move(t));
        // Anything after the first statement other than semicolons and whitespace is refused, e.g.
        // "SELECT 1; SELECT 2".
        if (tail && !QByteArray(tail).trimmed().replace(';', "").isEmpty())
            throw DatabaseError(QStringLiteral("only one statement may be run at a time"));
        return owned;
    }

    // The account name given at open, upper-cased: "tavro" reads "TAVRO".
    QString userName() const override { return m_user.toUpper(); }

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db;
    std::unique_ptr<io::ProtectedInput> m_guard;
    QString m_user;
    std::shared_ptr<StatementTranslator> m_translator;
};

} // namespace

SqliteDriver::SqliteDriver(const QString& name) : m_name(name) { }
SqliteDriver::~SqliteDriver() = default;

// The password argument is ignored. READONLY=1 wins over CREATE; CREATE=0 opens read-write without
// creating; anything else creates a missing file.
std::unique_ptr<DriverSession> SqliteDriver::open(const QString& database, const QString& user, const QString&,
                                                  const ConnectionParams& params)
{
    if (database.isEmpty())
        throw DatabaseError(QStringLiteral("Nenhum arquivo de banco de dados foi informado."),
                            DatabaseError::Kind::Connection);
    auto param = [&](const char* key) {
        auto it = params.find(QString::fromLatin1(key));
        return it == params.end() ? QString() : it->second;
    };
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (param("READONLY") == u"1")
        flags = SQLITE_OPEN_READONLY;
    else if (param("CREATE") == u"0")
        flags = SQLITE_OPEN_READWRITE;
    sqlite3* db = nullptr;
    // sqlite3_open_v2 may hand back a handle even when it fails, so the error text is read from it
    // and it is then closed; closing a null handle does nothing.
    const int rc = sqlite3_open_v2(database.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The name is quoted masked: a settings text without line breaks ends up whole in it.
        const QString msg = errorMessage(rc, database, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        throw DatabaseError(msg, DatabaseError::Kind::Connection, rc);
    }
    auto session = std::make_unique<SqliteSession>(db, user, m_translator);
    // Waits up to 5000 ms for another program's lock before giving SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    // Plain result codes only; errorMessage() masks to the primary code in any case.
    sqlite3_extended_result_codes(db, 0);
    // Foreign keys are off by default in SQLite and the setting is per connection, so each session
    // turns it on before any hook runs.
    check(db, sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), "pragma");
    const SessionInfo info{database, user};
    for (const auto& hook : m_hooks)
        hook(db, info);
    return session;
}

sqlite3* sqliteHandle(DriverSession& session)
{
    // The cast fails for a session of another driver, which gives the null result.
    auto* s = dynamic_cast<SqliteSession*>(&session);
    return s ? s->handle() : nullptr;
}

} // namespace db::sqlite
