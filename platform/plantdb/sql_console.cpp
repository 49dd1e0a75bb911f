// The SQL console of the embedded plant database: statements split as SQL*Plus splits them, run
// on a session set up as the library sets up its own, and their rows printed as a table or CSV.
#include "sql_console.h"

#include "embedded_driver.h"
#include "settings.h"

#include "platform/db/connection.h"
#include "platform/db/date_time.h"
#include "platform/db/role_password.h"
#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace plantdb {

bool isPlSqlBlock(const QString& statement)
{
    static const QRegularExpression blockStart(QStringLiteral("^\\s*(?:/\\*.*?\\*/\\s*)*(BEGIN|DECLARE)\\b"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
    return blockStart.match(statement).hasMatch();
}

QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString current;
    // These flags carry over from one line to the next, so a quote, quoted identifier or block
    // comment may span lines, and a ";" or "/" inside one never ends a statement.
    bool inQuote = false, inIdent = false, inBlockComment = false;
    auto flush = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    for (const QString& line : script.split(u'\n')) {
        // A "/" line is dropped rather than kept, and it flushes whatever has gathered, block or
        // not; trimming also strips a trailing "\r" from CRLF input.
        if (!inQuote && !inIdent && !inBlockComment && line.trimmed() == u"/") {
            flush();
            continue;
        }
        // scan the line for the state at its end and its last significant character
        QChar last;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
            if (inBlockComment) {
                if (c == u'*' && next == u'/') {
                    inBlockComment = false;
                    ++i;
                }
            } else if (inQuote) {
                // For 'it''s' the first quote closes and the second reopens, so the state stays
                // right without any lookahead.
                if (c == u'\'')
                    inQuote = false; // a doubled quote closes and reopens
                last = c;
            } else if (inIdent) {
                if (c == u'"')
                    inIdent = false;
                last = c;
            } else if (c == u'-' && next == u'-') {
                break;
            } else if (c == u'/' && next == u'*') {
                inBlockComment = true;
                ++i;
            } else {
                if (c == u'\'')
                    inQuote = true;
                else if (c == u'"')
                    inIdent = true;
                if (!c.isSpace())
                    last = c;
            }
        }
        current += line + u'\n';
        // The test runs on everything gathered so far, so once a statement starts with BEGIN or
        // DECLARE, the semicolons inside it never split it; it ends only at "/" or at the end of
        // the input.
        const bool isBlock = isPlSqlBlock(current);
        if (!inQuote && !inIdent && !inBlockComment && last == u';' && !isBlock) {
            // This drops the terminator, so "SELECT 1 FROM DUAL;\n" is kept as "SELECT 1 FROM
            // DUAL".
            const int semi = current.lastIndexOf(u';');
            current.truncate(semi);
            flush();
        }
    }
    // This picks up a last statement with no terminator, or a block with no "/"; if only
    // whitespace is left, nothing is added.
    flush();
    return out;
}

namespace {

db::Variant paramValue(const QString& text)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok)
        return db::Variant::fromDouble(d);
    db::FormatSettings fs;
    if (const auto day = db::parseDateTime(text, fs))
        return db::Variant::fromDate(*day);
    return db::Variant::fromString(text);
}

