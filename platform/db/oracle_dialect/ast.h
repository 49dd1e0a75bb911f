#pragma once
// Syntax tree of the Oracle SQL subset the translator understands.

#include <QString>

#include <memory>
#include <vector>

namespace db::oracle_dialect {

// An identifier as Oracle names it: unquoted ones in capitals, quoted ones as written.
struct Ident {
    QString name;
    bool quoted = false;
};

struct Where {
    int line = 1;
    int column = 1;
};

struct QueryExpr;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
    int nulls = 0; // 0: Oracle's default, 1: NULLS FIRST, 2: NULLS LAST
};

struct WindowSpec {
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
};

enum class ExprKind {
    Number, // text: as written
    String, // text: the value
    Null,
    DateLiteral, // DATE 'YYYY-MM-DD'; text: the value
    Parameter,   // text: name in capitals
    Name,        // names: a, a.b, a.b.c; outerMark when followed by (+)
    Call,        // names(args); star for COUNT(*); distinct; over
    Unary,       // op: "-", "+", "NOT"; args[0]
    Binary,      // op: "+", "-", "*", "/", "||", "AND", "OR", "=", "<>", "<", ">", "<=", ">="
    IsNull,      // args[0] IS [NOT] NULL; negated
    Like,        // args: value, pattern[, escape]; negated
    Between,     // args: value, low, high; negated
    InList,      // args: value, items...; negated
    InQuery,     // args[0] IN (query); negated
    Exists,      // EXISTS (query)
    Subquery,    // (query) as a value
    Case,        // args: [operand,] when, then, when, then, ..., [else]; hasOperand, hasElse
    Paren,       // (expr); args[0]
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    Where at;
    int firstToken = 0; // token range of the expression, for column naming
    int lastToken = 0;
    QString text;
    QString op;
    std::vector<Ident> names;
    std::vector<ExprPtr> args;
    std::shared_ptr<QueryExpr> query;
    std::unique_ptr<WindowSpec> over;
    bool outerMark = false;
    bool star = false;
    bool distinct = false;
    bool negated = false;
    bool hasOperand = false;
    bool hasElse = false;
    bool parenthesized = false; // Name written with parentheses and no arguments: f()
    int depth = 1;              // levels of the tree below and including this node
};

struct SelectItem {
    ExprPtr expr; // null for * and t.*
    bool star = false;
    std::vector<Ident> starQualifier; // t.* (or schema.t.*)
    Ident alias;
    bool hasAlias = false;
    Where at;
    int firstToken = 0;
    int lastToken = 0;
};

struct FromItem {
    std::vector<Ident> table;            // [schema,] table
    std::shared_ptr<QueryExpr> subquery; // or an inline view
    Ident alias;
    bool hasAlias = false;
    Where at;
};

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    Where at;
};

// SELECT, or SELECTs joined by UNION [ALL] / MINUS / INTERSECT, with an ORDER BY.
struct QueryExpr {
    std::vector<std::unique_ptr<Select>> branches;
    std::vector<QString> setOps; // between branches: "UNION", "UNION ALL", "MINUS", "INTERSECT"
    std::vector<OrderItem> orderBy;
    Where at;
};

struct RoutineCall {
    std::vector<Ident> names;
    std::vector<ExprPtr> args;
    Where at;
};

struct Statement {
    enum class Kind { Query, Insert, Delete, Block, SetRole };
    Kind kind = Kind::Query;
    std::shared_ptr<QueryExpr> query; // Query; Insert ... SELECT
    std::vector<Ident> table;         // Insert, Delete
    Ident alias;                      // Delete
    bool hasAlias = false;
    std::vector<Ident> columns;     // Insert
    std::vector<ExprPtr> values;    // Insert ... VALUES
    ExprPtr where;                  // Delete
    std::vector<RoutineCall> calls; // Block
    Ident role;                     // SetRole
    QString password;               // SetRole
    bool hasPassword = false;
    Where at;
};

} // namespace db::oracle_dialect
