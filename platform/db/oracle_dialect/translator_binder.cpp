// The translator's binder: names and scopes. Helpers that write identifiers and text for the
// emitted SQL, the catalog of the connection's tables (read once per schema version), the
// sources a FROM item brings into scope, and the resolution of a name to a column of the
// current or an enclosing query, to ROWID, SYSDATE, USER or a routine called without
// parentheses.
#include "platform/db/oracle_dialect/translator_p.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace db::oracle_dialect {

// Classifies a declared type by prefix and substring in this order: DATE or TIMESTAMP is Date,
// anything containing CHAR, CLOB or TEXT is Text, the numeric spellings are Number, and anything
// else keeps SType's default kind. So "varchar2(30)" is Text of width 30, "CLOB" Text of width
// 4000, "NUMBER(10,2)" Number; decl keeps the trimmed declaration in its own case.
SType typeFromDecl(const QString& decl)
{
    const QString d = decl.trimmed().toUpper();
    SType t;
    t.decl = decl.trimmed();
    if (d.startsWith(QLatin1String("DATE")) || d.startsWith(QLatin1String("TIMESTAMP"))) {
        t.kind = SType::Date;
    } else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) ||
               d.contains(QLatin1String("TEXT"))) {
        t.kind = SType::Text;
        // The first run of digits after a parenthesis is the width: "NVARCHAR2(100 CHAR)" gives
        // 100.
        static const QRegularExpression w(QStringLiteral("\\((\\d+)"));
        const auto m = w.match(d);
        t.width = m.hasMatch() ? m.captured(1).toInt() : 4000;
    } else if (d.startsWith(QLatin1String("NUMBER")) || d.contains(QLatin1String("INT")) ||
               d.startsWith(QLatin1String("REAL")) || d.startsWith(QLatin1String("FLOAT")) ||
               d.startsWith(QLatin1String("DOUBLE")) || d.startsWith(QLatin1String("DEC")) ||
               d.startsWith(QLatin1String("NUMERIC"))) {
        t.kind = SType::Number;
    }
    return t;
}

