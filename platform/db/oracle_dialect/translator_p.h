#pragma once
// The translator's private header: the static types of values, the scopes and sources that
// names resolve against, and the translator with its stages as members. Included only by the
// translator's files: translator_binder.cpp (names and scopes: the catalog, column resolution),
// translator_query.cpp (queries: SELECT, set operations, (+) outer joins, GROUP BY, ORDER BY),
// translator_expr.cpp (expressions: operators, CASE, DECODE, built-in functions) and
// translator.cpp (the other statements, the run and the cache of translations).

#include "platform/db/oracle_dialect/translator.h"

#include "platform/db/db_error.h"
#include "platform/db/oracle_dialect/connection_state.h"
#include "platform/db/oracle_dialect/parser.h"
#include "platform/db/oracle_dialect/routines.h"

#include <QSet>
#include <QStringList>

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace db::oracle_dialect {

using db::sqlite::Translation;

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

// The static type of a table column from its declaration.
SType typeFromDecl(const QString& decl);

// Identifiers and text as the emitted SQL writes them.
QString quoteIdent(const QString& name);
QString quoteText(const QString& text);
QString identText(const Ident& id);
QString dotted(const std::vector<Ident>& names); // as written, quoted where it was
QString qualifiedName(const std::vector<Ident>& names);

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

// The GROUP BY of a select: the select list, HAVING and ORDER BY may use only grouped columns.
struct Grouping {
    QStringList sqls;
    bool grouped() const { return !sqls.isEmpty(); }
};

// The WHERE of a select: plain conditions, and those with (+) by the source they outer-join,
// with the other sources each of those names.
struct Joins {
    std::vector<QString> where;
    std::map<int, QStringList> onConds;
    std::map<int, std::set<int>> deps;
};

class Translator {
public:
    Translator(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql), m_parsed(parseStatement(sql)) { }

    Translation run();

private:
    [[noreturn]] static void fail(const QString& message, const Where& at);
    [[noreturn]] static void unsupported(const QString& construct, const Where& at);

    // ---- catalog (translator_binder.cpp) ----

    const std::vector<CatalogColumn>* tableColumns(const QString& sqlName);
    QString uniqueAlias(const QString& base);
    Source tableSource(const std::vector<Ident>& table, const Where& at);
    static bool qualifies(const Source& s, const std::vector<Ident>& q);

    // ---- queries (translator_query.cpp) ----

    QueryOut query(const QueryExpr& q, Scope* parent, bool topLevel);
    static QString orderSuffix(const OrderItem& o);
    int outputOrdinal(const Expr& e, const std::vector<Column>& cols);
    QueryOut select(const Select& s, Scope* parent, bool topLevel, const std::vector<OrderItem>* orderBy);
    void bindFrom(const Select& s, Scope& scope);
    static void checkGrouped(const Grouping& g, const QString& sql, const std::vector<QString>& bare, const Where& at);
    QStringList selectList(const Select& s, Scope& scope, const Grouping& g, std::vector<Column>& columns);
    static void nameOutputColumns(std::vector<Column>& columns, QStringList& items, bool topLevel);
    Joins outerJoins(const Select& s, Scope& scope);
    static QString fromClause(const Scope& scope, Joins& j);
    QString selectOrderBy(const Select& s, Scope& scope, const Grouping& g, const std::vector<OrderItem>& orderBy,
                          const std::vector<Column>& columns, const QStringList& itemExprs);
    static void splitAnd(const Expr& e, std::vector<const Expr*>& out);
    QString expressionName(int first, int last) const;

    // ---- names (translator_binder.cpp) ----

    struct Resolved {
        const Source* source = nullptr;
        const Column* column = nullptr;
        bool currentScope = false;
    };
    const Column* findColumn(const Source& s, const Ident& id, const Where& at);
    std::optional<Resolved> resolveColumn(const std::vector<Ident>& names, Ctx& ctx, const Where& at);
    Out columnOut(const Resolved& r, const Expr& e, Ctx& ctx);
    Out nameExpr(const Expr& e, Ctx& ctx);
    Out routineCall(const Routine& r, std::vector<Out> args, const Expr& e);

    // ---- expressions (translator_expr.cpp) ----

    Out expr(const Expr& e, Ctx& ctx);
    QueryOut subquery(const QueryExpr& q, Ctx& ctx);
    static void requireNumber(const Out& a, const Expr& e);
    static QString textArg(const Out& a);
    void compareTypes(Out& a, Out& b, const Expr& e, bool numbers = true);
    Out binary(const Expr& e, Ctx& ctx);
    static void flattenConcat(const Expr& e, std::vector<const Expr*>& out);
    Out caseExpr(const Expr& e, Ctx& ctx);
    enum class ResultRule { SameType, FirstResultType };
    static void unifyResult(SType& type, bool& typed, const Out& r, const Expr& e, ResultRule rule);
    void argCount(const Expr& e, size_t min, size_t max);
    QString window(const Expr& e, Ctx& ctx);
    Out call(const Expr& e, Ctx& ctx);
    Out aggregate(const Expr& e, Ctx& ctx, const QString& name);
    std::optional<Out> builtinFunction(const Expr& e, const QString& name, std::vector<Out>& args);
    Out decode(const Expr& e, std::vector<Out>& args);

    // ---- other statements (translator.cpp) ----

    QString insert(const Statement& st);
    QString remove(const Statement& st);
    QString block(const Statement& st);

    sqlite3* m_db;
    QString m_sql;
    ParsedStatement m_parsed;
    int m_nextSource = 1;
    QSet<QString> m_aliases;
};

} // namespace db::oracle_dialect
