// The recursive-descent parser of the Oracle SQL subset: queries with their clauses,
// expressions by precedence, INSERT, DELETE, SET ROLE and anonymous blocks calling procedures.
#include "platform/db/oracle_dialect/parser.h"

#include "platform/db/db_error.h"

#include <QSet>

#include <algorithm>

namespace db::oracle_dialect {

namespace {

// Words that end a select item or a FROM item instead of naming it.
const QSet<QString>& reservedWords()
{
    // Held in a function-local static set, so it is built once on first use. optionalAlias refuses
    // these words as aliases, which lets "SELECT a FROM t" end the item at FROM instead of taking
    // FROM as the alias of a. primary refuses them as expressions, except ALL.
    static const QSet<QString> words = {
        QStringLiteral("FROM"),      QStringLiteral("WHERE"),    QStringLiteral("GROUP"),   QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),     QStringLiteral("UNION"),    QStringLiteral("MINUS"),   QStringLiteral("INTERSECT"),
        QStringLiteral("AND"),       QStringLiteral("OR"),       QStringLiteral("NOT"),     QStringLiteral("IN"),
        QStringLiteral("IS"),        QStringLiteral("LIKE"),     QStringLiteral("BETWEEN"), QStringLiteral("CONNECT"),
        QStringLiteral("START"),     QStringLiteral("JOIN"),     QStringLiteral("INNER"),   QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),     QStringLiteral("CROSS"),   QStringLiteral("NATURAL"),
        QStringLiteral("ON"),        QStringLiteral("USING"),    QStringLiteral("FOR"),     QStringLiteral("WHEN"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),     QStringLiteral("END"),     QStringLiteral("AS"),
        QStringLiteral("SELECT"),    QStringLiteral("DISTINCT"), QStringLiteral("ALL"),     QStringLiteral("BY"),
        QStringLiteral("ASC"),       QStringLiteral("DESC"),     QStringLiteral("NULLS"),   QStringLiteral("WITH"),
        QStringLiteral("INTO"),      QStringLiteral("VALUES"),   QStringLiteral("SET"),     QStringLiteral("UNIQUE"),
        QStringLiteral("PIVOT"),     QStringLiteral("UNPIVOT"),  QStringLiteral("MODEL"),   QStringLiteral("ESCAPE"),
        QStringLiteral("PARTITION"), QStringLiteral("SAMPLE"),   QStringLiteral("LATERAL"),
    };
    return words;
}

// Single-pass recursive-descent parser over a token vector built up front. Each grammar rule reads
// through peek and advances through take. Every error is thrown as a DatabaseError from fail, so a
// parse either returns a whole statement or throws.
class Parser {
public:
    // The source text is kept beside the tokens because SET ROLE ... IDENTIFIED BY reads the
    // password from the raw text by token offset rather than from tokens.
    explicit Parser(const QString& sql) : m_sql(sql), m_tokens(tokenize(sql)) { }