QString csvField(const QString& s)
{
    // A field is quoted only when it holds a comma, a quote, CR or LF, and inner quotes are
    // doubled, so a"b is written as "a""b".
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString cellText(const db::Variant& v, const db::FormatSettings& fs)
{
    if (v.isEmptyOrNull())
        return {};
    // An Oracle NUMBER holds no infinity: a result past its range is Oracle's overflow.
    if ((v.type() == db::VarType::Double || v.type() == db::VarType::Single) && !std::isfinite(v.toDouble()))
        throw db::DatabaseError(QStringLiteral("ORA-01426: numeric overflow"));
    if (v.type() == db::VarType::Bytes)
        return QStringLiteral("<BLOB %1 bytes>").arg(v.toBytes().size());
    return v.toText(fs);
}

// Prints one statement's result.
void printResult(db::DriverStatement& st, long long affected, bool block, bool csv, QTextStream& out)
{
    const auto& cols = st.columns();
    if (block) {
        // what the block's calls return is the embedded database's own means, not a result
        std::vector<db::Variant> row;
        // Rows are fetched and thrown away, so the block's calls run through before the message is
        // printed.
        while (st.fetch(row)) { }
        out << "Bloco PL/SQL executado.\n";
        return;
    }
    if (cols.empty()) {
        out << affected << (affected == 1 ? " linha afetada.\n" : " linhas afetadas.\n");
        return;
    }
    // CSV output swaps in a decimal point and yyyy-mm-dd dates so that other tools can read it,
    // whatever the table form uses.
    db::FormatSettings fs; // dd/mm/yyyy, decimal comma
    if (csv) {
        fs.decimalSeparator = u'.';
        fs.thousandSeparator = u',';
        fs.dateSeparator = u'-';
        fs.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    }
    std::vector<std::vector<QString>> rows;
    // A column counts as numeric until it holds its first non-null, non-numeric value; an all-null
    // column stays numeric and is right-justified.
    std::vector<bool> numeric(cols.size(), true);
    std::vector<db::Variant> row;
    // Every row is held in memory, because the column widths depend on all of them.
    while (st.fetch(row)) {
        std::vector<QString> texts;
        for (std::size_t i = 0; i < row.size(); ++i) {
            texts.push_back(cellText(row[i], fs));
            if (!row[i].isEmptyOrNull() && !row[i].isNumeric())
                numeric[i] = false;
        }
        rows.push_back(std::move(texts));
    }
    if (csv) {
        QStringList header;
        for (const auto& c : cols)
            header << csvField(c.name);
        out << header.join(u',') << "\n";
        for (const auto& r : rows) {
            QStringList fields;
            for (const QString& t : r)
                fields << csvField(t);
            out << fields.join(u',') << "\n";
        }
        return;
    }
    std::vector<int> width(cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // Each width is the longest of the header and all of the column's cells, counted in QChar
        // units.
        width[i] = int(cols[i].name.size());
        for (const auto& r : rows)
            width[i] = std::max(width[i], int(r[i].size()));
    }
    auto line = [&](const std::vector<QString>& cells, bool header) {
        QStringList parts;
        for (std::size_t i = 0; i < cells.size(); ++i)
            parts << (numeric[i] && !header ? cells[i].rightJustified(width[i]) : cells[i].leftJustified(width[i]));
        QString text = parts.join(QStringLiteral(" | "));
        // Trailing padding from the last column is removed, so no line ends in spaces.
        while (text.endsWith(u' '))
            text.chop(1);
        out << text << "\n";
    };
    std::vector<QString> names, rule;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        names.push_back(cols[i].name);
        rule.push_back(QString(width[i], u'-'));
    }
    line(names, true);
    QStringList ruleParts;
    for (const QString& r : rule)
        ruleParts << r;
    // The rule is joined with "-+-", the same width as " | ", so each "+" falls under a column
    // separator.
    out << ruleParts.join(QStringLiteral("-+-")) << "\n";
    for (const auto& r : rows)
        line(r, false);
    out << "(" << rows.size() << (rows.size() == 1 ? " linha)\n" : " linhas)\n");
}

// The named parameters of a statement on the embedded database, from its translation.
QStringList parameterNames(sqlite3* handle, const std::shared_ptr<db::sqlite::SqliteDriver>& driver, const QString& sql)
{
    QStringList names;
    // With a server session there is no handle, so this check is skipped there.
    if (!handle || !driver->translator())
        return names;
    // The statement is translated and prepared a second time only to read its bind names; if that
    // fails, the list stays empty, and sqlite3_finalize on a null statement does nothing.
    const QByteArray text = driver->translator()->translate(handle, sql).sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK && st) {
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            // Only ":"-prefixed names are collected, and the colon is removed so they can be
            // compared with the --parametro names.
            if (name && *name == ':')
                names << QString::fromUtf8(name + 1);
        }
    }
    sqlite3_finalize(st);
    return names;
}

} // namespace

