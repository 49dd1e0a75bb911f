#pragma once
// Parser of the Oracle SQL subset into the syntax tree of ast.h. Anything outside the subset
// fails with a db::DatabaseError naming the construct and where it stands.

#include "platform/db/oracle_dialect/ast.h"
#include "platform/db/oracle_dialect/lexer.h"

#include <QString>

#include <vector>

namespace db::oracle {

struct ParsedStatement {
    Statement statement;
    std::vector<Token> tokens; // the expressions' token ranges index this
};

ParsedStatement parseStatement(const QString& sql);

// Oracle's limit on the expressions of one IN list.
inline constexpr int kMaxInListExpressions = 1000;

} // namespace db::oracle