    ParsedStatement run()
    {
        ParsedStatement out;
        out.statement = statement();
        // The tokens are moved into the result because expression and select-item nodes record
        // firstToken and lastToken as indexes into this vector. The parser must not be used after
        // run.
        out.tokens = std::move(m_tokens);
        return out;
    }

private:
    const Token& peek(int ahead = 0) const
    {
        // The index is clamped to the last token, so looking ahead past the end returns the final
        // token again instead of reading out of range.
        const size_t i = std::min(m_pos + static_cast<size_t>(ahead), m_tokens.size() - 1);
        return m_tokens[i];
    }
    // Returns the current token and advances, but never past the last token. Repeated takes at the
    // end keep returning the final token.
    const Token& take()
    {
        const Token& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    int index() const { return static_cast<int>(m_pos); }
    static Where at(const Token& t) { return Where{t.line, t.column}; }

    // Renders a token for error messages: End as words, strings in single quotes, parameters with
    // a leading colon, and anything else in double quotes using its raw spelling. Text over 60
    // characters keeps its first 60 plus "...", so a 100-character literal shows as 63 characters.
    static QString describe(const Token& t)
    {
        // a runaway literal is cut: the message names the place, not the whole text
        auto cut = [](const QString& s) { return s.size() <= 60 ? s : s.left(60) + QStringLiteral("..."); };
        switch (t.kind) {
        case TokenKind::End:
            return QStringLiteral("end of statement");
        case TokenKind::String:
            return QStringLiteral("'%1'").arg(cut(t.text));
        case TokenKind::Parameter:
            return QStringLiteral(":%1").arg(cut(t.text));
        default:
            return QStringLiteral("\"%1\"").arg(cut(t.raw));
        }
    }

    // Every parse error goes through here, so every message ends with the token's line and column
    // from positionText.
    [[noreturn]] void fail(const QString& message, const Token& t) const
    {
        throw DatabaseError(QStringLiteral("%1 at %2").arg(message, positionText(t.line, t.column)));
    }
    [[noreturn]] void unexpected(const Token& t, const QString& expected) const
    {
        fail(QStringLiteral("ORA-00900: %1 expected, found %2").arg(expected, describe(t)), t);
    }
    [[noreturn]] void unsupported(const QString& construct, const Token& t) const
    {
        fail(QStringLiteral("unsupported SQL construct: %1").arg(construct), t);
    }

    // One more level of nesting for the life of the guard; too deep a statement fails here,
    // before the recursion can exhaust the stack.
    class Nesting {
    public:
        // The counter is checked before it is incremented. If the constructor throws, no
        // destructor runs and m_nesting stays balanced. Every guard that is built decrements on
        // scope exit, including when an exception unwinds through it.
        Nesting(Parser& p) : m_p(p)
        {
            if (m_p.m_nesting >= kMaxNesting)
                m_p.fail(QStringLiteral("statement nested too deeply (more than %1 levels)").arg(kMaxNesting),
                         m_p.peek());
            ++m_p.m_nesting;
        }
        ~Nesting() { --m_p.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_p;
    };

    // Binary chains such as a + b + c are parsed in loops rather than by recursion, so Nesting
    // does not bound them. This tree-depth limit bounds them instead: each binary node is one
    // level deeper than its deeper operand.
    void checkDepth(Expr& e, const Token& t) const
    {
        if (e.depth > kMaxExpressionDepth)
            fail(QStringLiteral("expression too long or too deeply nested (more than %1 levels)")
                     .arg(kMaxExpressionDepth),
                 t);
    }

    bool acceptWord(const char* w)
    {
        if (peek().isWord(w)) {
            take();
            return true;
        }
        return false;
    }
    bool acceptOp(const char* op)
    {
        if (peek().isOp(op)) {
            take();
            return true;
        }
        return false;
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w))
            unexpected(peek(), QString::fromLatin1(w));
    }
    void expectOp(const char* op)
    {
        if (!acceptOp(op))
            unexpected(peek(), QStringLiteral("\"%1\"").arg(QLatin1String(op)));
    }

    // Recognises the Oracle outer-join marker as three separate tokens "(", "+", ")". nameOrCall
    // uses it to tell t.col(+) apart from a function call.
    bool atOuterMark() const { return peek().isOp("(") && peek(1).isOp("+") && peek(2).isOp(")"); }

    bool isIdentToken(const Token& t) const { return t.is(TokenKind::QuotedIdentifier) || t.is(TokenKind::Identifier); }
    Ident ident(const char* what)
    {
        const Token& t = peek();
        if (!isIdentToken(t))
            unexpected(t, QString::fromLatin1(what));
        take();
        return Ident{t.text, t.is(TokenKind::QuotedIdentifier)};
    }
    // Takes further parts only while "." is followed by an identifier, so "t.*" stops before the
    // dot and selectItem can handle the star. A following "@" is refused.
    std::vector<Ident> dottedName(const char* what)
    {
        std::vector<Ident> names{ident(what)};
        while (peek().isOp(".") && isIdentToken(peek(1))) {
            take();
            names.push_back(ident(what));
        }
        if (peek().isOp("@"))
            unsupported(QStringLiteral("database link"), peek());
        return names;
    }
    // An alias after a select item or a FROM item, when one is written.
    bool optionalAlias(Ident& alias, bool allowAs)
    {
        if (allowAs && acceptWord("AS")) {
            alias = ident("alias");
            return true;
        }
        const Token& t = peek();
        if (t.is(TokenKind::QuotedIdentifier) || (t.is(TokenKind::Identifier) && !reservedWords().contains(t.text))) {
            take();
            alias = Ident{t.text, t.is(TokenKind::QuotedIdentifier)};
            return true;
        }
        return false;
    }

    // Allows one trailing semicolon when semicolonAllowed is set, then requires End. Leftover
    // tokens that begin a known unsupported clause get a specific message. Any other leftover gets
    // ORA-00933.
    void endOfStatement(bool semicolonAllowed)
    {
        if (semicolonAllowed)
            acceptOp(";");
        if (!peek().is(TokenKind::End)) {
            const Token& t = peek();
            if (t.isWord("CONNECT") || t.isWord("START"))
                unsupported(QStringLiteral("hierarchical query (%1)").arg(t.text), t);
            if (t.isWord("FOR"))
                unsupported(QStringLiteral("FOR UPDATE"), t);
            if (t.isWord("JOIN") || t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("INNER") || t.isWord("FULL") ||
                t.isWord("CROSS") || t.isWord("NATURAL"))
                unsupported(QStringLiteral("JOIN syntax (%1)").arg(t.text), t);
            fail(QStringLiteral("ORA-00933: SQL command not properly ended near %1").arg(describe(t)), t);
        }
    }