// Embedded quotes are doubled: a"b becomes "a""b", and O'Neil in quoteText() becomes 'O''Neil'.
QString quoteIdent(const QString& name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QString quoteText(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString identText(const Ident& id) { return id.quoted ? quoteIdent(id.name) : id.name; }

// Keeps the quoting the statement used, for error messages; qualifiedName() joins the bare names
// instead, for registry lookups.
QString dotted(const std::vector<Ident>& names)
{
    QStringList parts;
    for (const Ident& n : names)
        parts << identText(n);
    return parts.join(u'.');
}

QString qualifiedName(const std::vector<Ident>& names)
{
    QStringList parts;
    for (const Ident& n : names)
        parts << n.name;
    return parts.join(u'.');
}

const std::vector<CatalogColumn>* Translator::tableColumns(const QString& sqlName)
{
    ConnectionState& st = connectionState(m_db);
    const QString key = sqlName.toUpper();
    auto it = st.tables.find(key);
    if (it == st.tables.end()) {
        std::vector<CatalogColumn> cols;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray q = QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(sqlName)).toUtf8();
        int rc = sqlite3_prepare_v2(m_db, q.constData(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                CatalogColumn c;
                // Column 1 of table_info is the name and column 2 the declared type, which is NULL
                // for a column declared without one and becomes an empty string here.
                c.sqlName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
                // Statements match the upper-cased name; sqlName keeps the declared spelling for
                // the emitted SQL.
                c.name = c.sqlName.toUpper();
                const auto* decl = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
                c.declType = decl ? QString::fromUtf8(decl) : QString();
                cols.push_back(c);
            }
        }
        // Finalizes also when check() throws; a statement that failed to prepare is null, which
        // sqlite3_finalize accepts.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
        // Only an answer is kept: a schema that could not be read (the file locked by another
        // program) is the driver's error now, not a missing table for the rest of the session.
        db::sqlite::check(m_db, rc, "table_info");
        // SQLite has no table without columns, so an empty answer means the table does not exist.
        it = st.tables.insert(key, cols.empty() ? std::nullopt : std::optional(cols));
    }
    return it->has_value() ? &**it : nullptr;
}

// Aliases are unique across the whole statement, compared case-insensitively: base "T" gives T,
// then T_2, then T_3; an empty base starts from Q.
QString Translator::uniqueAlias(const QString& base)
{
    QString name = base.isEmpty() ? QStringLiteral("Q") : base;
    QString candidate = name;
    for (int n = 2; m_aliases.contains(candidate.toUpper()); ++n)
        candidate = QStringLiteral("%1_%2").arg(name).arg(n);
    m_aliases.insert(candidate.toUpper());
    return candidate;
}

// Each source takes the next id, which outer-join marks and references record. Only a two-part
// name supplies a schema; a name of three or more parts is looked up by its last part alone.
Source Translator::tableSource(const std::vector<Ident>& table, const Where& at)
{
    Source s;
    s.id = m_nextSource++;
    s.at = at;
    s.table = table;
    // Unquoted DUAL becomes a one-row subquery with the column DUMMY = 'X'; a quoted "DUAL" is
    // looked up in the catalog.
    if (table.size() == 1 && !table[0].quoted && table[0].name == QLatin1String("DUAL")) {
        s.fromSql = QStringLiteral("(SELECT 'X' AS \"DUMMY\")");
        s.columns.push_back(Column{QStringLiteral("DUMMY"), QStringLiteral("DUMMY"), SType::text(1)});
        return s;
    }
    const QString schema = table.size() == 2 ? table[0].name : QString();
    const QString sqlName = sqliteTableName(schema, table.back().name);
    const auto* cols = tableColumns(sqlName);
    if (!cols)
        fail(QStringLiteral("ORA-00942: table or view does not exist: %1").arg(dotted(table)), at);
    s.fromSql = quoteIdent(sqlName);
    for (const CatalogColumn& c : *cols)
        s.columns.push_back(Column{c.name, c.sqlName, typeFromDecl(c.declType)});
    return s;
}

// The name by which a source is qualified: its alias, else its table name.
bool Translator::qualifies(const Source& s, const std::vector<Ident>& q)
{
    // An alias hides the table name: with alias E only E.col qualifies.
    if (s.hasAlias)
        return q.size() == 1 && q[0].name == s.alias.name;
    if (s.table.empty())
        return false;
    // Without an alias, one part matches the table's last part; two parts must match schema and
    // table of a two-part reference.
    if (q.size() == 1)
        return q[0].name == s.table.back().name;
    if (q.size() == 2 && s.table.size() == 2)
        return q[0].name == s.table[0].name && q[1].name == s.table[1].name;
    return false;
}

// Two like-named columns of one source fail as ambiguous only when a statement refers to that
// name.
const Column* Translator::findColumn(const Source& s, const Ident& id, const Where& at)
{
    const Column* found = nullptr;
    for (const Column& c : s.columns) {
        if (c.name == id.name) {
            if (found)
                fail(QStringLiteral("ORA-00918: column ambiguously defined: %1").arg(identText(id)), at);
            found = &c;
        }
    }
    return found;
}

// Scopes are searched from the innermost outward and the first with a match wins, so an inner
// column hides an outer one; currentScope is true only for the innermost. An unqualified name
// matching in two sources of one scope fails as ambiguous.
std::optional<Translator::Resolved> Translator::resolveColumn(const std::vector<Ident>& names, Ctx& ctx,
                                                              const Where& at)
{
    bool current = true;
    for (Scope* sc = ctx.scope; sc; sc = sc->parent, current = false) {
        if (names.size() == 1) {
            Resolved r;
            for (const Source& s : sc->sources) {
                if (const Column* c = findColumn(s, names[0], at)) {
                    if (r.column)
                        fail(QStringLiteral("ORA-00918: column ambiguously defined: %1").arg(identText(names[0])), at);
                    r = Resolved{&s, c, current};
                }
            }
            if (r.column)
                return r;
        } else {
            // The first source the qualifier names decides: if it lacks the column the statement
            // fails, without trying enclosing scopes.
            const std::vector<Ident> qualifier(names.begin(), names.end() - 1);
            for (const Source& s : sc->sources) {
                if (!qualifies(s, qualifier))
                    continue;
                const Column* c = findColumn(s, names.back(), at);
                if (!c)
                    fail(QStringLiteral("ORA-00904: %1: invalid identifier").arg(dotted(names)), at);
                return Resolved{&s, c, current};
            }
        }
    }
    return std::nullopt;
}

Out Translator::columnOut(const Resolved& r, const Expr& e, Ctx& ctx)
{
    // A (+) needs a context with a set of marked sources, must not stand under OR and must name a
    // column of the current query; it marks the source as outer-joined. Unmarked columns of the
    // current query are recorded as referenced instead.
    if (e.outerMark) {
        if (!ctx.markersAllowed || !ctx.marked)
            fail(QStringLiteral("ORA-30563: outer join operator (+) is not allowed here"), e.at);
        if (ctx.underOr)
            fail(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"), e.at);
        if (!r.currentScope)
            fail(QStringLiteral("ORA-30563: outer join operator (+) on a column of an outer query"), e.at);
        ctx.marked->insert(r.source->id);
    } else if (r.currentScope && ctx.referenced) {
        ctx.referenced->insert(r.source->id);
    }
    Out o;
    o.sql = quoteIdent(r.source->emitted) + u'.' + quoteIdent(r.column->sql);
    // Columns of the current query outside any aggregate are collected when the caller asks for
    // them.
    if (ctx.bareColumns && ctx.aggregateDepth == 0 && r.currentScope)
        ctx.bareColumns->push_back(o.sql);
    o.type = r.column->type;
    o.isColumn = true;
    o.columnName = r.column->name;
    return o;
}

Out Translator::nameExpr(const Expr& e, Ctx& ctx)
{
    // A column comes first, then ROWID, SYSDATE, USER, the refused pseudo-columns and an
    // argument-less routine, so a column named like any of these wins.
    if (auto r = resolveColumn(e.names, ctx, e.at))
        return columnOut(*r, e, ctx);
    if (e.outerMark)
        fail(QStringLiteral("ORA-00904: %1: invalid identifier").arg(dotted(e.names)), e.at);
    // ROWID of a table
    if (!e.names.back().quoted && e.names.back().name == QLatin1String("ROWID")) {
        const std::vector<Ident> qualifier(e.names.begin(), e.names.end() - 1);
        for (const Source& s : ctx.scope->sources) {
            // A bare ROWID needs exactly one source in the current query; a qualified one takes
            // the first source there that the qualifier names, and enclosing queries are not
            // searched.
            if (!s.table.empty() && (qualifier.empty() ? ctx.scope->sources.size() == 1 : qualifies(s, qualifier))) {
                Out o;
                o.sql = quoteIdent(s.emitted) + QStringLiteral(".rowid");
                o.type = SType::number();
                o.isColumn = true;
                o.columnName = QStringLiteral("ROWID");
                return o;
            }
        }
    }
    if (e.names.size() == 1 && !e.names[0].quoted) {
        const QString& n = e.names[0].name;
        if (n == QLatin1String("SYSDATE")) {
            Out o;
            o.sql = QStringLiteral("ORA_SYSDATE()");
            o.type = SType::date();
            return o;
        }
        if (n == QLatin1String("USER")) {
            Out o;
            o.sql = QStringLiteral("ORA_USER()");
            o.type = SType::text(30);
            return o;
        }
        if (n == QLatin1String("ROWNUM") || n == QLatin1String("LEVEL") || n == QLatin1String("SYSTIMESTAMP"))
            unsupported(n, e.at);
    }
    // A routine called without parentheses
    if (auto r = RoutineRegistry::find(qualifiedName(e.names));
        r && r->kind == RoutineKind::Function && r->minArgs == 0)
        return routineCall(*r, {}, e);
    fail(QStringLiteral("ORA-00904: %1: invalid identifier").arg(dotted(e.names)), e.at);
}

// The argument count must lie within [minArgs, maxArgs]. The result takes kind and width from
// resultType, the default type when that is empty, but drops the declared text.
Out Translator::routineCall(const Routine& r, std::vector<Out> args, const Expr& e)
{
    if (r.kind != RoutineKind::Function)
        fail(QStringLiteral("ORA-00904: %1: invalid identifier (a procedure cannot be used in an expression)")
                 .arg(r.name),
             e.at);
    if (static_cast<int>(args.size()) < r.minArgs || static_cast<int>(args.size()) > r.maxArgs)
        fail(QStringLiteral("ORA-06553: PLS-306: wrong number or types of arguments in call to %1").arg(r.name), e.at);
    QStringList a;
    for (const Out& o : args)
        a << o.sql;
    Out o;
    o.sql = quoteIdent(sqliteFunctionName(r.name)) + u'(' + a.join(QStringLiteral(", ")) + u')';
    o.type = r.resultType.isEmpty() ? SType{} : typeFromDecl(r.resultType);
    o.type.decl.clear();
    return o;
}

} // namespace db::oracle_dialect
