// The translator's queries: a query block with its set operations, and a SELECT clause by
// clause: FROM items into the scope, GROUP BY, the select list with Oracle's output names,
// WHERE with the (+) conditions moved into LEFT JOINs, HAVING and ORDER BY with Oracle's NULL
// ordering.
#include "platform/db/oracle_dialect/translator_p.h"

#include <QRegularExpression>

namespace db::oracle_dialect {

// Translates a query block. One branch goes straight to select with the block's ORDER BY. Several
// branches are joined by their set operators, with column count and types reconciled across them,
// and the ORDER BY then sorts the whole compound by output position.
QueryOut Translator::query(const QueryExpr& q, Scope* parent, bool topLevel)
{
    QueryOut out;
    // A single branch is handled inside select, where its ORDER BY may use any expression of that
    // select and not only output columns.
    if (q.branches.size() == 1) {
        out = select(*q.branches.front(), parent, topLevel, &q.orderBy);
        return out;
    }
    QStringList parts;
    for (size_t i = 0; i < q.branches.size(); ++i) {
        // Each branch gets nullptr for ORDER BY, because in a compound the ORDER BY sorts the
        // combined result and is emitted below.
        QueryOut b = select(*q.branches[i], parent, topLevel, nullptr);
        if (i == 0) {
            // The first branch's columns give the compound's names and starting types.
            out.columns = b.columns;
        } else {
            if (b.columns.size() != out.columns.size())
                fail(QStringLiteral("ORA-01789: query block has incorrect number of result columns"),
                     q.branches[i]->at);
            // Types merge column by column. An Unknown kind takes the other branch's kind, two
            // Text columns keep the wider width, and a declared type that differs between branches
            // is cleared. Example: text widths 10 and 30 give width 30.
            for (size_t c = 0; c < b.columns.size(); ++c) {
                SType& t = out.columns[c].type;
                const SType& o = b.columns[c].type;
                // The query fails only when both kinds are known and different; Unknown on either
                // side is accepted.
                if (t.kind != SType::Unknown && o.kind != SType::Unknown && t.kind != o.kind)
                    fail(QStringLiteral(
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
            // setOps[i - 1] is the operator between branch i-1 and branch i, so there is one
            // operator fewer than branches.
            QString op = q.setOps[i - 1];
            // Oracle's MINUS is emitted as EXCEPT; other operators pass through as written.
            if (op == QLatin1String("MINUS"))
                op = QStringLiteral("EXCEPT");
            parts << op;
        }
        parts << b.sql;
    }
    out.sql = parts.join(u'\n');
    // In a compound, each ORDER BY item must resolve to an output column, by number or by name. It
    // is emitted as that 1-based position.
    if (!q.orderBy.empty()) {
        QStringList items;
        for (const OrderItem& o : q.orderBy) {
            const int ordinal = outputOrdinal(*o.expr, out.columns);
            // outputOrdinal returns 0 for anything that is neither a column name nor a number, and
            // that is refused here. A number out of range has already failed inside outputOrdinal.
            if (ordinal <= 0)
                fail(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"),
                     o.expr->at);
            items << QString::number(ordinal) + orderSuffix(o);
        }
        out.sql += QStringLiteral("\nORDER BY ") + items.join(QStringLiteral(", "));
    }
    return out;
}

// Always writes the direction and the NULL placement explicitly, so the target's default NULL
// ordering never applies.
QString Translator::orderSuffix(const OrderItem& o)
{
    // nulls 0 means unspecified. Oracle sorts NULLs last when ascending and first when descending,
    // so nullsFirst then follows descending. 1 forces FIRST and any other value forces LAST.
    // Example: DESC with nulls 0 gives " DESC NULLS FIRST".
    const bool nullsFirst = o.nulls == 0 ? o.descending : o.nulls == 1;
    return QStringLiteral("%1 NULLS %2")
        .arg(o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"),
             nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
}

// 1-based position of an ORDER BY item that names an output column or gives its number;
// 0 when it does neither.
int Translator::outputOrdinal(const Expr& e, const std::vector<Column>& cols)
{
    // A literal number is a position. It must be an integer from 1 to the column count, and
    // anything else fails instead of returning 0.
    if (e.kind == ExprKind::Number) {
        bool ok = false;
        const int n = e.text.toInt(&ok);
        if (!ok || n < 1 || n > static_cast<int>(cols.size()))
            fail(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"), e.at);
        return n;
    }
    // Only an unqualified name can match an output column. A qualified name returns 0, so the
    // caller handles it as an expression.
    if (e.kind == ExprKind::Name && e.names.size() == 1) {
        int found = 0;
        for (size_t i = 0; i < cols.size(); ++i) {
            // Names are compared exactly as stored in the columns. A second match fails as
            // ambiguous.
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

// Translates one SELECT. It builds the scope from FROM, then translates GROUP BY, the select list,
// output names, WHERE with its outer joins, HAVING and ORDER BY, and assembles them in SQL clause
// order.
QueryOut Translator::select(const Select& s, Scope* parent, bool topLevel, const std::vector<OrderItem>* orderBy)
{
    Scope scope;
    scope.parent = parent;
    // Sources must be bound before any expression is translated, because column references resolve
    // against scope.sources.
    bindFrom(s, scope);

    // GROUP BY first: the select list, HAVING and ORDER BY may use only grouped columns.
    Grouping g;
    // Each GROUP BY expression is kept as its translated SQL, and every later grouping check
    // compares translated text against these strings.
    for (const ExprPtr& e : s.groupBy) {
        Ctx ctx;
        ctx.scope = &scope;
        g.sqls << expr(*e, ctx).sql;
    }

    QueryOut out;
    QStringList items = selectList(s, scope, g, out.columns);
    // itemExprs keeps the items without " AS name", so selectOrderBy can compare expressions
    // against them for DISTINCT.
    const QStringList itemExprs = items; // before the names are appended
    // Appends " AS name" to each item and records the emitted name in columns[i].sql.
    nameOutputColumns(out.columns, items, topLevel);

    // outerJoins must run before fromClause, because it decides which sources become LEFT JOINs
    // and which conditions stay in WHERE.
    Joins joins = outerJoins(s, scope);
    const QString from = fromClause(scope, joins);

    QString sql = QStringLiteral("SELECT ") + (s.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                  items.join(QStringLiteral(",\n  ")) + QStringLiteral("\nFROM ") + from;
    if (!joins.where.empty())
        sql += QStringLiteral("\nWHERE ") +
               QStringList(joins.where.begin(), joins.where.end()).join(QStringLiteral("\n  AND "));
    if (g.grouped())
        sql += QStringLiteral("\nGROUP BY ") + g.sqls.join(QStringLiteral(", "));
    // HAVING is translated with bare-column collection so that checkGrouped can reject columns
    // that are not grouped.
    if (s.having) {
        Ctx ctx;
        ctx.scope = &scope;
        std::vector<QString> bare;
        ctx.bareColumns = &bare;
        const QString h = expr(*s.having, ctx).sql;
        checkGrouped(g, h, bare, s.having->at);
        sql += QStringLiteral("\nHAVING ") + h;
    }
    // orderBy is nullptr for the branches of a compound query, whose ORDER BY is emitted by query.
    if (orderBy && !orderBy->empty())
        sql += selectOrderBy(s, scope, g, *orderBy, out.columns, itemExprs);
    out.sql = sql;
    return out;
}

// The FROM items of a select as the sources of its scope: tables and inline views.
void Translator::bindFrom(const Select& s, Scope& scope)
{
    // Sources are appended in FROM order. That order decides the comma list and where each LEFT
    // JOIN is placed in fromClause.
    for (const FromItem& f : s.from) {
        Source src;
        if (f.subquery) {
            // An inline view is translated with no parent scope and not as top level, so it cannot
            // see this select's sources and its output names are made unique.
            QueryOut sub = query(*f.subquery, nullptr, false);
            src.id = m_nextSource++;
            src.at = f.at;
            // Parenthesized on their own lines so the subquery can stand as a derived table.
            src.fromSql = QStringLiteral("(\n") + sub.sql + QStringLiteral("\n)");
            src.columns = sub.columns;
        } else {
            src = tableSource(f.table, f.at);
        }
        src.alias = f.alias;
        src.hasAlias = f.hasAlias;
        // The emitted alias comes from the FROM alias, else from the last part of the table name,
        // else from no base name for an unaliased inline view.
        src.emitted = uniqueAlias(f.hasAlias ? f.alias.name : (f.table.empty() ? QString() : f.table.back().name));
        // Only two explicit aliases are checked against each other. A repeated unaliased table is
        // not refused here.
        for (const Source& other : scope.sources) {
            if (f.hasAlias && other.hasAlias && other.alias.name == f.alias.name)
                fail(QStringLiteral("ORA-00918: alias %1 used twice in FROM").arg(identText(f.alias)), f.at);
        }
        scope.sources.push_back(std::move(src));
    }
}

// An expression of a grouped select must be grouped itself or use only grouped columns.
void Translator::checkGrouped(const Grouping& g, const QString& sql, const std::vector<QString>& bare, const Where& at)
{
    // There is nothing to check without grouping. An expression whose text equals a GROUP BY
    // expression passes whatever columns it uses.
    if (!g.grouped() || g.sqls.contains(sql))
        return;
    // Otherwise every bare column the expression uses must itself be a GROUP BY expression.
    // Example: with GROUP BY a, the item a + 1 passes through its column a, but a + b fails on b.
    for (const QString& c : bare) {
        if (!g.sqls.contains(c))
            fail(QStringLiteral("ORA-00979: not a GROUP BY expression"), at);
    }
}

// The select list: its expressions (a star expanded), and its output columns with Oracle's
// names and types.
QStringList Translator::selectList(const Select& s, Scope& scope, const Grouping& g, std::vector<Column>& columns)
{
    QStringList items;
    bool aggregated = false;
    std::optional<Where> firstBare;
    for (const SelectItem& item : s.items) {
        // A star expands to every column of every source, or only of the sources matching its
        // qualifier. Each column becomes a reference qualified by the emitted alias and uses the
        // column's SQL name.
        if (item.star) {
            bool any = false;
            for (const Source& src : scope.sources) {
                if (!item.starQualifier.empty() && !qualifies(src, item.starQualifier))
                    continue;
                any = true;
                for (const Column& c : src.columns) {
                    columns.push_back(Column{c.name, QString(), c.type});
                    const QString colSql = quoteIdent(src.emitted) + u'.' + quoteIdent(c.sql);
                    // Each expanded column is checked against GROUP BY on its own, so a star in a
                    // grouped select fails unless all its columns are grouped.
                    checkGrouped(g, colSql, {colSql}, item.at);
                    items << colSql;
                }
            }
            // A qualifier that matches no source fails as an invalid identifier.
            if (!any)
                fail(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(qualifiedName(item.starQualifier)),
                     item.at);
            continue;
        }
        Ctx ctx;
        ctx.scope = &scope;
        std::vector<QString> bare;
        ctx.bareColumns = &bare;
        // The translation collects the item's bare column references in bare and records in ctx
        // whether an aggregate was seen.
        Out e = expr(*item.expr, ctx);
        checkGrouped(g, e.sql, bare, item.at);
        if (ctx.sawAggregate)
            aggregated = true;
        // The first item that uses a bare column is remembered as the error position for
        // ORA-00937.
        if (!bare.empty() && !firstBare)
            firstBare = item.at;
        // The output name is the alias as written, else the column's own name, else the item's
        // source text through expressionName.
        QString name;
        if (item.hasAlias)
            name = item.alias.name;
        else if (e.isColumn)
            name = e.columnName;
        else
            name = expressionName(item.firstToken, item.lastToken);
        columns.push_back(Column{name, QString(), e.type});
        items << e.sql;
    }
    // Without GROUP BY, aggregates make one group: plain columns have no single value then.
    for (const SelectItem& item : s.items)
        if (item.star && !firstBare)
            firstBare = item.at;
    // The select fails only when an aggregate appears without GROUP BY and some item has bare
    // columns or is a star. Example: SELECT COUNT(*), name FROM t fails at name.
    if (aggregated && !g.grouped() && firstBare)
        fail(QStringLiteral("ORA-00937: not a single-group group function"), *firstBare);
    return items;
}

// Emitted output names: Oracle's at the top, unique ones inside (SQLite renames duplicates
// of a derived table on its own).
void Translator::nameOutputColumns(std::vector<Column>& columns, QStringList& items, bool topLevel)
{
    // Top-level names stay as Oracle reports them, duplicates included. Inside a query, a
    // case-insensitive set adds "#n" to repeats, starting from 2. Example: A, a, A become A, a#2,
    // A#3.
    QSet<QString> used;
    for (size_t i = 0; i < columns.size(); ++i) {
        QString sqlName = columns[i].name;
        if (!topLevel) {
            for (int n = 2; used.contains(sqlName.toUpper()); ++n)
                sqlName = QStringLiteral("%1#%2").arg(columns[i].name).arg(n);
            used.insert(sqlName.toUpper());
        }
        columns[i].sql = sqlName;
        // Each item gets its AS clause here, so items must line up one to one with columns.
        items[static_cast<int>(i)] += QStringLiteral(" AS ") + quoteIdent(sqlName);
    }
}

// WHERE, with (+) conditions moved into their tables' ON clauses.
Joins Translator::outerJoins(const Select& s, Scope& scope)
{
    Joins j;
    if (s.where) {
        std::vector<const Expr*> conjuncts;
        // WHERE is split into its top-level AND terms, and each term is classified on its own.
        splitAnd(*s.where, conjuncts);
        for (const Expr* c : conjuncts) {
            std::set<int> marked, referenced;
            Ctx ctx;
            ctx.scope = &scope;
            // marked collects the ids of the sources carrying a (+) in this term, and referenced
            // collects the ids of all sources the term uses.
            ctx.markersAllowed = true;
            ctx.marked = &marked;
            ctx.referenced = &referenced;
            Out e = expr(*c, ctx);
            // A term with no (+) stays in WHERE.
            if (marked.empty()) {
                j.where.push_back(e.sql);
                continue;
            }
            // A term may mark only one source, and a marked term must not contain a subquery.
            if (marked.size() > 1)
                fail(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"), c->at);
            if (ctx.sawSubquery)
                fail(QStringLiteral("ORA-01799: a column may not be outer-joined to a subquery"), c->at);
            const int target = *marked.begin();
            // The term moves to the ON clause of the marked source. The other sources it
            // references become dependencies that must come before that source in FROM. Example:
            // a.x = b.y(+) puts the term under b with a dependency on a.
            j.onConds[target] << e.sql;
            for (int r : referenced)
                if (r != target)
                    j.deps[target].insert(r);
        }
    }
    // A single table "outer-joined" to nothing: the conditions simply filter it.
    bool anyPlain = false;
    // anyPlain is true when at least one source has no ON conditions.
    for (const Source& src : scope.sources)
        anyPlain = anyPlain || !j.onConds.count(src.id);
    // With a single source that is fully marked, its conditions go back to WHERE and no LEFT JOIN
    // is made. With several sources that are all marked, fromClause fails later with ORA-01416.
    if (!anyPlain && scope.sources.size() == 1) {
        for (const QString& c : j.onConds.begin()->second)
            j.where.push_back(c);
        j.onConds.clear();
    }
    return j;
}

// The FROM clause: the plain sources in their order, each outer-joined one as a LEFT JOIN as
// soon as the sources its conditions name are in.
QString Translator::fromClause(const Scope& scope, Joins& j)
{
    QString from;
    std::set<int> emitted;
    std::vector<const Source*> pending;
    // pending holds the outer-joined sources in FROM order.
    for (const Source& src : scope.sources)
        if (j.onConds.count(src.id))
            pending.push_back(&src);
    auto itemSql = [](const Source& src) { return src.fromSql + QStringLiteral(" AS ") + quoteIdent(src.emitted); };
    // flush emits the first pending source whose dependencies are all emitted, then restarts the
    // scan. The restart is needed because erasing invalidates the iterator and a newly emitted
    // source may make others ready. It stops after a pass that emits nothing.
    auto flush = [&] {
        for (bool progress = true; progress;) {
            progress = false;
            for (auto it = pending.begin(); it != pending.end(); ++it) {
                const Source* p = *it;
                bool ready = true;
                // operator[] adds an empty set for a source without dependencies, which counts as
                // ready at once. This insertion is why j is taken by non-const reference.
                for (int d : j.deps[p->id])
                    ready = ready && emitted.count(d);
                if (!ready)
                    continue;
                from += QStringLiteral("\n  LEFT JOIN ") + itemSql(*p) + QStringLiteral(" ON ") +
                        j.onConds[p->id].join(QStringLiteral(" AND "));
                emitted.insert(p->id);
                pending.erase(it);
                progress = true;
                break;
            }
        }
    };
    // Plain sources are joined by commas in FROM order. After each one, the outer-joined sources
    // it made ready follow as LEFT JOINs. Example: FROM a, b with b marked against a gives "a LEFT
    // JOIN b ON ...".
    for (const Source& src : scope.sources) {
        if (j.onConds.count(src.id))
            continue;
        if (!from.isEmpty())
            from += QStringLiteral(",\n  ");
        from += itemSql(src);
        emitted.insert(src.id);
        flush();
    }
    // A source still pending depends on a source that was never emitted, such as two sources
    // marked against each other: a.x(+) = b.y AND b.z(+) = a.w.
    if (!pending.empty())
        fail(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"), pending.front()->at);
    return from;
}

// ORDER BY of a single select: output columns by name or number, other expressions as they
// are (after DISTINCT only selected ones).
QString Translator::selectOrderBy(const Select& s, Scope& scope, const Grouping& g,
                                  const std::vector<OrderItem>& orderBy, const std::vector<Column>& columns,
                                  const QStringList& itemExprs)
{
    QStringList o;
    for (const OrderItem& item : orderBy) {
        // An output column name or number sorts by position, as in query. Anything else is
        // translated against this select's scope.
        const int ordinal = outputOrdinal(*item.expr, columns);
        if (ordinal > 0) {
            o << QString::number(ordinal) + orderSuffix(item);
        } else {
            Ctx ctx;
            ctx.scope = &scope;
            std::vector<QString> bare;
            ctx.bareColumns = &bare;
            // The DISTINCT check below compares translated text, so an expression counts as
            // selected only if it translates to exactly the SQL of a select-list item.
            const QString e = expr(*item.expr, ctx).sql;
            // Expressions that are not output columns obey the same grouping rule as the select
            // list.
            checkGrouped(g, e, bare, item.expr->at);
            // After DISTINCT only what is selected can order the rows.
            if (s.distinct && !itemExprs.contains(e))
                fail(QStringLiteral("ORA-01791: not a SELECTed expression"), item.expr->at);
            o << e + orderSuffix(item);
        }
    }
    // Reached only with a non-empty list, because select checks the list before calling.
    return QStringLiteral("\nORDER BY ") + o.join(QStringLiteral(", "));
}

// Flattens nested ANDs into their terms, left to right. A parenthesis directly around an AND is
// opened, but any other parenthesized term is kept whole. Example: a AND (b AND c) AND d yields a,
// b, c, d.
void Translator::splitAnd(const Expr& e, std::vector<const Expr*>& out)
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
QString Translator::expressionName(int first, int last) const
{
    // Concatenates the raw text of tokens first to last and stops at the end of the token list.
    // Blanks between tokens are therefore lost, and blanks inside a token, even a quoted literal,
    // are removed on the next line. Example: the tokens sal, *, 12 give SAL*12.
    QString name;
    for (int i = first; i <= last && i < static_cast<int>(m_parsed.tokens.size()); ++i)
        name += m_parsed.tokens[static_cast<size_t>(i)].raw;
    name.remove(QRegularExpression(QStringLiteral("\\s")));
    return name.toUpper();
}

} // namespace db::oracle_dialect