    // The first token picks the statement kind. A leading "(" is treated as a parenthesised query.
    Statement statement()
    {
        const Token& first = peek();
        Statement s;
        s.at = at(first);
        if (first.isWord("SELECT") || first.isOp("(")) {
            s.kind = Statement::Kind::Query;
            s.query = queryExpr();
            endOfStatement(true);
        } else if (first.isWord("INSERT")) {
            take();
            expectWord("INTO");
            s.kind = Statement::Kind::Insert;
            s.table = dottedName("table name");
            // A "(" directly followed by SELECT is the source query, not a column list. So "INSERT
            // INTO t (SELECT ...)" reaches queryExpr.
            if (peek().isOp("(") && !peek(1).isWord("SELECT")) {
                take();
                do {
                    s.columns.push_back(ident("column name"));
                } while (acceptOp(","));
                expectOp(")");
            }
            if (acceptWord("VALUES")) {
                expectOp("(");
                do {
                    s.values.push_back(expr());
                } while (acceptOp(","));
                expectOp(")");
            } else if (peek().isWord("SELECT") || peek().isOp("(")) {
                s.query = queryExpr();
            } else {
                unexpected(peek(), QStringLiteral("VALUES or SELECT"));
            }
            endOfStatement(true);
        } else if (first.isWord("DELETE")) {
            take();
            // FROM is optional after DELETE, as in Oracle.
            acceptWord("FROM");
            s.kind = Statement::Kind::Delete;
            s.table = dottedName("table name");
            s.hasAlias = optionalAlias(s.alias, false);
            if (acceptWord("WHERE"))
                s.where = expr();
            endOfStatement(true);
        } else if (first.isWord("BEGIN")) {
            take();
            s.kind = Statement::Kind::Block;
            // The block body may contain only procedure calls, each ending with ";". Control
            // keywords and any token that is not an identifier are refused before a call is
            // parsed.
            while (!peek().isWord("END")) {
                if (peek().is(TokenKind::End))
                    unexpected(peek(), QStringLiteral("END"));
                if (!isIdentToken(peek()) || peek().isWord("DECLARE") || peek().isWord("IF") ||
                    peek().isWord("BEGIN") || peek().isWord("NULL") || peek().isWord("FOR") || peek().isWord("LOOP"))
                    unsupported(QStringLiteral("PL/SQL statement %1 (only procedure calls are supported)")
                                    .arg(describe(peek())),
                                peek());
                RoutineCall call;
                call.at = at(peek());
                call.names = dottedName("procedure name");
                if (peek().isOp(":="))
                    unsupported(QStringLiteral("PL/SQL assignment"), peek());
                // Parentheses are optional, and "()" gives a call with no arguments. Named
                // notation (name => value) is refused.
                if (acceptOp("(")) {
                    if (!acceptOp(")")) {
                        do {
                            if (isIdentToken(peek()) && peek(1).isOp("=>"))
                                unsupported(QStringLiteral("named argument"), peek());
                            call.args.push_back(expr());
                        } while (acceptOp(","));
                        expectOp(")");
                    }
                }
                expectOp(";");
                s.calls.push_back(std::move(call));
            }
            take(); // END
            // After END, the ";" is mandatory and must be the last token.
            if (!acceptOp(";"))
                unexpected(peek(), QStringLiteral("\";\" after END"));
            if (!peek().is(TokenKind::End))
                fail(QStringLiteral("ORA-06550: text after END; near %1").arg(describe(peek())), peek());
        } else if (first.isWord("SET") && peek(1).isWord("ROLE")) {
            take();
            take();
            s.kind = Statement::Kind::SetRole;
            s.role = ident("role name");
            if (peek().isWord("IDENTIFIED")) {
                take();
                const Token& by = peek();
                expectWord("BY");
                // The password is taken from the text as written (it may start with a digit).
                QString rest = m_sql.mid(by.offset + by.raw.size()).trimmed();
                if (rest.endsWith(u';'))
                    rest.chop(1);
                rest = rest.trimmed();
                if (rest.size() >= 2 && rest.startsWith(u'"') && rest.endsWith(u'"'))
                    rest = rest.mid(1, rest.size() - 2);
                if (rest.isEmpty() || std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); }))
                    fail(QStringLiteral("ORA-00988: missing or invalid password(s)"), by);
                s.password = rest;
                s.hasPassword = true;
                return s;
            }
            endOfStatement(true);
        } else if (first.is(TokenKind::Identifier)) {
            // Statement words listed here get an "unsupported" message. Any other leading
            // identifier is reported as an invalid statement.
            static const QSet<QString> known = {
                QStringLiteral("UPDATE"),  QStringLiteral("MERGE"),    QStringLiteral("WITH"),
                QStringLiteral("CREATE"),  QStringLiteral("ALTER"),    QStringLiteral("DROP"),
                QStringLiteral("DECLARE"), QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"),
                QStringLiteral("COMMIT"),  QStringLiteral("ROLLBACK"), QStringLiteral("CALL"),
                QStringLiteral("LOCK"),    QStringLiteral("EXPLAIN")};
            if (known.contains(first.text))
                unsupported(QStringLiteral("%1 statement").arg(first.text), first);
            fail(QStringLiteral("ORA-00900: invalid SQL statement %1").arg(describe(first)), first);
        } else {
            fail(QStringLiteral("ORA-00900: invalid SQL statement %1").arg(describe(first)), first);
        }
        return s;
    }

    // query: term { set-op term } [ORDER BY ...]
    std::shared_ptr<QueryExpr> queryExpr()
    {
        // The guard also bounds subqueries, since each nested query passes through here.
        Nesting level(*this);
        auto q = std::make_shared<QueryExpr>();
        q->at = at(peek());
        // branches and setOps run in parallel, and setOps[i] joins branches[i] and branches[i +
        // 1]. The ORDER BY parsed below belongs to the whole compound, not to the last branch.
        q->branches.push_back(queryTerm());
        for (;;) {
            QString op;
            if (acceptWord("UNION"))
                op = acceptWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
            else if (acceptWord("MINUS"))
                op = QStringLiteral("MINUS");
            else if (acceptWord("INTERSECT"))
                op = QStringLiteral("INTERSECT");
            else
                break;
            // refused as the term past the limit begins, before it is parsed or translated
            if (static_cast<int>(q->branches.size()) >= kMaxCompoundTerms)
                fail(QStringLiteral("too many terms in compound SELECT (more than %1 queries joined by UNION, "
                                    "INTERSECT or MINUS)")
                         .arg(kMaxCompoundTerms),
                     peek());
            // The operator is recorded only after the limit check, so a refused statement never
            // reaches the translator.
            q->setOps.push_back(op);
            q->branches.push_back(queryTerm());
        }
        if (peek().isWord("ORDER")) {
            take();
            if (peek().isWord("SIBLINGS"))
                unsupported(QStringLiteral("ORDER SIBLINGS BY"), peek());
            expectWord("BY");
            q->orderBy = orderList();
        }
        return q;
    }

    // Parses one SELECT of a possible compound query.
    std::unique_ptr<Select> queryTerm()
    {
        if (peek().isOp("(")) {
            const Token& open = take();
            auto inner = queryExpr();
            expectOp(")");
            // A parenthesised term is unwrapped and its parentheses are dropped. This is accepted
            // only when it holds exactly one SELECT with no ORDER BY, because a grouped set
            // operation cannot be represented as a branch.
            if (inner->branches.size() != 1 || !inner->orderBy.empty())
                unsupported(QStringLiteral("parenthesised set operation or ORDER BY inside a set operation"), open);
            return std::move(inner->branches.front());
        }
        if (peek().isWord("WITH"))
            unsupported(QStringLiteral("WITH clause"), peek());
        if (!peek().isWord("SELECT"))
            unexpected(peek(), QStringLiteral("SELECT"));
        auto s = std::make_unique<Select>();
        s->at = at(take());
        // UNIQUE is a synonym of DISTINCT. An explicit ALL is consumed and changes nothing.
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
            s->distinct = true;
        else
            acceptWord("ALL");
        do {
            s->items.push_back(selectItem());
        } while (acceptOp(","));
        if (peek().isWord("INTO"))
            unsupported(QStringLiteral("SELECT INTO"), peek());
        expectWord("FROM");
        do {
            s->from.push_back(fromItem());
        } while (acceptOp(","));
        const Token& t = peek();
        // After the comma-separated FROM list, an ANSI join keyword is refused with a hint to
        // write the join condition in WHERE.
        if (t.isWord("JOIN") || t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("INNER") || t.isWord("FULL") ||
            t.isWord("CROSS") || t.isWord("NATURAL"))
            unsupported(QStringLiteral("JOIN syntax (%1); write the join in WHERE").arg(t.text), t);
        if (acceptWord("WHERE"))
            s->where = expr();
        if (peek().isWord("CONNECT") || peek().isWord("START"))
            unsupported(QStringLiteral("hierarchical query (%1)").arg(peek().text), peek());
        if (peek().isWord("GROUP")) {
            take();
            expectWord("BY");
            if (peek().isWord("ROLLUP") || peek().isWord("CUBE") || peek().isWord("GROUPING"))
                unsupported(peek().text, peek());
            do {
                s->groupBy.push_back(expr());
            } while (acceptOp(","));
        }
        if (acceptWord("HAVING"))
            s->having = expr();
        return s;
    }

    // firstToken and lastToken are inclusive indexes into the token vector. lastToken is set
    // before the alias is read, so the range covers only the item itself.
    SelectItem selectItem()
    {
        SelectItem item;
        item.at = at(peek());
        item.firstToken = index();
        if (peek().isOp("*")) {
            take();
            item.star = true;
            item.lastToken = index() - 1;
            return item;
        }
        // t.* or schema.t.*
        {
            // Looks ahead without consuming tokens. For s.t.* the scan counts parts = 2 and finds
            // "*". The qualifiers [s, t] are then taken along with their dots, followed by the
            // star. For t.col the scan finds no star, nothing is consumed, and the item is parsed
            // as an expression.
            size_t p = m_pos;
            int parts = 0;
            while (p + 1 < m_tokens.size() && isIdentToken(m_tokens[p]) && m_tokens[p + 1].isOp(".")) {
                p += 2;
                ++parts;
            }
            if (parts > 0 && p < m_tokens.size() && m_tokens[p].isOp("*")) {
                for (int i = 0; i < parts; ++i) {
                    item.starQualifier.push_back(ident("name"));
                    take();
                }
                take();
                item.star = true;
                item.lastToken = index() - 1;
                return item;
            }
        }
        item.expr = expr();
        item.lastToken = index() - 1;
        item.hasAlias = optionalAlias(item.alias, true);
        return item;
    }

    FromItem fromItem()
    {
        FromItem f;
        f.at = at(peek());
        // Only a subquery may appear in parentheses. "(t1 JOIN t2 ...)" or any other parenthesised
        // FROM item is refused.
        if (peek().isOp("(")) {
            const Token& open = take();
            if (!peek().isWord("SELECT") && !peek().isOp("("))
                unsupported(QStringLiteral("parenthesised join"), open);
            f.subquery = queryExpr();
            expectOp(")");
        } else if (peek().isWord("TABLE") && peek(1).isOp("(")) {
            unsupported(QStringLiteral("TABLE() collection expression"), peek());
        } else if (peek().isWord("LATERAL")) {
            unsupported(QStringLiteral("LATERAL inline view"), peek());
        } else {
            f.table = dottedName("table name");
            // At most schema.table is accepted, so a.b.c fails.
            if (f.table.size() > 2)
                fail(QStringLiteral("ORA-00933: table name with more than two parts"), peek());
        }
        if (peek().isWord("SAMPLE") || peek().isWord("PARTITION"))
            unsupported(peek().text, peek());
        f.hasAlias = optionalAlias(f.alias, false);
        if (peek().isWord("AS"))
            fail(QStringLiteral("ORA-00933: AS is not allowed before a table alias"), peek());
        return f;
    }

    // Shared by the query's ORDER BY and a window's ORDER BY.
    std::vector<OrderItem> orderList()
    {
        std::vector<OrderItem> items;
        do {
            OrderItem o;
            o.expr = expr();
            if (acceptWord("DESC"))
                o.descending = true;
            else
                acceptWord("ASC");
            // nulls is set to 1 for NULLS FIRST and to 2 for NULLS LAST, and otherwise keeps its
            // default.
            if (acceptWord("NULLS")) {
                if (acceptWord("FIRST"))
                    o.nulls = 1;
                else if (acceptWord("LAST"))
                    o.nulls = 2;
                else
                    unexpected(peek(), QStringLiteral("FIRST or LAST"));
            }
            items.push_back(std::move(o));
        } while (acceptOp(","));
        return items;
    }

    // make records the start of a node, and finish must be called only after all of its tokens and
    // children are consumed. finish sets lastToken to the last consumed index, derives depth from
    // the children, and applies the depth limit.
    ExprPtr make(ExprKind k, const Token& t, int first)
    {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->at = at(t);
        e->firstToken = first;
        return e;
    }
    void finish(Expr& e)
    {
        e.lastToken = index() - 1;
        for (const ExprPtr& a : e.args)
            e.depth = std::max(e.depth, a->depth + 1);
        checkDepth(e, peek());
    }

    // The depth is checked before the operands are attached, so a chain that is too long fails at
    // the operator where it crosses the limit. The node spans from its left operand's first token
    // to its right operand's last token.
    ExprPtr binary(const QString& op, ExprPtr l, ExprPtr r)
    {
        auto e = std::make_unique<Expr>();
        e->depth = std::max(l->depth, r->depth) + 1;
        checkDepth(*e, peek());
        e->kind = ExprKind::Binary;
        e->op = op;
        e->at = l->at;
        e->firstToken = l->firstToken;
        e->lastToken = r->lastToken;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }

