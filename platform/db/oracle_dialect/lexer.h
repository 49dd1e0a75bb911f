#pragma once
// Tokens of Oracle SQL text: identifiers (quoted or not), string literals with doubled quotes,
// numbers, named parameters and operators. Comments ("--" to the end of the line and "/* */")
// are skipped wherever they stand. Positions are kept so that errors can say where a construct
// stands.

#include <QString>

#include <vector>

namespace db::oracle_dialect {

enum class TokenKind {
    Identifier,       // unquoted; `text` upper-cased
    QuotedIdentifier, // "Name"; `text` as written
    String,           // 'text'; `text` with doubled quotes undone
    Number,           // 12, 1.5, .5, 1e3
    Parameter,        // :name; `text` upper-cased, without the colon
    Operator,         // ( ) , . ; * / + - || = <> != ^= < > <= >= and the like
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;   // see TokenKind
    QString raw;    // the text as it stands in the statement
    int offset = 0; // position in the statement text
    int line = 1;   // 1-based
    int column = 1; // 1-based

    bool is(TokenKind k) const { return kind == k; }
    bool isOp(const char* op) const { return kind == TokenKind::Operator && text == QLatin1String(op); }
    // An unquoted identifier equal to `word` (given in capitals).
    bool isWord(const char* word) const { return kind == TokenKind::Identifier && text == QLatin1String(word); }
};

// "line L, column C" of an offset in a text.
QString positionText(int line, int column);

// Splits the text into tokens, ending with one End token. Throws db::DatabaseError for text that
// is not Oracle SQL (an unclosed literal or comment, a stray character, "").
// The tokens one statement may have; past them tokenize() fails at once.
inline constexpr int kMaxStatementTokens = 100000;

std::vector<Token> tokenize(const QString& sql);

} // namespace db::oracle_dialect
