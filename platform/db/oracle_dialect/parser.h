#pragma once
// Parser of the Oracle SQL subset into the syntax tree of ast.h. Anything outside the subset
// fails with a db::DatabaseError naming the construct and where it stands.

#include "platform/db/oracle_dialect/ast.h"
#include "platform/db/oracle_dialect/lexer.h"

#include <QString>

#include <vector>

namespace db::oracle_dialect {

struct ParsedStatement {
    Statement statement;
    std::vector<Token> tokens; // the expressions' token ranges index this
};

ParsedStatement parseStatement(const QString& sql);

// Oracle's limit on the expressions of one IN list.
inline constexpr int kMaxInListExpressions = 1000;
// The queries one compound query may join: the embedded database's own limit, checked while
// parsing so that a longer chain fails at once rather than after its translation.
inline constexpr int kMaxCompoundTerms = 500;

// Limits that keep parsing, translating and freeing a statement within the stack: nesting of
// parentheses, function calls, subqueries, signs and NOTs; and the depth of an expression's
// tree, which a flat chain (a + b + ... or a OR b OR ...) makes as deep as it is long (the
// embedded database refuses expressions deeper than 1000 as well). The depth is kept well below
// that: the translator walks the tree recursively, and its frames must fit the stack also in a
// sanitizer build. Beyond them the statement fails with an error.
inline constexpr int kMaxNesting = 100;
inline constexpr int kMaxExpressionDepth = 250;

} // namespace db::oracle_dialect