int runSql(const SqlOptions& o, QTextStream& in, QTextStream& out, QTextStream& err, db::DriverSession* serverSession)
{
    const QString& file = o.file;
    std::vector<std::pair<QString, db::Variant>> params;
    for (const auto& [name, value] : o.params)
        params.emplace_back(name, paramValue(value));
    std::shared_ptr<db::sqlite::SqliteDriver> driver = embeddedDriver();
    std::unique_ptr<db::DriverSession> session;
    if (!serverSession)
        try {
            session = driver->open(file, o.user, {}, {{QStringLiteral("CREATE"), QStringLiteral("0")}});
            sqlite3* handle = db::sqlite::sqliteHandle(*session);
            // the role, with its password bound rather than written into a statement text
            sqlite3_stmt* role = nullptr;
            // This prepare also fails if the function is not registered on the connection, and
            // that failure is reported against the file.
            const int prepared = sqlite3_prepare_v2(handle, "SELECT ORA_SET_ROLE(?1, ?2)", -1, &role, nullptr);
            if (prepared != SQLITE_OK)
                throw std::runtime_error(
                    db::sqlite::errorMessage(prepared, file, QString::fromUtf8(sqlite3_errmsg(handle))).toStdString());
            // rolePassword() reads the environment and the settings files again at each call, here
            // and on the next line.
            if (!db::isValidRolePassword(rolePassword()))
                throw std::runtime_error(db::invalidRolePasswordMessage().toStdString());
            const QByteArray roleName(kRoleName), password = rolePassword().toUtf8();
            sqlite3_bind_text(role, 1, roleName.constData(), -1, SQLITE_TRANSIENT);
            // The password is bound rather than written into the SQL, so no statement text that
            // could be echoed contains it.
            sqlite3_bind_text(role, 2, password.constData(), int(password.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(role);
            // The error text is read before the statement is finalized; a role call succeeds only
            // when it returns a row.
            const QString roleError = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(role);
            if (rc != SQLITE_ROW)
                throw std::runtime_error(db::sqlite::errorMessage(rc, file, roleError).toStdString());
            // These steps come after SET ROLE: until the role is enabled, reading the plant tables
            // fails with ORA-01031.
            session->prepare(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"))->execute();
            auto setEmpresa = session->prepare(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"));
            setEmpresa->bind(QStringLiteral("empresa"), db::Variant::fromDouble(o.company));
            setEmpresa->execute();
        } catch (const std::exception& e) {
            err << "r10 sql: " << QString::fromStdString(e.what()) << "\n";
            return 1;
        }

    db::DriverSession& active = serverSession ? *serverSession : *session;
    // The time limit of each statement: the embedded database asks every few thousand steps
    // whether to go on.
    struct Limite {
        QElapsedTimer relogio;
        qint64 ms = 0;
        bool passou = false;
    } limite;
    // For example, 300 seconds gives ms = 300000. At 0 or below, no handler is installed and
    // statements run without a limit.
    limite.ms = qint64(o.timeLimitSeconds) * 1000;
    sqlite3* handle = session ? db::sqlite::sqliteHandle(*session) : nullptr;
    if (handle && limite.ms > 0)
        sqlite3_progress_handler(
            handle, 10000,
            [](void* p) {
                auto* l = static_cast<Limite*>(p);
                // The flag stays set once raised, so every later callback also returns 1 and
                // SQLite interrupts the statement.
                l->passou = l->passou || l->relogio.elapsed() > l->ms;
                return l->passou ? 1 : 0;
            },
            &limite);
    // The guard is declared after limite, so it is destroyed first and removes the handler before
    // the struct it points to is gone.
    const auto semLimite = qScopeGuard([handle] {
        if (handle)
            sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    });
    const QStringList statements = splitStatements(o.statements ? *o.statements : in.readAll());
    for (const QString& sql : statements) {
        try {
            if (o.explain && !serverSession)
                out << "-- SQLite:\n"
                    << db::Connection::maskSecrets(driver->translator()->translate(handle, sql).sql) << "\n";
            // The timer and flag are reset for each statement; printResult runs inside the same
            // window, so fetching rows counts toward the limit.
            limite.passou = false;
            limite.relogio.start();
            // The statement is prepared before the bind check, so a syntax error is reported
            // before a missing parameter is.
            auto st = active.prepare(sql);
            // every :NAME of the statement needs its --parametro, as Oracle needs every bind
            for (const QString& name : parameterNames(handle, driver, sql)) {
                // Names are compared without regard to case, so --parametro empresa=1 satisfies
                // :EMPRESA.
                const bool given = std::any_of(params.begin(), params.end(), [&](const auto& p) {
                    return p.first.compare(name, Qt::CaseInsensitive) == 0;
                });
                if (!given)
                    throw db::DatabaseError(
                        QStringLiteral("ORA-01008: not all variables bound (:%1 has no --parametro %1=VALOR)")
                            .arg(name));
            }
            for (const auto& [name, value] : params)
                st->bind(name, value);
            const long long affected = st->execute();
            printResult(*st, affected, isPlSqlBlock(sql), o.csv, out);
            if (!o.csv && statements.size() > 1)
                out << "\n";
        } catch (const std::exception& e) {
            // Output is flushed first, so results already printed come out before the error when
            // both streams go to the same terminal.
            out.flush();
            QString message = QString::fromStdString(e.what());
            // Once the limit has tripped, any error from that statement is reported as the Oracle
            // cancel.
            if (limite.passou)
                message = QStringLiteral("ORA-01013: user requested cancel of current operation (o comando passou do "
                                         "tempo limite de %1 s; mude-o com --tempo-limite)")
                              .arg(o.timeLimitSeconds);
            // the role password never shows, neither in the message nor in the statement
            err << "ERRO: " << db::Connection::maskSecrets(message) << "\n";
            // The failing statement is echoed only when there were several, so the user can tell
            // which one failed.
            if (statements.size() > 1)
                err << "no comando:\n" << db::Connection::maskSecrets(sql) << "\n";
            // Processing stops at the first error; statements that ran earlier are not undone
            // here.
            return 1;
        }
    }
    return 0;
}

} // namespace plantdb
