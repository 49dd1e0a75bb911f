#include "platform/db/oracle_dialect/translator.h"

#include "platform/db/db_error.h"
#include "platform/db/oracle_dialect/connection_state.h"
#include "platform/db/oracle_dialect/parser.h"
#include "platform/db/oracle_dialect/routines.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringList>

#include <deque>
#include <map>
#include <optional>
#include <set>

namespace db::oracle {

using db::sqlite::Translation;

namespace {

// ---- static types --------------------------------------------------------------------------

struct SType {
    enum Kind { Unknown, Number, Text, Date };
    Kind kind = Unknown;
    int width = 0; // text width in characters, 0 when unknown
    QString decl;  // declared type of a table column, when the value is one

    static SType number() { return SType{Number, 0, {}}; }
    static SType text(int w) { return SType{Text, w, {}}; }
    static SType date() { return SType{Date, 0, {}}; }

    // The declared type SQLite's driver reads back.
    QString declared() const
    {
        if (!decl.isEmpty())
            return decl;
        switch (kind) {
        case Number:
            return QStringLiteral("NUMBER");
        case Text:
            return QStringLiteral("VARCHAR2(%1)").arg(width > 0 ? width : 4000);
        case Date:
            return QStringLiteral("DATE");
        case Unknown:
            break;
        }
        return {};
    }
    // Width when the value is written as text (numbers take 40 places, as on Oracle).
    int textWidth() const
    {
        switch (kind) {
        case Number:
            return 40;
        case Date:
            return 75;
        case Text:
            return width > 0 ? width : 4000;
        case Unknown:
            break;
        }
        return 4000;
    }
};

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

// ---- scopes ---------------------------------------------------------------------------------

struct Column {
    QString name; // Oracle name
    QString sql;  // name in the emitted SQL
    SType type;
};

struct Source {
    int id = 0;
    QString emitted; // alias in the emitted SQL
    Ident alias;
    bool hasAlias = false;
    std::vector<Ident> table; // as written, for unaliased tables
    QString fromSql;          // the FROM item without its alias
    std::vector<Column> columns;
    Where at;
};

struct Scope {
    std::deque<Source> sources;
    Scope* parent = nullptr;
};

struct Out {
    QString sql;
    SType type;
    bool isParam = false;
    bool isStringLiteral = false;
    bool isNumberLiteral = false;
    bool isNull = false;
    bool isColumn = false;
    QString columnName; // Oracle name of a plain column reference
};

struct Ctx {
    Scope* scope = nullptr;
    bool markersAllowed = false;
    bool underOr = false;
    std::set<int>* marked = nullptr;     // sources of the current select under (+)
    std::set<int>* referenced = nullptr; // sources of the current select referenced otherwise
    bool sawSubquery = false;
    std::vector<QString>* bareColumns = nullptr; // columns used outside aggregates
    int aggregateDepth = 0;
    bool sawAggregate = false; // an aggregate without OVER
};

struct QueryOut {
    QString sql;
    std::vector<Column> columns;
};

class Translator {
public:
    Translator(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql), m_parsed(parseStatement(sql)) { }

    Translation run()
    {
        const Statement& st = m_parsed.statement;
        Translation t;
        t.emptyTextIsNull = true;
        switch (st.kind) {
        case Statement::Kind::Query: {
            QueryOut q = query(*st.query, nullptr, true);
            t.sql = q.sql;
            for (const Column& c : q.columns) {
                t.columnNames.push_back(c.name);
                t.columnTypes.push_back(c.type.declared());
            }
            break;
        }
        case Statement::Kind::Insert:
            t.sql = insert(st);
            break;
        case Statement::Kind::Delete:
            t.sql = remove(st);
            break;
        case Statement::Kind::Block:
            t.sql = block(st);
            break;
        case Statement::Kind::SetRole:
            // named, so that no result header shows the call with its password
            t.sql = QStringLiteral("SELECT %1(%2, %3) AS \"SET ROLE\"")
                        .arg(QLatin1String(kSetRoleFunction), quoteText(st.role.name),
                             st.hasPassword ? quoteText(st.password) : QStringLiteral("NULL"));
            break;
        }
        return t;
    }

private:
    [[noreturn]] static void fail(const QString& message, const Where& at)
    {
        throw DatabaseError(QStringLiteral("%1 at %2").arg(message, positionText(at.line, at.column)));
    }
    [[noreturn]] static void unsupported(const QString& construct, const Where& at)
    {
        fail(QStringLiteral("unsupported SQL construct: %1").arg(construct), at);
    }

    // ---- catalog ----

    const std::vector<CatalogColumn>* tableColumns(const QString& sqlName)
    {
        ConnectionState& st = connectionState(m_db);
        const QString key = sqlName.toUpper();
        auto it = st.tables.find(key);
        if (it == st.tables.end()) {
            std::vector<CatalogColumn> cols;
            sqlite3_stmt* stmt = nullptr;
            const QByteArray q = QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(sqlName)).toUtf8();
            if (sqlite3_prepare_v2(m_db, q.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    CatalogColumn c;
                    c.sqlName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
                    c.name = c.sqlName.toUpper();
                    const auto* decl = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
                    c.declType = decl ? QString::fromUtf8(decl) : QString();
                    cols.push_back(c);
                }
            }
            sqlite3_finalize(stmt);
            it = st.tables.insert(key, cols.empty() ? std::nullopt : std::optional(cols));
        }
        return it->has_value() ? &**it : nullptr;
    }

    QString uniqueAlias(const QString& base)
    {
        QString name = base.isEmpty() ? QStringLiteral("Q") : base;
        QString candidate = name;
        for (int n = 2; m_aliases.contains(candidate.toUpper()); ++n)
            candidate = QStringLiteral("%1_%2").arg(name).arg(n);
        m_aliases.insert(candidate.toUpper());
        return candidate;
    }

