// The translator's expressions: literals, operators with Oracle's type rules (text compared
// with a DATE through the session's format, numbers with text as numbers, date arithmetic,
// exact division, || with NULL as empty text), CASE, DECODE, aggregates and window functions,
// and Oracle's built-in functions on their SQLite counterparts.
#include "platform/db/oracle_dialect/translator_p.h"

#include <QRegularExpression>

namespace db::oracle_dialect {

// Dispatches on the node's kind and builds the emitted SQL together with what is known statically
// about the value: its type and whether it is a parameter, a literal, a NULL or a plain column.
// The other members read these flags to decide conversions. A kind that no case handles reaches
// the final fail, which never returns.
Out Translator::expr(const Expr& e, Ctx& ctx)
{
    switch (e.kind) {
    case ExprKind::Number: {
        Out o;
        // The number keeps the text it was written with, and isNumberLiteral lets SUBSTR read a
        // literal length from it.
        o.sql = e.text;
        o.type = SType::number();
        o.isNumberLiteral = true;
        return o;
    }
    case ExprKind::String: {
        Out o;
        // The width is the literal's length in characters, so 'abc' is VARCHAR2(3). An empty
        // literal keeps width 0, but it is emitted as NULL and flagged isNull, so later width sums
        // and type unification skip it.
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
        // Only the shape YYYY-MM-DD in digits is checked here.
        static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        if (!re.match(e.text).hasMatch())
            fail(QStringLiteral("ORA-01861: literal does not match format string"), e.at);
        Out o;
        // The date is emitted as quoted text with a midnight time, YYYY-MM-DD 00:00:00, and typed
        // DATE so that comparisons and arithmetic treat it as one.
        o.sql = quoteText(e.text + QStringLiteral(" 00:00:00"));
        o.type = SType::date();
        return o;
    }
    case ExprKind::Parameter: {
        Out o;
        // A bind value is emitted as :name and keeps the Unknown type. isParam lets compareTypes
        // wrap it in ORA_TO_NUMBER when it is compared with a number.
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
        // A parenthesized column no longer counts as a column. compareTypes then treats it like
        // any expression and may convert the other side to a number.
        o.isColumn = false;
        return o;
    }
    case ExprKind::Unary: {
        Out a = expr(*e.args[0], ctx);
        Out o;
        if (e.op == QLatin1String("NOT")) {
            o.sql = QStringLiteral("(NOT ") + a.sql + u')';
        } else {
            // Only a DATE operand fails, inside requireNumber. Text passes the check and is
            // emitted unchanged under the sign.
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
        // The test keeps the Unknown type, like every condition built in this switch.
        o.sql = u'(' + a.sql + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        return o;
    }
    case ExprKind::Like: {
        Out a = expr(*e.args[0], ctx);
        Out p = expr(*e.args[1], ctx);
        Out o;
        // Both operands go through textArg, so a DATE matched with LIKE is first written in the
        // session's date format.
        o.sql = u'(' + textArg(a) + (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + textArg(p);
        if (e.args.size() > 2)
            o.sql += QStringLiteral(" ESCAPE ") + expr(*e.args[2], ctx).sql;
        o.sql += u')';
        return o;
    }
    case ExprKind::Between: {
        Out a = expr(*e.args[0], ctx);
        Out lo = expr(*e.args[1], ctx);
        Out hi = expr(*e.args[2], ctx);
        // The two calls run in order and share a. If the first call turns a text a into a DATE
        // because lo is one, the second call sees a as a DATE and converts hi too.
        compareTypes(a, lo, e);
        compareTypes(a, hi, e);
        Out o;
        o.sql = u'(' + a.sql + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + lo.sql +
                QStringLiteral(" AND ") + hi.sql + u')';
        return o;
    }
    case ExprKind::InList: {
        // The old flag is saved and put back after the items, so only the IN list and its operand
        // are translated as if under OR.
        const bool wasUnderOr = ctx.underOr;
        ctx.underOr = true; // (+) is not allowed in an IN list either
        Out a = expr(*e.args[0], ctx);
        QStringList items;
        for (size_t i = 1; i < e.args.size(); ++i) {
            Out item = expr(*e.args[i], ctx);
            // Each item is compared with the same a, so a conversion made to a.sql for one item
            // stays for the later items and in the emitted SQL.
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
        // A subquery under IN must give exactly one column. Any other count fails before its SQL
        // is used.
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
        // A scalar subquery takes the type of its single column. The declaration is cleared, so
        // declared() derives the name from the kind and width instead.
        o.type = q.columns[0].type;
        o.type.decl.clear();
        return o;
    }
    case ExprKind::Case:
        return caseExpr(e, ctx);
    }
    fail(QStringLiteral("unsupported expression"), e.at);
}

QueryOut Translator::subquery(const QueryExpr& q, Ctx& ctx)
{
    // The flag stays set on the caller's context. The subquery is translated with the current
    // scope as its parent and never as a top-level query.
    ctx.sawSubquery = true;
    return query(q, ctx.scope, false);
}

void Translator::requireNumber(const Out& a, const Expr& e)
{
    // Only DATE is refused. Text and Unknown values pass.
    if (a.type.kind == SType::Date)
        fail(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"), e.at);
}

// A value that takes part in text operations (LIKE, ||): dates as the session writes them.
QString Translator::textArg(const Out& a)
{
    if (a.type.kind == SType::Date)
        return QStringLiteral("ORA_TO_CHAR_DATE(") + a.sql + u')';
    return a.sql;
}

// Oracle converts text compared with a DATE through the session's date format.
void Translator::compareTypes(Out& a, Out& b, const Expr& e, bool numbers)
{
    // Runs in both directions, so it does not matter which side holds the DATE. A NUMBER against a
    // DATE fails. A NULL is left alone. Text, parameters and Unknown values are wrapped in
    // ORA_DATE_ARG and from then on count as DATEs.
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
        // Examples: 1 = :p becomes 1 = ORA_TO_NUMBER(:p). A number column compared with '5'
        // becomes ORA_TO_NUMBER('5'). A number column compared with :p is left to SQLite's
        // affinity. A column on the other side is never wrapped.
        if (number.type.kind != SType::Number || other.isColumn || other.isNull)
            return;
        if (number.isColumn && !other.isStringLiteral)
            return;
        if (other.isParam || other.type.kind == SType::Text) {
            other.sql = QStringLiteral("ORA_TO_NUMBER(") + other.sql + u')';
            other.type = SType::number();
            // After conversion the value is a number and no longer a bare bind value, so no later
            // check treats it as one.
            other.isParam = false;
        }
    };
    // NVL passes false here. Its arguments then get only the DATE conversion, and no text is
    // turned into a number.
    if (numbers) {
        toNumber(a, b);
        toNumber(b, a);
    }
}

Out Translator::binary(const Expr& e, Ctx& ctx)
{
    const QString& op = e.op;
    Out o;
    // Only OR marks its operands as under OR, and the caller's flag is restored after both sides.
    // AND inherits whatever the caller set. The condition keeps the Unknown type.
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
        // Nested || operators become one ORA_CONCAT call with every operand in left-to-right
        // order. The result type's width is the sum of the operands' text widths, capped at 4000.
        // For example, a VARCHAR2(10) joined with a number gives 10 + 40 = 50. NULL operands add
        // nothing.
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
    // A comparison first aligns the operand types through compareTypes, which may rewrite either
    // side's SQL, and then keeps the Unknown type.
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">") ||
        op == QLatin1String("<=") || op == QLatin1String(">=")) {
        compareTypes(a, b, e);
        o.sql = u'(' + a.sql + u' ' + op + u' ' + b.sql + u')';
        return o;
    }
    // Date arithmetic: date ± days, date - date in days.
    if (a.type.kind == SType::Date || b.type.kind == SType::Date) {
        const bool plus = op == QLatin1String("+");
        const bool minus = op == QLatin1String("-");
        // DATE minus DATE is a number of days, computed by ORA_DATE_DIFF.
        if (a.type.kind == SType::Date && b.type.kind == SType::Date && minus) {
            o.sql = QStringLiteral("ORA_DATE_DIFF(") + a.sql + QStringLiteral(", ") + b.sql + u')';
            o.type = SType::number();
            return o;
        }
        const bool dateFirst = a.type.kind == SType::Date;
        const Out& days = dateFirst ? b : a;
        // A day count may be added on either side but subtracted only after the DATE, and it must
        // be neither a DATE nor text. Parameters and Unknown values are accepted. For example, d -
        // 3 becomes ORA_DATE_ADD(d, -(3)), while 3 - d, d + d or d * 2 reach the fail below.
        if ((plus || (minus && dateFirst)) && days.type.kind != SType::Date && days.type.kind != SType::Text) {
            const QString n = minus ? QStringLiteral("-(") + days.sql + u')' : days.sql;
            o.sql = QStringLiteral("ORA_DATE_ADD(") + (dateFirst ? a.sql : b.sql) + QStringLiteral(", ") + n + u')';
            o.type = SType::date();
            return o;
        }
        fail(QStringLiteral("ORA-00932: inconsistent datatypes in date arithmetic (%1)").arg(op), e.at);
    }
    // Any other operator on non-DATE operands is typed NUMBER. Division goes through ORA_DIV. The
    // rest are emitted as written.
    o.type = SType::number();
    if (op == QLatin1String("/"))
        o.sql = QStringLiteral("ORA_DIV(") + a.sql + QStringLiteral(", ") + b.sql + u')';
    else
        o.sql = u'(' + a.sql + u' ' + op + u' ' + b.sql + u')';
    return o;
}

// Only a bare || node is descended into. A parenthesized concatenation is a Paren node, so it
// stays a single operand.
void Translator::flattenConcat(const Expr& e, std::vector<const Expr*>& out)
{
    if (e.kind == ExprKind::Binary && e.op == QLatin1String("||")) {
        flattenConcat(*e.args[0], out);
        flattenConcat(*e.args[1], out);
    } else {
        out.push_back(&e);
    }
}

Out Translator::caseExpr(const Expr& e, Ctx& ctx)
{
    Out o;
    QString sql = QStringLiteral("CASE");
    size_t i = 0;
    Out operand;
    // The argument layout is [operand] then WHEN/THEN pairs then [ELSE]. With an operand, the
    // pairs start at index 1.
    if (e.hasOperand) {
        operand = expr(*e.args[0], ctx);
        sql += u' ' + operand.sql;
        i = 1;
    }
    // end stops before a trailing ELSE, so the loop below reads only full WHEN/THEN pairs.
    const size_t end = e.args.size() - (e.hasElse ? 1 : 0);
    bool typed = false;
    auto takeResult = [&](const Out& r) { unifyResult(o.type, typed, r, e, ResultRule::SameType); };
    for (; i + 1 < end; i += 2) {
        Out w = expr(*e.args[i], ctx);
        // In a simple CASE, each WHEN value is aligned with the operand's type and may be wrapped
        // in a conversion.
        if (e.hasOperand)
            compareTypes(operand, w, e);
        Out t = expr(*e.args[i + 1], ctx);
        // Every THEN result is checked against the result type under the CASE rule, which allows
        // only one type family.
        takeResult(t);
        sql += QStringLiteral(" WHEN ") + w.sql + QStringLiteral(" THEN ") + t.sql;
    }
    if (e.hasElse) {
        Out el = expr(*e.args.back(), ctx);
        takeResult(el);
        sql += QStringLiteral(" ELSE ") + el.sql;
    }
    // o.type is whatever unifyResult settled on. If every result is NULL, it stays Unknown.
    o.sql = sql + QStringLiteral(" END");
    return o;
}

// The type of a CASE or a DECODE from its results: the first one that is not NULL gives it, and
// texts take the widest width. Oracle wants every result of a CASE in that type family; DECODE
// converts the other results to it, which text and numbers allow (a text that is no number
// fails when it is returned) but a DATE and a number do not.
void Translator::unifyResult(SType& type, bool& typed, const Out& r, const Expr& e, ResultRule rule)
{
    // The first result that is not NULL fixes the kind. A NULL result before it leaves typed false
    // and changes nothing.
    if (!typed && !r.isNull) {
        type = r.type;
        type.decl.clear();
        typed = true;
        return;
    }
    // Two texts widen to the larger width, so 'ab' and 'abcde' give VARCHAR2(5).
    if (type.kind == SType::Text && r.type.kind == SType::Text) {
        type.width = std::max(type.width, r.type.width);
        return;
    }
    // NULL results, Unknown types on either side and matching kinds are all accepted without a
    // change.
    if (r.isNull || type.kind == SType::Unknown || r.type.kind == SType::Unknown || type.kind == r.type.kind)
        return;
    const bool dateAndNumber = (type.kind == SType::Date && r.type.kind == SType::Number) ||
                               (type.kind == SType::Number && r.type.kind == SType::Date);
    // CASE refuses every mix that gets this far. DECODE refuses only DATE with NUMBER, and lets
    // text and numbers mix.
    if (rule == ResultRule::SameType)
        fail(QStringLiteral("ORA-00932: inconsistent datatypes in the results of CASE"), e.at);
    if (dateAndNumber)
        fail(QStringLiteral("ORA-00932: inconsistent datatypes in the results of DECODE"), e.at);
}

void Translator::argCount(const Expr& e, size_t min, size_t max)
{
    // A * argument counts as a wrong number of arguments, since only aggregate() accepts it.
    if (e.args.size() < min || e.args.size() > max || e.star)
        fail(QStringLiteral("ORA-00909: invalid number of arguments for %1").arg(qualifiedName(e.names)), e.at);
}

QString Translator::window(const Expr& e, Ctx& ctx)
{
    // Without OVER the result is empty, so callers can append it unconditionally.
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

Out Translator::call(const Expr& e, Ctx& ctx)
{
    const QString name = qualifiedName(e.names);
    // Only a single unquoted name can be a built-in. A quoted or qualified "COUNT" goes to the
    // routine registry instead.
    const bool builtin = e.names.size() == 1 && !e.names[0].quoted;
    // Aggregates and window functions
    static const QSet<QString> aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"),
                                             QStringLiteral("MAX"), QStringLiteral("AVG")};
    static const QSet<QString> ranking = {QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"),
                                          QStringLiteral("DENSE_RANK")};
    if (builtin && aggregates.contains(name))
        return aggregate(e, ctx, name);
    if (builtin && ranking.contains(name)) {
        if (!e.over)
            fail(QStringLiteral("ORA-30484: missing window specification for %1").arg(name), e.at);
        // Ranking functions take no arguments. The name is emitted in lower case with its window.
        argCount(e, 0, 0);
        Out o;
        o.sql = name.toLower() + QStringLiteral("()") + window(e, ctx);
        o.type = SType::number();
        return o;
    }
    // Any other function with OVER is refused here, after aggregates and ranking functions have
    // been handled.
    if (e.over)
        unsupported(QStringLiteral("window clause on %1").arg(name), e.at);
    if (e.distinct || e.star)
        fail(QStringLiteral("ORA-30482: DISTINCT or * not allowed for %1").arg(name), e.at);

    std::vector<Out> args;
    // All arguments are translated before the name is looked up, so errors inside the arguments
    // surface first.
    for (const ExprPtr& a : e.args)
        args.push_back(expr(*a, ctx));
    if (builtin) {
        // A built-in name that builtinFunction does not know falls through to the registry, and
        // then to ORA-00904.
        if (std::optional<Out> o = builtinFunction(e, name, args))
            return *o;
    }
    if (auto r = RoutineRegistry::find(name))
        return routineCall(*r, std::move(args), e);
    fail(QStringLiteral("ORA-00904: %1: invalid identifier").arg(dotted(e.names)), e.at);
}

// COUNT, SUM, MIN, MAX, AVG: as aggregates, or as window functions with OVER.
Out Translator::aggregate(const Expr& e, Ctx& ctx, const QString& name)
{
    Out o;
    QString inner;
    // Only COUNT accepts *. The other four fail with ORA-00936.
    if (e.star) {
        if (name != QLatin1String("COUNT"))
            fail(QStringLiteral("ORA-00936: missing expression in %1(*)").arg(name), e.at);
        inner = QStringLiteral("*");
        o.type = SType::number();
    } else {
        argCount(e, 1, 1);
        // The argument is translated with a raised depth, so columns inside it are not taken as
        // used outside aggregates.
        ++ctx.aggregateDepth;
        Out a = expr(*e.args[0], ctx);
        --ctx.aggregateDepth;
        inner = (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + a.sql;
        // MIN and MAX keep their argument's type, for example a DATE stays a DATE. COUNT, SUM and
        // AVG are typed NUMBER.
        o.type = (name == QLatin1String("MIN") || name == QLatin1String("MAX")) ? a.type : SType::number();
        o.type.decl.clear();
    }
    // DISTINCT is allowed in a plain aggregate but refused with OVER.
    if (e.distinct && e.over)
        unsupported(QStringLiteral("DISTINCT in a window function"), e.at);
    // Only an aggregate without OVER marks the select as aggregated. A window function does not.
    if (!e.over)
        ctx.sawAggregate = true;
    o.sql = name.toLower() + u'(' + inner + u')' + window(e, ctx);
    return o;
}

// Oracle's scalar built-ins on their SQLite functions, with Oracle's result types; nothing
// when the name is none of them.
std::optional<Out> Translator::builtinFunction(const Expr& e, const QString& name, std::vector<Out>& args)
{
    // Emits sqlName over the translated arguments with the given result type. With textArgs set,
    // DATE arguments are written through the session's date format.
    auto fn = [&](const QString& sqlName, const SType& type, bool textArgs = false) {
        QStringList a;
        for (const Out& x : args)
            a << (textArgs ? textArg(x) : x.sql);
        Out o;
        o.sql = sqlName + u'(' + a.join(QStringLiteral(", ")) + u')';
        o.type = type;
        return o;
    };

    if (name == QLatin1String("NVL")) {
        argCount(e, 2, 2);
        // The type comes from the first argument unless it is Unknown. For text, the width is the
        // larger text width, so NVL(VARCHAR2(5), 0) gives VARCHAR2(40).
        compareTypes(args[0], args[1], e, false);
        Out o = fn(QStringLiteral("COALESCE"), args[0].type.kind != SType::Unknown ? args[0].type : args[1].type);
        o.type.decl.clear();
        if (o.type.kind == SType::Text)
            o.type.width = std::max(args[0].type.textWidth(), args[1].type.textWidth());
        return o;
    }
    if (name == QLatin1String("NVL2")) {
        argCount(e, 3, 3);
        Out o;
        o.sql =
            QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(args[0].sql, args[1].sql, args[2].sql);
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
        // A literal length narrows the width, clamped between 1 and the source's width. For a
        // VARCHAR2(20) argument, a length of 5 gives 5, 30 gives 20 and 0 gives 1.
        if (args.size() > 2 && args[2].isNumberLiteral)
            width = std::max(1, std::min(width, args[2].sql.toInt()));
        return fn(QStringLiteral("ORA_SUBSTR"), SType::text(width), true);
    }
    if (name == QLatin1String("TO_CHAR")) {
        argCount(e, 1, 2);
        if (args[0].type.kind == SType::Date)
            return fn(QStringLiteral("ORA_TO_CHAR_DATE"), SType::text(75));
        int width = args[0].type.textWidth();
        // The width is read from the literal's raw text, minus a leading FM, plus one. For
        // example, '999.99' gives 7 and 'FM9990' gives 5. Any other format argument keeps the
        // first argument's text width.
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
        // REPLACE is typed at the full 4000, since the replacement can make the text longer than
        // its source.
        return fn(QStringLiteral("ORA_REPLACE"), SType::text(4000), true);
    }
    if (name == QLatin1String("TRIM") || name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM")) {
        // TRIM takes one argument, while LTRIM and RTRIM accept an optional second one. The
        // emitted function is the name prefixed with ORA_.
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
        // ROUND of a DATE is refused, while TRUNC of a DATE goes to ORA_TRUNC_DATE and stays a
        // DATE.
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
    if (name == QLatin1String("ADD_MONTHS")) {
        argCount(e, 2, 2);
        return fn(QStringLiteral("ORA_ADD_MONTHS"), SType::date());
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
        // GREATEST and LEAST map to SQLite's max and min over the arguments, typed as the first
        // argument.
        Out o = fn(name == QLatin1String("GREATEST") ? QStringLiteral("max") : QStringLiteral("min"), args[0].type);
        o.type.decl.clear();
        return o;
    }
    // Returning nothing lets call try the routine registry next.
    return std::nullopt;
}

// DECODE(x, s1, r1, ..., [default]): NULL matches NULL, and x and the searches compare as the
// first search's type (numbers as numbers).
Out Translator::decode(const Expr& e, std::vector<Out>& args)
{
    // x is a copy, so the conversions below leave args[0] untouched. A NUMBER first search
    // converts x to a number. A text first search turns a number x into text of width 40.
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
    auto takeResult = [&](const Out& r) { unifyResult(o.type, typed, r, e, ResultRule::FirstResultType); };
    size_t i = 1;
    // The loop reads search/result pairs from index 1. A leftover argument is the default. For
    // example, DECODE(x, 1, 'a', 2, 'b', 'z') has 6 arguments: the pairs sit at 1–2 and 3–4, and
    // index 5 is the ELSE. With 5 arguments there is no default.
    for (; i + 1 < args.size(); i += 2) {
        Out s = args[i];
        // Each search compares with a fresh copy of x, so a conversion made for one search does
        // not carry over to the next.
        Out xx = x;
        compareTypes(xx, s, e);
        // When the first search is a number, every later search that is not a number and not NULL
        // is converted too.
        if (first.type.kind == SType::Number && s.type.kind != SType::Number && !s.isNull)
            s.sql = QStringLiteral("ORA_TO_NUMBER(") + s.sql + u')';
        // IS rather than = makes a NULL x match a NULL search, as DECODE requires.
        sql += QStringLiteral(" WHEN %1 IS %2 THEN %3").arg(xx.sql, s.sql, args[i + 1].sql);
        takeResult(args[i + 1]);
    }
    if (i < args.size()) {
        sql += QStringLiteral(" ELSE ") + args[i].sql;
        // The default result takes part in the type, like every other result.
        takeResult(args[i]);
    }
    o.sql = sql + QStringLiteral(" END");
    return o;
}

} // namespace db::oracle_dialect