public:
    // Precedence from loosest to tightest is OR, AND, NOT, predicate, additive (+ - ||),
    // multiplicative (* /), unary sign, and primary. Binary levels loop left-associatively: a - b
    // - c parses as (a - b) - c.
    ExprPtr expr()
    {
        Nesting level(*this);
        return orExpr();
    }

private:
    ExprPtr orExpr()
    {
        ExprPtr l = andExpr();
        while (acceptWord("OR"))
            l = binary(QStringLiteral("OR"), std::move(l), andExpr());
        return l;
    }
    ExprPtr andExpr()
    {
        ExprPtr l = notExpr();
        while (acceptWord("AND"))
            l = binary(QStringLiteral("AND"), std::move(l), notExpr());
        return l;
    }
    ExprPtr notExpr()
    {
        // NOT recurses on itself under a Nesting guard, so NOT NOT x is valid and long runs of NOT
        // are bounded.
        if (peek().isWord("NOT")) {
            const int first = index();
            const Token& t = take();
            auto e = make(ExprKind::Unary, t, first);
            e->op = QStringLiteral("NOT");
            Nesting level(*this);
            e->args.push_back(notExpr());
            finish(*e);
            return e;
        }
        return predicate();
    }

    ExprPtr predicate()
    {
        const int first = index();
        const Token& startTok = peek();
        ExprPtr l = additive();
        const Token& t = peek();
        // At most one comparison is taken, so a = b = c leaves the second "=" unparsed and
        // endOfStatement rejects it. != and ^= are stored as <>.
        static const char* const comps[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        for (const char* c : comps) {
            if (t.isOp(c)) {
                take();
                if (peek().isWord("ANY") || peek().isWord("ALL") || peek().isWord("SOME"))
                    unsupported(QStringLiteral("%1 comparison").arg(peek().text), peek());
                QString op = QString::fromLatin1(c);
                if (op == QLatin1String("!=") || op == QLatin1String("^="))
                    op = QStringLiteral("<>");
                return binary(op, std::move(l), additive());
            }
        }
        if (t.isWord("IS")) {
            take();
            auto e = make(ExprKind::IsNull, startTok, first);
            e->negated = acceptWord("NOT");
            expectWord("NULL");
            e->args.push_back(std::move(l));
            finish(*e);
            return e;
        }
        bool negated = false;
        // NOT is taken here only when LIKE, BETWEEN or IN follows. Any other NOT after an operand
        // is left for the caller.
        if (t.isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("BETWEEN") || peek(1).isWord("IN"))) {
            take();
            negated = true;
        }
        // Only plain LIKE is supported; LIKEC, LIKE2 and LIKE4 are refused. Arguments are
        // [subject, pattern] plus an optional escape operand.
        if (peek().isWord("LIKE") || peek().isWord("LIKEC") || peek().isWord("LIKE2") || peek().isWord("LIKE4")) {
            if (!peek().isWord("LIKE"))
                unsupported(peek().text, peek());
            take();
            auto e = make(ExprKind::Like, startTok, first);
            e->negated = negated;
            e->args.push_back(std::move(l));
            e->args.push_back(additive());
            if (acceptWord("ESCAPE"))
                e->args.push_back(additive());
            finish(*e);
            return e;
        }
        // Both bounds are parsed at the additive level, so the AND between them is consumed by
        // expectWord and is not mistaken for a logical AND.
        if (acceptWord("BETWEEN")) {
            auto e = make(ExprKind::Between, startTok, first);
            e->negated = negated;
            e->args.push_back(std::move(l));
            e->args.push_back(additive());
            expectWord("AND");
            e->args.push_back(additive());
            finish(*e);
            return e;
        }
        if (peek().isWord("IN")) {
            take();
            const Token& open = peek();
            expectOp("(");
            // "IN (SELECT" and "IN ((SELECT" both give an IN-subquery. Any other content gives a
            // value list.
            if (peek().isWord("SELECT") || (peek().isOp("(") && peek(1).isWord("SELECT"))) {
                auto e = make(ExprKind::InQuery, startTok, first);
                e->negated = negated;
                e->args.push_back(std::move(l));
                e->query = queryExpr();
                expectOp(")");
                finish(*e);
                return e;
            }
            auto e = make(ExprKind::InList, startTok, first);
            e->negated = negated;
            e->args.push_back(std::move(l));
            do {
                // refused at the first value past the limit, before a huge list is held in memory
                if (static_cast<int>(e->args.size()) - 1 >= kMaxInListExpressions)
                    fail(QStringLiteral("ORA-01795: maximum number of expressions in a list is 1000"), open);
                e->args.push_back(expr());
            } while (acceptOp(","));
            expectOp(")");
            finish(*e);
            return e;
        }
        if (negated)
            unexpected(peek(), QStringLiteral("LIKE, BETWEEN or IN"));
        return l;
    }

    ExprPtr additive()
    {
        ExprPtr l = multiplicative();
        for (;;) {
            // + - and || share one precedence level and group left to right: a || b + c parses as
            // (a || b) + c.
            if (acceptOp("+"))
                l = binary(QStringLiteral("+"), std::move(l), multiplicative());
            else if (acceptOp("-"))
                l = binary(QStringLiteral("-"), std::move(l), multiplicative());
            else if (acceptOp("||"))
                l = binary(QStringLiteral("||"), std::move(l), multiplicative());
            else
                return l;
        }
    }
    ExprPtr multiplicative()
    {
        ExprPtr l = unary();
        for (;;) {
            if (acceptOp("*"))
                l = binary(QStringLiteral("*"), std::move(l), unary());
            else if (acceptOp("/"))
                l = binary(QStringLiteral("/"), std::move(l), unary());
            else
                return l;
        }
    }
    ExprPtr unary()
    {
        // Signs nest by recursion under a Nesting guard, so "- -1" gives two Unary nodes. op keeps
        // the sign's text.
        if (peek().isOp("-") || peek().isOp("+")) {
            const int first = index();
            const Token& t = take();
            auto e = make(ExprKind::Unary, t, first);
            e->op = t.text;
            Nesting level(*this);
            e->args.push_back(unary());
            finish(*e);
            return e;
        }
        if (peek().isWord("PRIOR"))
            unsupported(QStringLiteral("PRIOR"), peek());
        return primary();
    }

    ExprPtr primary()
    {
        const int first = index();
        const Token& t = peek();
        // In the End and Operator cases, unexpected never returns, so there is no fall-through
        // into the next case.
        switch (t.kind) {
        case TokenKind::Number: {
            take();
            auto e = make(ExprKind::Number, t, first);
            e->text = t.text;
            finish(*e);
            return e;
        }
        case TokenKind::String: {
            take();
            auto e = make(ExprKind::String, t, first);
            e->text = t.text;
            finish(*e);
            return e;
        }
        case TokenKind::Parameter: {
            take();
            auto e = make(ExprKind::Parameter, t, first);
            e->text = t.text;
            finish(*e);
            return e;
        }
        case TokenKind::End:
            unexpected(t, QStringLiteral("an expression"));
        case TokenKind::Operator:
            if (t.isOp("(")) {
                take();
                // "(" directly followed by SELECT is a scalar subquery. Anything else is a
                // parenthesised expression, and a comma inside it is refused.
                if (peek().isWord("SELECT")) {
                    auto e = make(ExprKind::Subquery, t, first);
                    e->query = queryExpr();
                    expectOp(")");
                    finish(*e);
                    return e;
                }
                auto e = make(ExprKind::Paren, t, first);
                e->args.push_back(expr());
                if (peek().isOp(","))
                    unsupported(QStringLiteral("expression list"), peek());
                expectOp(")");
                finish(*e);
                return e;
            }
            unexpected(t, QStringLiteral("an expression"));
        case TokenKind::Identifier:
            // These keyword checks apply only to unquoted identifiers. A quoted "NULL" or "CASE"
            // falls through to nameOrCall as an ordinary name.
            if (t.text == QLatin1String("NULL")) {
                take();
                auto e = make(ExprKind::Null, t, first);
                finish(*e);
                return e;
            }
            // DATE followed by a string is a date literal whose text is the string's content. A
            // bare DATE is treated as a name.
            if (t.text == QLatin1String("DATE") && peek(1).is(TokenKind::String)) {
                take();
                const Token& lit = take();
                auto e = make(ExprKind::DateLiteral, t, first);
                e->text = lit.text;
                finish(*e);
                return e;
            }
            if ((t.text == QLatin1String("TIMESTAMP") || t.text == QLatin1String("INTERVAL")) &&
                peek(1).is(TokenKind::String))
                unsupported(QStringLiteral("%1 literal").arg(t.text), t);
            if (t.text == QLatin1String("CASE"))
                return caseExpr();
            if (t.text == QLatin1String("EXISTS")) {
                take();
                auto e = make(ExprKind::Exists, t, first);
                expectOp("(");
                e->query = queryExpr();
                expectOp(")");
                finish(*e);
                return e;
            }
            if (t.text == QLatin1String("CAST") && peek(1).isOp("("))
                unsupported(QStringLiteral("CAST"), t);
            if (reservedWords().contains(t.text) && t.text != QLatin1String("ALL"))
                unexpected(t, QStringLiteral("an expression"));
            break;
        case TokenKind::QuotedIdentifier:
            break;
        }
        return nameOrCall();
    }

    // Arguments are laid out flat: an optional operand (hasOperand), then WHEN/THEN pairs, then an
    // optional ELSE (hasElse). For CASE x WHEN 1 THEN 'a' ELSE 'b' END, args are [x, 1, 'a', 'b']
    // with both flags set. At least one WHEN is required.
    ExprPtr caseExpr()
    {
        const int first = index();
        const Token& t = take();
        auto e = make(ExprKind::Case, t, first);
        if (!peek().isWord("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(expr());
        }
        if (!peek().isWord("WHEN"))
            unexpected(peek(), QStringLiteral("WHEN"));
        while (acceptWord("WHEN")) {
            e->args.push_back(expr());
            expectWord("THEN");
            e->args.push_back(expr());
        }
        if (acceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(expr());
        }
        expectWord("END");
        finish(*e);
        return e;
    }

    ExprPtr nameOrCall()
    {
        const int first = index();
        const Token& t = peek();
        std::vector<Ident> names = dottedName("a name");
        // "(" after a name starts a call unless it is the (+) marker.
        if (peek().isOp("(") && !atOuterMark()) {
            take();
            auto e = make(ExprKind::Call, t, first);
            e->names = std::move(names);
            // parenthesized marks an empty argument list, so f() stays distinct from the bare name
            // f. COUNT(*) is recorded through star with no arguments.
            if (acceptOp(")")) {
                e->parenthesized = true;
            } else if (peek().isOp("*") && peek(1).isOp(")")) {
                take();
                take();
                e->star = true;
            } else {
                if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
                    e->distinct = true;
                else
                    acceptWord("ALL");
                if (peek().isWord("LEADING") || peek().isWord("TRAILING") || peek().isWord("BOTH"))
                    unsupported(QStringLiteral("TRIM with %1").arg(peek().text), peek());
                do {
                    if (isIdentToken(peek()) && peek(1).isOp("=>"))
                        unsupported(QStringLiteral("named argument"), peek());
                    e->args.push_back(expr());
                    // After an argument, FROM, AS or USING is refused. This turns special call
                    // syntaxes into a clear "unsupported" error instead of a missing ")" error.
                    if (peek().isWord("FROM") || peek().isWord("AS") || peek().isWord("USING"))
                        unsupported(QStringLiteral("%1 inside a function call").arg(peek().text), peek());
                } while (acceptOp(","));
                expectOp(")");
            }
            if (peek().isWord("WITHIN") || peek().isWord("KEEP"))
                unsupported(peek().text, peek());
            if (peek().isWord("OVER")) {
                take();
                e->over = windowSpec();
            }
            // finish runs before the marker check so the call's token range is final. (+) after a
            // call is an error, whereas after a plain name it is consumed as the marker and sets
            // outerMark.
            finish(*e);
            if (atOuterMark())
                fail(QStringLiteral("ORA-00936: the outer join marker (+) follows a function call"), peek());
            return e;
        }
        auto e = make(ExprKind::Name, t, first);
        e->names = std::move(names);
        if (atOuterMark()) {
            take();
            take();
            take();
            e->outerMark = true;
        }
        finish(*e);
        return e;
    }

    // Only PARTITION BY and ORDER BY are accepted inside OVER (...). A ROWS or RANGE frame is
    // refused, and the parentheses may also be empty.
    std::unique_ptr<WindowSpec> windowSpec()
    {
        expectOp("(");
        auto w = std::make_unique<WindowSpec>();
        if (acceptWord("PARTITION")) {
            expectWord("BY");
            do {
                w->partitionBy.push_back(expr());
            } while (acceptOp(","));
        }
        if (acceptWord("ORDER")) {
            expectWord("BY");
            w->orderBy = orderList();
        }
        if (peek().isWord("ROWS") || peek().isWord("RANGE"))
            unsupported(QStringLiteral("window frame (%1)").arg(peek().text), peek());
        expectOp(")");
        return w;
    }

    QString m_sql;
    std::vector<Token> m_tokens;
    // Index of the current token. take keeps it at or below the last index.
    size_t m_pos = 0;
    // Current recursion depth, changed only by Nesting guards.
    int m_nesting = 0;
};

} // namespace

// A fresh Parser is built for each statement, so no state carries over between calls. Parse errors
// propagate to the caller as DatabaseError.
ParsedStatement parseStatement(const QString& sql) { return Parser(sql).run(); }

} // namespace db::oracle_dialect