    Source tableSource(const std::vector<Ident>& table, const Where& at)
    {
        Source s;
        s.id = m_nextSource++;
        s.at = at;
        s.table = table;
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
    static bool qualifies(const Source& s, const std::vector<Ident>& q)
    {
        if (s.hasAlias)
            return q.size() == 1 && q[0].name == s.alias.name;
        if (s.table.empty())
            return false;
        if (q.size() == 1)
            return q[0].name == s.table.back().name;
        if (q.size() == 2 && s.table.size() == 2)
            return q[0].name == s.table[0].name && q[1].name == s.table[1].name;
        return false;
    }

    // ---- queries ----

    QueryOut query(const QueryExpr& q, Scope* parent, bool topLevel)
    {
        QueryOut out;
        if (q.branches.size() == 1) {
            out = select(*q.branches.front(), parent, topLevel, &q.orderBy);
            return out;
        }
        QStringList parts;
        for (size_t i = 0; i < q.branches.size(); ++i) {
            QueryOut b = select(*q.branches[i], parent, topLevel, nullptr);
            if (i == 0) {
                out.columns = b.columns;
            } else {
                if (b.columns.size() != out.columns.size())
                    fail(QStringLiteral("ORA-01789: query block has incorrect number of result columns"),
                         q.branches[i]->at);
                for (size_t c = 0; c < b.columns.size(); ++c) {
                    SType& t = out.columns[c].type;
                    const SType& o = b.columns[c].type;
                    if (t.kind != SType::Unknown && o.kind != SType::Unknown && t.kind != o.kind)
                        fail(
                            QStringLiteral(
                                "ORA-01790: expression must have same datatype as corresponding expression (column %1)")
                                .arg(c + 1),
                            q.branches[i]->at);
                    if (t.kind == SType::Unknown)
                        t.kind = o.kind;
                    if (t.kind == SType::Text && o.kind == SType::Text)
                        t.width = std::max(t.width, o.width);
                    if (t.decl != o.decl)
                        t.decl.clear();
                }
                QString op = q.setOps[i - 1];
                if (op == QLatin1String("MINUS"))
                    op = QStringLiteral("EXCEPT");
                parts << op;
            }
            parts << b.sql;
        }
        out.sql = parts.join(u'\n');
        if (!q.orderBy.empty()) {
            QStringList items;
            for (const OrderItem& o : q.orderBy) {
                const int ordinal = outputOrdinal(*o.expr, out.columns);
                if (ordinal <= 0)
                    fail(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"),
                         o.expr->at);
                items << QString::number(ordinal) + orderSuffix(o);
            }
            out.sql += QStringLiteral("\nORDER BY ") + items.join(QStringLiteral(", "));
        }
        return out;
    }

    static QString orderSuffix(const OrderItem& o)
    {
        const bool nullsFirst = o.nulls == 0 ? o.descending : o.nulls == 1;
        return QStringLiteral("%1 NULLS %2")
            .arg(o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"),
                 nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
    }

    // 1-based position of an ORDER BY item that names an output column or gives its number;
    // 0 when it does neither.
    int outputOrdinal(const Expr& e, const std::vector<Column>& cols)
    {
        if (e.kind == ExprKind::Number) {
            bool ok = false;
            const int n = e.text.toInt(&ok);
            if (!ok || n < 1 || n > static_cast<int>(cols.size()))
                fail(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"), e.at);
            return n;
        }
        if (e.kind == ExprKind::Name && e.names.size() == 1) {
            int found = 0;
            for (size_t i = 0; i < cols.size(); ++i) {
                if (cols[i].name == e.names[0].name) {
                    if (found)
                        fail(QStringLiteral("ORA-00960: ambiguous column naming in select list: %1")
                                 .arg(identText(e.names[0])),
                             e.at);
                    found = static_cast<int>(i) + 1;
                }
            }
            return found;
        }
        return 0;
    }

    QueryOut select(const Select& s, Scope* parent, bool topLevel, const std::vector<OrderItem>* orderBy)
    {
        Scope scope;
        scope.parent = parent;
        // FROM
        for (const FromItem& f : s.from) {
            Source src;
            if (f.subquery) {
                QueryOut sub = query(*f.subquery, nullptr, false);
                src.id = m_nextSource++;
                src.at = f.at;
                src.fromSql = QStringLiteral("(\n") + sub.sql + QStringLiteral("\n)");
                src.columns = sub.columns;
            } else {
                src = tableSource(f.table, f.at);
            }
            src.alias = f.alias;
            src.hasAlias = f.hasAlias;
            src.emitted = uniqueAlias(f.hasAlias ? f.alias.name : (f.table.empty() ? QString() : f.table.back().name));
            for (const Source& other : scope.sources) {
                if (f.hasAlias && other.hasAlias && other.alias.name == f.alias.name)
                    fail(QStringLiteral("ORA-00918: alias %1 used twice in FROM").arg(identText(f.alias)), f.at);
            }
            scope.sources.push_back(std::move(src));
        }

        // GROUP BY first: the select list, HAVING and ORDER BY may use only grouped columns.
        QStringList groupSqls;
        for (const ExprPtr& g : s.groupBy) {
            Ctx ctx;
            ctx.scope = &scope;
            groupSqls << expr(*g, ctx).sql;
        }
        const bool grouped = !groupSqls.isEmpty();
        auto checkGrouped = [&](const QString& sql, const std::vector<QString>& bare, const Where& at) {
            if (!grouped || groupSqls.contains(sql))
                return;
            for (const QString& c : bare) {
                if (!groupSqls.contains(c))
                    fail(QStringLiteral("ORA-00979: not a GROUP BY expression"), at);
            }
        };

        // Select list
        QueryOut out;
        QStringList items;
        bool aggregated = false;
        std::optional<Where> firstBare;
        for (const SelectItem& item : s.items) {
            if (item.star) {
                bool any = false;
                for (const Source& src : scope.sources) {
                    if (!item.starQualifier.empty() && !qualifies(src, item.starQualifier))
                        continue;
                    any = true;
                    for (const Column& c : src.columns) {
                        out.columns.push_back(Column{c.name, QString(), c.type});
                        const QString colSql = quoteIdent(src.emitted) + u'.' + quoteIdent(c.sql);
                        checkGrouped(colSql, {colSql}, item.at);
                        items << colSql;
                    }
                }
                if (!any)
                    fail(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(qualifiedName(item.starQualifier)),
                         item.at);
                continue;
            }
            Ctx ctx;
            ctx.scope = &scope;
            std::vector<QString> bare;
            ctx.bareColumns = &bare;
            Out e = expr(*item.expr, ctx);
            checkGrouped(e.sql, bare, item.at);
            if (ctx.sawAggregate)
                aggregated = true;
            if (!bare.empty() && !firstBare)
                firstBare = item.at;
            QString name;
            if (item.hasAlias)
                name = item.alias.name;
            else if (e.isColumn)
                name = e.columnName;
            else
                name = expressionName(item.firstToken, item.lastToken);
            out.columns.push_back(Column{name, QString(), e.type});
            items << e.sql;
        }
        // Without GROUP BY, aggregates make one group: plain columns have no single value then.
        for (const SelectItem& item : s.items)
            if (item.star && !firstBare)
                firstBare = item.at;
        if (aggregated && !grouped && firstBare)
            fail(QStringLiteral("ORA-00937: not a single-group group function"), *firstBare);
        const QStringList itemExprs = items; // before the names are appended
        // Emitted output names: Oracle's at the top, unique ones inside (SQLite renames
        // duplicates of a derived table on its own).
        QSet<QString> used;
        for (size_t i = 0; i < out.columns.size(); ++i) {
            QString sqlName = out.columns[i].name;
            if (!topLevel) {
                for (int n = 2; used.contains(sqlName.toUpper()); ++n)
                    sqlName = QStringLiteral("%1#%2").arg(out.columns[i].name).arg(n);
                used.insert(sqlName.toUpper());
            }
            out.columns[i].sql = sqlName;
            items[static_cast<int>(i)] += QStringLiteral(" AS ") + quoteIdent(sqlName);
        }

        // WHERE, with (+) conditions moved into their tables' ON clauses
        std::vector<QString> where;
        std::map<int, QStringList> onConds;
        std::map<int, std::set<int>> deps;
        if (s.where) {
            std::vector<const Expr*> conjuncts;
            splitAnd(*s.where, conjuncts);
            for (const Expr* c : conjuncts) {
                std::set<int> marked, referenced;
                Ctx ctx;
                ctx.scope = &scope;
                ctx.markersAllowed = true;
                ctx.marked = &marked;
                ctx.referenced = &referenced;
                Out e = expr(*c, ctx);
                if (marked.empty()) {
                    where.push_back(e.sql);
                    continue;
                }
                if (marked.size() > 1)
                    fail(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"), c->at);
                if (ctx.sawSubquery)
                    fail(QStringLiteral("ORA-01799: a column may not be outer-joined to a subquery"), c->at);
                const int target = *marked.begin();
                onConds[target] << e.sql;
                for (int r : referenced)
                    if (r != target)
                        deps[target].insert(r);
            }
        }
        // A single table "outer-joined" to nothing: the conditions simply filter it.
        bool anyPlain = false;
        for (const Source& src : scope.sources)
            anyPlain = anyPlain || !onConds.count(src.id);
        if (!anyPlain && scope.sources.size() == 1) {
            for (const QString& c : onConds.begin()->second)
                where.push_back(c);
            onConds.clear();
        }

        QString from;
        std::set<int> emitted;
        std::vector<const Source*> pending;
        for (const Source& src : scope.sources)
            if (onConds.count(src.id))
                pending.push_back(&src);
        auto itemSql = [](const Source& src) { return src.fromSql + QStringLiteral(" AS ") + quoteIdent(src.emitted); };
        auto flush = [&] {
            for (bool progress = true; progress;) {
                progress = false;
                for (auto it = pending.begin(); it != pending.end(); ++it) {
                    const Source* p = *it;
                    bool ready = true;
                    for (int d : deps[p->id])
                        ready = ready && emitted.count(d);
                    if (!ready)
                        continue;
                    from += QStringLiteral("\n  LEFT JOIN ") + itemSql(*p) + QStringLiteral(" ON ") +
                            onConds[p->id].join(QStringLiteral(" AND "));
                    emitted.insert(p->id);
                    pending.erase(it);
                    progress = true;
                    break;
                }
            }
        };
        for (const Source& src : scope.sources) {
            if (onConds.count(src.id))
                continue;
            if (!from.isEmpty())
                from += QStringLiteral(",\n  ");
            from += itemSql(src);
            emitted.insert(src.id);
            flush();
        }
        if (!pending.empty())
            fail(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"), pending.front()->at);

        QString sql = QStringLiteral("SELECT ") + (s.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                      items.join(QStringLiteral(",\n  ")) + QStringLiteral("\nFROM ") + from;
        if (!where.empty())
            sql +=
                QStringLiteral("\nWHERE ") + QStringList(where.begin(), where.end()).join(QStringLiteral("\n  AND "));
        if (grouped)
            sql += QStringLiteral("\nGROUP BY ") + groupSqls.join(QStringLiteral(", "));
        if (s.having) {
            Ctx ctx;
            ctx.scope = &scope;
            std::vector<QString> bare;
            ctx.bareColumns = &bare;
            const QString h = expr(*s.having, ctx).sql;
            checkGrouped(h, bare, s.having->at);
            sql += QStringLiteral("\nHAVING ") + h;
        }
        if (orderBy && !orderBy->empty()) {
            QStringList o;
            for (const OrderItem& item : *orderBy) {
                const int ordinal = outputOrdinal(*item.expr, out.columns);
                if (ordinal > 0) {
                    o << QString::number(ordinal) + orderSuffix(item);
                } else {
                    Ctx ctx;
                    ctx.scope = &scope;
                    std::vector<QString> bare;
                    ctx.bareColumns = &bare;
                    const QString e = expr(*item.expr, ctx).sql;
                    checkGrouped(e, bare, item.expr->at);
                    // After DISTINCT only what is selected can order the rows.
                    if (s.distinct && !itemExprs.contains(e))
                        fail(QStringLiteral("ORA-01791: not a SELECTed expression"), item.expr->at);
                    o << e + orderSuffix(item);
                }
            }
            sql += QStringLiteral("\nORDER BY ") + o.join(QStringLiteral(", "));
        }
        out.sql = sql;
        return out;
    }

    static void splitAnd(const Expr& e, std::vector<const Expr*>& out)
    {
        if (e.kind == ExprKind::Binary && e.op == QLatin1String("AND")) {
            splitAnd(*e.args[0], out);
            splitAnd(*e.args[1], out);
        } else if (e.kind == ExprKind::Paren && e.args[0]->kind == ExprKind::Binary &&
                   e.args[0]->op == QLatin1String("AND")) {
            splitAnd(*e.args[0], out);
        } else {
            out.push_back(&e);
        }
    }

    // Oracle names an unaliased expression by its text, in capitals, without blanks.
    QString expressionName(int first, int last) const
    {
        QString name;
        for (int i = first; i <= last && i < static_cast<int>(m_parsed.tokens.size()); ++i)
            name += m_parsed.tokens[static_cast<size_t>(i)].raw;
        name.remove(QRegularExpression(QStringLiteral("\\s")));
        return name.toUpper();
    }

    // ---- names ----

    struct Resolved {
        const Source* source = nullptr;
        const Column* column = nullptr;
        bool currentScope = false;
    };

    const Column* findColumn(const Source& s, const Ident& id, const Where& at)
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

    std::optional<Resolved> resolveColumn(const std::vector<Ident>& names, Ctx& ctx, const Where& at)
    {
        bool current = true;
        for (Scope* sc = ctx.scope; sc; sc = sc->parent, current = false) {
            if (names.size() == 1) {
                Resolved r;
                for (const Source& s : sc->sources) {
                    if (const Column* c = findColumn(s, names[0], at)) {
                        if (r.column)
                            fail(QStringLiteral("ORA-00918: column ambiguously defined: %1").arg(identText(names[0])),
                                 at);
                        r = Resolved{&s, c, current};
                    }
                }
                if (r.column)
                    return r;
            } else {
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

    Out columnOut(const Resolved& r, const Expr& e, Ctx& ctx)
    {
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
        if (ctx.bareColumns && ctx.aggregateDepth == 0 && r.currentScope)
            ctx.bareColumns->push_back(o.sql);
        o.type = r.column->type;
        o.isColumn = true;
        o.columnName = r.column->name;
        return o;
    }

    Out nameExpr(const Expr& e, Ctx& ctx)
    {
        if (auto r = resolveColumn(e.names, ctx, e.at))
            return columnOut(*r, e, ctx);
        if (e.outerMark)
            fail(QStringLiteral("ORA-00904: %1: invalid identifier").arg(dotted(e.names)), e.at);
        // ROWID of a table
        if (!e.names.back().quoted && e.names.back().name == QLatin1String("ROWID")) {
            const std::vector<Ident> qualifier(e.names.begin(), e.names.end() - 1);
            for (const Source& s : ctx.scope->sources) {
                if (!s.table.empty() &&
                    (qualifier.empty() ? ctx.scope->sources.size() == 1 : qualifies(s, qualifier))) {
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

    Out routineCall(const Routine& r, std::vector<Out> args, const Expr& e)
    {
        if (r.kind != RoutineKind::Function)
            fail(QStringLiteral("ORA-00904: %1: invalid identifier (a procedure cannot be used in an expression)")
                     .arg(r.name),
                 e.at);
        if (static_cast<int>(args.size()) < r.minArgs || static_cast<int>(args.size()) > r.maxArgs)
            fail(QStringLiteral("ORA-06553: PLS-306: wrong number or types of arguments in call to %1").arg(r.name),
                 e.at);
        QStringList a;
        for (const Out& o : args)
            a << o.sql;
        Out o;
        o.sql = quoteIdent(sqliteFunctionName(r.name)) + u'(' + a.join(QStringLiteral(", ")) + u')';
        o.type = r.resultType.isEmpty() ? SType{} : typeFromDecl(r.resultType);
        o.type.decl.clear();
        return o;
    }

    // ---- expressions ----

    Out expr(const Expr& e, Ctx& ctx)
    {
        switch (e.kind) {
        case ExprKind::Number: {
            Out o;
            o.sql = e.text;
            o.type = SType::number();
            o.isNumberLiteral = true;
            return o;
        }
        case ExprKind::String: {
            Out o;
            o.type = SType::text(static_cast<int>(e.text.size()));
            if (e.text.isEmpty()) { // Oracle: '' is NULL
                o.sql = QStringLiteral("NULL");
                o.isNull = true;
            } else {
                o.sql = quoteText(e.text);
                o.isStringLiteral = true;
            }
            return o;
        }
        case ExprKind::Null: {
            Out o;
            o.sql = QStringLiteral("NULL");
            o.isNull = true;
            return o;
        }
        case ExprKind::DateLiteral: {
            static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            if (!re.match(e.text).hasMatch())
                fail(QStringLiteral("ORA-01861: literal does not match format string"), e.at);
            Out o;
            o.sql = quoteText(e.text + QStringLiteral(" 00:00:00"));
            o.type = SType::date();
            return o;
        }
        case ExprKind::Parameter: {
            Out o;
            o.sql = u':' + e.text;
            o.isParam = true;
            return o;
        }
        case ExprKind::Name:
            return nameExpr(e, ctx);
        case ExprKind::Call:
            return call(e, ctx);
        case ExprKind::Paren: {
            Out o = expr(*e.args[0], ctx);
            o.sql = u'(' + o.sql + u')';
            o.isColumn = false;
            return o;
        }
        case ExprKind::Unary: {
            Out a = expr(*e.args[0], ctx);
            Out o;
            if (e.op == QLatin1String("NOT")) {
                o.sql = QStringLiteral("(NOT ") + a.sql + u')';
            } else {
                if (a.type.kind == SType::Date || a.type.kind == SType::Text)
                    requireNumber(a, e);
                o.sql = u'(' + e.op + u' ' + a.sql + u')';
                o.type = SType::number();
            }
            return o;
        }
        case ExprKind::Binary:
            return binary(e, ctx);
        case ExprKind::IsNull: {
            Out a = expr(*e.args[0], ctx);
            Out o;
            o.sql = u'(' + a.sql + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
            return o;
        }
        case ExprKind::Like: {
            Out a = expr(*e.args[0], ctx);
            Out p = expr(*e.args[1], ctx);
            Out o;
            o.sql =
                u'(' + textArg(a) + (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + textArg(p);
            if (e.args.size() > 2)
                o.sql += QStringLiteral(" ESCAPE ") + expr(*e.args[2], ctx).sql;
            o.sql += u')';
            return o;
        }
        case ExprKind::Between: {
            Out a = expr(*e.args[0], ctx);
            Out lo = expr(*e.args[1], ctx);
            Out hi = expr(*e.args[2], ctx);
            compareTypes(a, lo, e);
            compareTypes(a, hi, e);
            Out o;
            o.sql = u'(' + a.sql + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
                    lo.sql + QStringLiteral(" AND ") + hi.sql + u')';
            return o;
        }
        case ExprKind::InList: {
            const bool wasUnderOr = ctx.underOr;
            ctx.underOr = true; // (+) is not allowed in an IN list either
            Out a = expr(*e.args[0], ctx);
            QStringList items;
            for (size_t i = 1; i < e.args.size(); ++i) {
                Out item = expr(*e.args[i], ctx);
                compareTypes(a, item, e);
                items << item.sql;
            }
            ctx.underOr = wasUnderOr;
            Out o;
            o.sql = u'(' + a.sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                    items.join(QStringLiteral(", ")) + QStringLiteral("))");
            return o;
        }
        case ExprKind::InQuery: {
            Out a = expr(*e.args[0], ctx);
            QueryOut q = subquery(*e.query, ctx);
            if (q.columns.size() != 1)
                fail(QStringLiteral("ORA-00913: too many values"), e.at);
            Out o;
            o.sql = u'(' + a.sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + q.sql +
                    QStringLiteral("))");
            return o;
        }
        case ExprKind::Exists: {
            QueryOut q = subquery(*e.query, ctx);
            Out o;
            o.sql = QStringLiteral("EXISTS (") + q.sql + u')';
            return o;
        }
        case ExprKind::Subquery: {
            QueryOut q = subquery(*e.query, ctx);
            if (q.columns.size() != 1)
                fail(QStringLiteral("ORA-00913: too many values"), e.at);
            Out o;
            o.sql = u'(' + q.sql + u')';
            o.type = q.columns[0].type;
            o.type.decl.clear();
            return o;
        }
        case ExprKind::Case:
            return caseExpr(e, ctx);
        }
        fail(QStringLiteral("unsupported expression"), e.at);
    }

    QueryOut subquery(const QueryExpr& q, Ctx& ctx)
    {
        ctx.sawSubquery = true;
        return query(q, ctx.scope, false);
    }

    static void requireNumber(const Out& a, const Expr& e)
    {
        if (a.type.kind == SType::Date)
            fail(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"), e.at);
    }

    // A value that takes part in text operations (LIKE, ||): dates as the session writes them.
    static QString textArg(const Out& a)
    {
        if (a.type.kind == SType::Date)
            return QStringLiteral("ORA_TO_CHAR_DATE(") + a.sql + u')';
        return a.sql;
    }

    // Oracle converts text compared with a DATE through the session's date format.
    void compareTypes(Out& a, Out& b, const Expr& e, bool numbers = true)
    {
        auto fix = [&](Out& date, Out& other) {
            if (date.type.kind != SType::Date || other.type.kind == SType::Date || other.isNull)
                return;
            if (other.type.kind == SType::Number)
                fail(QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got NUMBER"), e.at);
            other.sql = QStringLiteral("ORA_DATE_ARG(") + other.sql + u')';
            other.type = SType::date();
        };
        fix(a, b);
        fix(b, a);
        // A number that is not a column (a literal, an expression) compared with text or a
        // bound value: Oracle converts the text to a number. Columns get SQLite's affinity, but
        // a column of an inline view computed by an expression has none, so a string literal
        // compared with any number column is converted too (a text that is not a number then
        // fails as in Oracle).
        auto toNumber = [&](const Out& number, Out& other) {
            if (number.type.kind != SType::Number || other.isColumn || other.isNull)
                return;
            if (number.isColumn && !other.isStringLiteral)
                return;
            if (other.isParam || other.type.kind == SType::Text) {
                other.sql = QStringLiteral("ORA_TO_NUMBER(") + other.sql + u')';
                other.type = SType::number();
                other.isParam = false;
            }
        };
        if (numbers) {
            toNumber(a, b);
            toNumber(b, a);
        }
    }

    Out binary(const Expr& e, Ctx& ctx)
    {
        const QString& op = e.op;
        Out o;
        if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
            const bool wasUnderOr = ctx.underOr;
            if (op == QLatin1String("OR"))
                ctx.underOr = true;
            Out a = expr(*e.args[0], ctx);
            Out b = expr(*e.args[1], ctx);
            ctx.underOr = wasUnderOr;
            o.sql = u'(' + a.sql + u' ' + op + u' ' + b.sql + u')';
            return o;
        }
        if (op == QLatin1String("||")) {
            std::vector<const Expr*> parts;
            flattenConcat(e, parts);
            QStringList args;
            int width = 0;
            for (const Expr* p : parts) {
                Out a = expr(*p, ctx);
                args << textArg(a);
                width += a.isNull ? 0 : a.type.textWidth();
            }
            o.sql = QStringLiteral("ORA_CONCAT(") + args.join(QStringLiteral(", ")) + u')';
            o.type = SType::text(std::min(width, 4000));
            return o;
        }
        Out a = expr(*e.args[0], ctx);
        Out b = expr(*e.args[1], ctx);
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
            op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
            compareTypes(a, b, e);
            o.sql = u'(' + a.sql + u' ' + op + u' ' + b.sql + u')';
            return o;
        }
        // Date arithmetic: date ± days, date - date in days.
        if (a.type.kind == SType::Date || b.type.kind == SType::Date) {
            const bool plus = op == QLatin1String("+");
            const bool minus = op == QLatin1String("-");
            if (a.type.kind == SType::Date && b.type.kind == SType::Date && minus) {
                o.sql = QStringLiteral("ORA_DATE_DIFF(") + a.sql + QStringLiteral(", ") + b.sql + u')';
                o.type = SType::number();
                return o;
            }
            const bool dateFirst = a.type.kind == SType::Date;
            const Out& days = dateFirst ? b : a;
            if ((plus || (minus && dateFirst)) && days.type.kind != SType::Date && days.type.kind != SType::Text) {
                const QString n = minus ? QStringLiteral("-(") + days.sql + u')' : days.sql;
                o.sql = QStringLiteral("ORA_DATE_ADD(") + (dateFirst ? a.sql : b.sql) + QStringLiteral(", ") + n + u')';
                o.type = SType::date();
                return o;
            }
            fail(QStringLiteral("ORA-00932: inconsistent datatypes in date arithmetic (%1)").arg(op), e.at);
        }
        o.type = SType::number();
        if (op == QLatin1String("/"))
            o.sql = QStringLiteral("ORA_DIV(") + a.sql + QStringLiteral(", ") + b.sql + u')';
        else
            o.sql = u'(' + a.sql + u' ' + op + u' ' + b.sql + u')';
        return o;
    }

    static void flattenConcat(const Expr& e, std::vector<const Expr*>& out)
    {
        if (e.kind == ExprKind::Binary && e.op == QLatin1String("||")) {
            flattenConcat(*e.args[0], out);
            flattenConcat(*e.args[1], out);
        } else {
            out.push_back(&e);
        }
    }

    Out caseExpr(const Expr& e, Ctx& ctx)
    {
        Out o;
        QString sql = QStringLiteral("CASE");
        size_t i = 0;
        Out operand;
        if (e.hasOperand) {
            operand = expr(*e.args[0], ctx);
            sql += u' ' + operand.sql;
            i = 1;
        }
        const size_t end = e.args.size() - (e.hasElse ? 1 : 0);
        bool typed = false;
        auto takeResult = [&](const Out& r) {
            if (!typed && !r.isNull) {
                o.type = r.type;
                o.type.decl.clear();
                typed = true;
            } else if (o.type.kind == SType::Text && r.type.kind == SType::Text) {
                o.type.width = std::max(o.type.width, r.type.width);
            } else if (!r.isNull && o.type.kind != SType::Unknown && r.type.kind != SType::Unknown &&
                       o.type.kind != r.type.kind) {
                fail(QStringLiteral("ORA-00932: inconsistent datatypes in the results of CASE"), e.at);
            }
        };
        for (; i + 1 < end; i += 2) {
            Out w = expr(*e.args[i], ctx);
            if (e.hasOperand)
                compareTypes(operand, w, e);
            Out t = expr(*e.args[i + 1], ctx);
            takeResult(t);
            sql += QStringLiteral(" WHEN ") + w.sql + QStringLiteral(" THEN ") + t.sql;
        }
        if (e.hasElse) {
            Out el = expr(*e.args.back(), ctx);
            takeResult(el);
            sql += QStringLiteral(" ELSE ") + el.sql;
        }
        o.sql = sql + QStringLiteral(" END");
        return o;
    }

    void argCount(const Expr& e, size_t min, size_t max)
    {
        if (e.args.size() < min || e.args.size() > max || e.star)
            fail(QStringLiteral("ORA-00909: invalid number of arguments for %1").arg(qualifiedName(e.names)), e.at);
    }

    QString window(const Expr& e, Ctx& ctx)
    {
        if (!e.over)
            return {};
        // A window's own columns are not checked against GROUP BY here.
        ++ctx.aggregateDepth;
        struct Leave {
            Ctx& c;
            ~Leave() { --c.aggregateDepth; }
        } leave{ctx};
        QStringList parts;
        if (!e.over->partitionBy.empty()) {
            QStringList p;
            for (const ExprPtr& x : e.over->partitionBy)
                p << expr(*x, ctx).sql;
            parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
        }
        if (!e.over->orderBy.empty()) {
            QStringList p;
            for (const OrderItem& x : e.over->orderBy)
                p << expr(*x.expr, ctx).sql + orderSuffix(x);
            parts << QStringLiteral("ORDER BY ") + p.join(QStringLiteral(", "));
        }
        return QStringLiteral(" OVER (") + parts.join(u' ') + u')';
    }

    Out call(const Expr& e, Ctx& ctx)
    {
        const QString name = qualifiedName(e.names);
        const bool builtin = e.names.size() == 1 && !e.names[0].quoted;
        // Aggregates and window functions
        static const QSet<QString> aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"),
                                                 QStringLiteral("MAX"), QStringLiteral("AVG")};
        static const QSet<QString> ranking = {QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"),
                                              QStringLiteral("DENSE_RANK")};
        if (builtin && aggregates.contains(name)) {
            Out o;
            QString inner;
            if (e.star) {
                if (name != QLatin1String("COUNT"))
                    fail(QStringLiteral("ORA-00936: missing expression in %1(*)").arg(name), e.at);
                inner = QStringLiteral("*");
                o.type = SType::number();
            } else {
                argCount(e, 1, 1);
                ++ctx.aggregateDepth;
                Out a = expr(*e.args[0], ctx);
                --ctx.aggregateDepth;
                inner = (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + a.sql;
                o.type = (name == QLatin1String("MIN") || name == QLatin1String("MAX")) ? a.type : SType::number();
                o.type.decl.clear();
            }
            if (e.distinct && e.over)
                unsupported(QStringLiteral("DISTINCT in a window function"), e.at);
            if (!e.over)
                ctx.sawAggregate = true;
            o.sql = name.toLower() + u'(' + inner + u')' + window(e, ctx);
            return o;
        }
        if (builtin && ranking.contains(name)) {
            if (!e.over)
                fail(QStringLiteral("ORA-30484: missing window specification for %1").arg(name), e.at);
            argCount(e, 0, 0);
            Out o;
            o.sql = name.toLower() + QStringLiteral("()") + window(e, ctx);
            o.type = SType::number();
            return o;
        }
        if (e.over)
            unsupported(QStringLiteral("window clause on %1").arg(name), e.at);
        if (e.distinct || e.star)
            fail(QStringLiteral("ORA-30482: DISTINCT or * not allowed for %1").arg(name), e.at);

        std::vector<Out> args;
        for (const ExprPtr& a : e.args)
            args.push_back(expr(*a, ctx));
        auto fn = [&](const QString& sqlName, const SType& type, bool textArgs = false) {
            QStringList a;
            for (const Out& x : args)
                a << (textArgs ? textArg(x) : x.sql);
            Out o;
            o.sql = sqlName + u'(' + a.join(QStringLiteral(", ")) + u')';
            o.type = type;
            return o;
        };

        if (builtin) {
            if (name == QLatin1String("NVL")) {
                argCount(e, 2, 2);
                compareTypes(args[0], args[1], e, false);
                Out o =
                    fn(QStringLiteral("COALESCE"), args[0].type.kind != SType::Unknown ? args[0].type : args[1].type);
                o.type.decl.clear();
                if (o.type.kind == SType::Text)
                    o.type.width = std::max(args[0].type.textWidth(), args[1].type.textWidth());
                return o;
            }
            if (name == QLatin1String("NVL2")) {
                argCount(e, 3, 3);
                Out o;
                o.sql = QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END")
                            .arg(args[0].sql, args[1].sql, args[2].sql);
                o.type = args[1].type;
                o.type.decl.clear();
                return o;
            }
            if (name == QLatin1String("COALESCE")) {
                argCount(e, 2, 1000);
                Out o = fn(QStringLiteral("COALESCE"), args[0].type);
                o.type.decl.clear();
                return o;
            }
            if (name == QLatin1String("DECODE")) {
                argCount(e, 3, 1000);
                return decode(e, args);
            }
            if (name == QLatin1String("SUBSTR")) {
                argCount(e, 2, 3);
                int width = args[0].type.textWidth();
                if (args.size() > 2 && args[2].isNumberLiteral)
                    width = std::max(1, std::min(width, args[2].sql.toInt()));
                return fn(QStringLiteral("ORA_SUBSTR"), SType::text(width), true);
            }
            if (name == QLatin1String("TO_CHAR")) {
                argCount(e, 1, 2);
                if (args[0].type.kind == SType::Date)
                    return fn(QStringLiteral("ORA_TO_CHAR_DATE"), SType::text(75));
                int width = args[0].type.textWidth();
                if (args.size() > 1 && args[1].isStringLiteral) {
                    QString f = e.args[1]->text;
                    if (f.startsWith(QLatin1String("FM"), Qt::CaseInsensitive))
                        f = f.mid(2);
                    width = static_cast<int>(f.size()) + 1;
                }
                return fn(QStringLiteral("ORA_TO_CHAR"), SType::text(width));
            }
            if (name == QLatin1String("TO_DATE")) {
                argCount(e, 1, 2);
                return fn(QStringLiteral("ORA_TO_DATE"), SType::date());
            }
            if (name == QLatin1String("TO_NUMBER")) {
                argCount(e, 1, 1);
                return fn(QStringLiteral("ORA_TO_NUMBER"), SType::number());
            }
            if (name == QLatin1String("REPLACE")) {
                argCount(e, 2, 3);
                return fn(QStringLiteral("ORA_REPLACE"), SType::text(4000), true);
            }
            if (name == QLatin1String("TRIM") || name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM")) {
                argCount(e, 1, name == QLatin1String("TRIM") ? 1 : 2);
                return fn(QStringLiteral("ORA_") + name, SType::text(args[0].type.textWidth()), true);
            }
            if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER")) {
                argCount(e, 1, 1);
                return fn(QStringLiteral("ORA_") + name, SType::text(args[0].type.textWidth()), true);
            }
            if (name == QLatin1String("LENGTH")) {
                argCount(e, 1, 1);
                return fn(QStringLiteral("ORA_LENGTH"), SType::number(), true);
            }
            if (name == QLatin1String("ROUND")) {
                argCount(e, 1, 2);
                if (args[0].type.kind == SType::Date)
                    unsupported(QStringLiteral("ROUND of a date"), e.at);
                return fn(QStringLiteral("ORA_ROUND"), SType::number());
            }
            if (name == QLatin1String("TRUNC")) {
                argCount(e, 1, 2);
                if (args[0].type.kind == SType::Date)
                    return fn(QStringLiteral("ORA_TRUNC_DATE"), SType::date());
                return fn(QStringLiteral("ORA_TRUNC"), SType::number());
            }
            if (name == QLatin1String("MOD")) {
                argCount(e, 2, 2);
                return fn(QStringLiteral("ORA_MOD"), SType::number());
            }
            if (name == QLatin1String("ABS")) {
                argCount(e, 1, 1);
                return fn(QStringLiteral("abs"), SType::number());
            }
            if (name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) {
                argCount(e, 1, 1000);
                Out o =
                    fn(name == QLatin1String("GREATEST") ? QStringLiteral("max") : QStringLiteral("min"), args[0].type);
                o.type.decl.clear();
                return o;
            }
        }
        if (auto r = RoutineRegistry::find(name))
            return routineCall(*r, std::move(args), e);
        fail(QStringLiteral("ORA-00904: %1: invalid identifier").arg(dotted(e.names)), e.at);
    }

    // DECODE(x, s1, r1, ..., [default]): NULL matches NULL, and x and the searches compare as the
    // first search's type (numbers as numbers).
    Out decode(const Expr& e, std::vector<Out>& args)
    {
        Out x = args[0];
        const Out& first = args[1];
        if (first.type.kind == SType::Number && x.type.kind != SType::Number && !x.isNull) {
            x.sql = QStringLiteral("ORA_TO_NUMBER(") + x.sql + u')';
            x.type = SType::number();
            x.isParam = false;
        } else if (first.type.kind == SType::Text && x.type.kind == SType::Number) {
            x.sql = QStringLiteral("ORA_TO_CHAR(") + x.sql + u')';
            x.type = SType::text(40);
        }
        QString sql = QStringLiteral("CASE");
        Out o;
        bool typed = false;
        auto takeResult = [&](const Out& r) {
            if (!typed && !r.isNull) {
                o.type = r.type;
                o.type.decl.clear();
                typed = true;
            } else if (o.type.kind == SType::Text && r.type.kind == SType::Text) {
                o.type.width = std::max(o.type.width, r.type.width);
            }
        };
        size_t i = 1;
        for (; i + 1 < args.size(); i += 2) {
            Out s = args[i];
            Out xx = x;
            compareTypes(xx, s, e);
            if (first.type.kind == SType::Number && s.type.kind != SType::Number && !s.isNull)
                s.sql = QStringLiteral("ORA_TO_NUMBER(") + s.sql + u')';
            sql += QStringLiteral(" WHEN %1 IS %2 THEN %3").arg(xx.sql, s.sql, args[i + 1].sql);
            takeResult(args[i + 1]);
        }
        if (i < args.size()) {
            sql += QStringLiteral(" ELSE ") + args[i].sql;
            takeResult(args[i]);
        }
        o.sql = sql + QStringLiteral(" END");
        return o;
    }

    // ---- other statements ----

    QString insert(const Statement& st)
    {
        Source target = tableSource(st.table, st.at);
        std::vector<const Column*> cols;
        if (st.columns.empty()) {
            for (const Column& c : target.columns)
                cols.push_back(&c);
        } else {
            for (const Ident& id : st.columns) {
                const Column* c = findColumn(target, id, st.at);
                if (!c)
                    fail(QStringLiteral("ORA-00904: %1: invalid identifier").arg(identText(id)), st.at);
                cols.push_back(c);
            }
        }
        QStringList names;
        for (const Column* c : cols)
            names << quoteIdent(c->sql);
        QString sql = QStringLiteral("INSERT INTO ") + target.fromSql + QStringLiteral(" (") +
                      names.join(QStringLiteral(", ")) + u')';
        if (st.query) {
            QueryOut q = query(*st.query, nullptr, false);
            if (q.columns.size() > cols.size())
                fail(QStringLiteral("ORA-00913: too many values"), st.query->at);
            if (q.columns.size() < cols.size())
                fail(QStringLiteral("ORA-00947: not enough values"), st.query->at);
            return sql + u'\n' + q.sql;
        }
        if (st.values.size() > cols.size())
            fail(QStringLiteral("ORA-00913: too many values"), st.values[cols.size()]->at);
        if (st.values.size() < cols.size())
            fail(QStringLiteral("ORA-00947: not enough values"), st.at);
        QStringList values;
        Scope empty;
        for (size_t i = 0; i < st.values.size(); ++i) {
            Ctx ctx;
            ctx.scope = &empty;
            Out v = expr(*st.values[i], ctx);
            Out col;
            col.type = cols[i]->type;
            compareTypes(col, v, *st.values[i]);
            // Text columns take numbers as Oracle writes them.
            if (cols[i]->type.kind == SType::Text && !v.isNull && v.type.kind != SType::Text)
                v.sql = QStringLiteral("ORA_TO_CHAR(") + v.sql + u')';
            values << v.sql;
        }
        return sql + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
    }

    QString remove(const Statement& st)
    {
        Scope scope;
        Source target = tableSource(st.table, st.at);
        target.alias = st.alias;
        target.hasAlias = st.hasAlias;
        target.emitted = uniqueAlias(st.hasAlias ? st.alias.name : st.table.back().name);
        scope.sources.push_back(target);
        QString sql =
            QStringLiteral("DELETE FROM ") + target.fromSql + QStringLiteral(" AS ") + quoteIdent(target.emitted);
        if (st.where) {
            Ctx ctx;
            ctx.scope = &scope;
            sql += QStringLiteral(" WHERE ") + expr(*st.where, ctx).sql;
        }
        return sql;
    }

    QString block(const Statement& st)
    {
        QStringList calls;
        Scope empty;
        for (const RoutineCall& c : st.calls) {
            const QString name = qualifiedName(c.names);
            const auto r = RoutineRegistry::find(name);
            if (!r)
                fail(QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(name), c.at);
            if (r->kind != RoutineKind::Procedure)
                fail(QStringLiteral("ORA-06550: PLS-00221: '%1' is not a procedure or is undefined").arg(name), c.at);
            if (static_cast<int>(c.args.size()) < r->minArgs || static_cast<int>(c.args.size()) > r->maxArgs)
                fail(QStringLiteral("ORA-06550: PLS-00306: wrong number or types of arguments in call to '%1'")
                         .arg(name),
                     c.at);
            QStringList args;
            for (const ExprPtr& a : c.args) {
                Ctx ctx;
                ctx.scope = &empty;
                args << expr(*a, ctx).sql;
            }
            calls << quoteIdent(sqliteFunctionName(r->name)) + u'(' + args.join(QStringLiteral(", ")) + u')';
        }
        if (calls.isEmpty())
            fail(QStringLiteral("ORA-06550: an empty block"), st.at);
        return QStringLiteral("SELECT ") + calls.join(QStringLiteral(", "));
    }

    sqlite3* m_db;
    QString m_sql;
    ParsedStatement m_parsed;
    int m_nextSource = 1;
    QSet<QString> m_aliases;
};

qint64 pragmaValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

// The data version of one database of the connection: it changes with every commit to it, by
// this connection or (seen from this connection's next transaction) by another one.
std::optional<unsigned> dataVersion(sqlite3* db, const char* schema)
{
    unsigned v = 0;
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_DATA_VERSION, &v) != SQLITE_OK)
        return std::nullopt;
    return v;
}

// Keeps the catalog of a connection in step with its schema. The schema versions are read only
// after a commit to main or temp, or inside a transaction (whose changes count before their
// commit); otherwise the data versions alone answer.
ConnectionState& freshState(sqlite3* db)
{
    ConnectionState& st = connectionState(db);
    const bool inTransaction = sqlite3_get_autocommit(db) == 0;
    const std::optional<unsigned> mainData = dataVersion(db, "main");
    const std::optional<unsigned> tempData = dataVersion(db, "temp");
    if (!inTransaction && mainData && tempData && st.dataVersionsKnown && *mainData == st.mainDataVersion &&
        *tempData == st.tempDataVersion)
        return st;
    st.dataVersionsKnown = !inTransaction && mainData && tempData;
    st.mainDataVersion = mainData.value_or(0);
    st.tempDataVersion = tempData.value_or(0);
    const qint64 main = pragmaValue(db, "PRAGMA main.schema_version");
    const qint64 temp = pragmaValue(db, "PRAGMA temp.schema_version");
    if (main != st.schemaVersion || temp != st.tempSchemaVersion) {
        st.tables.clear();
        st.translations.clear();
        st.schemaVersion = main;
        st.tempSchemaVersion = temp;
    }
    return st;
}

} // namespace

Translation translateStatement(sqlite3* db, const QString& oracleSql)
{
    freshState(db);
    return Translator(db, oracleSql).run();
}

Translation OracleTranslator::translate(sqlite3* db, const QString& sql)
{
    ConnectionState& st = freshState(db);
    auto it = st.translations.constFind(sql);
    if (it != st.translations.constEnd())
        return *it;
    Translation t = Translator(db, sql).run();
    // A role's password is not kept beyond the statement.
    if (!t.sql.startsWith(QLatin1String(kSetRoleFunction)) && !t.sql.contains(QLatin1String(kSetRoleFunction))) {
        if (st.translations.size() > 4096)
            st.translations.clear();
        st.translations.insert(sql, t);
    }
    return t;
}

} // namespace db::oracle
