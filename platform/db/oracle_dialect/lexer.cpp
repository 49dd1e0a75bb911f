// The tokenizer of Oracle SQL text, and the "line, column" text errors use for a position.
#include "platform/db/oracle_dialect/lexer.h"

#include "platform/db/db_error.h"

namespace db::oracle_dialect {

// Line and column are 1-based, as fail() passes them from the start of the offending construct.
QString positionText(int line, int column) { return QStringLiteral("line %1, column %2").arg(line).arg(column); }

namespace {

// Identifiers must begin with a letter, and '_', '$', '#' and digits may only follow. So "_X" or
// "$X" reach the operator branch and fail as invalid characters.
bool isIdentStart(QChar c) { return c.isLetter(); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

[[noreturn]] void fail(const QString& what, int line, int column)
{
    throw DatabaseError(QStringLiteral("%1 at %2").arg(what, positionText(line, column)));
}

} // namespace

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const int n = static_cast<int>(sql.size());
    int i = 0;
    int line = 1;
    int lineStart = 0;

    // i only ever moves forward through advanceTo, so line and lineStart keep in step with each
    // newline passed, including newlines inside comments, literals and quoted identifiers.
    auto advanceTo = [&](int end) {
        for (; i < end; ++i) {
            if (sql[i] == u'\n') {
                ++line;
                lineStart = i + 1;
            }
        }
    };

    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            advanceTo(i + 1);
            continue;
        }
        const int startLine = line;
        // The column counts characters since the last newline, plus one: with lineStart 10 and i
        // 14 the token stands at column 5.
        const int startCol = i - lineStart + 1;
        const int start = i;
        // A line comment stops before its newline, leaving it to the whitespace branch; at the end
        // of the text it simply ends.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int e = i;
            while (e < n && sql[e] != u'\n')
                ++e;
            advanceTo(e);
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int e = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
            if (e < 0)
                fail(QStringLiteral("ORA-01756: unterminated comment"), startLine, startCol);
            advanceTo(e + 2);
            continue;
        }

        Token t;
        t.offset = start;
        t.line = startLine;
        t.column = startCol;

        if (c == u'\'') {
            QString value;
            int e = i + 1;
            for (;;) {
                if (e >= n)
                    fail(QStringLiteral("ORA-01756: quoted string not properly terminated"), startLine, startCol);
                // Inside a literal a doubled quote stands for one quote, so 'it''s' yields it's,
                // and a lone quote ends the literal.
                if (sql[e] == u'\'') {
                    if (e + 1 < n && sql[e + 1] == u'\'') {
                        value += u'\'';
                        e += 2;
                        continue;
                    }
                    ++e;
                    break;
                }
                value += sql[e];
                ++e;
            }
            t.kind = TokenKind::String;
            t.text = value;
            advanceTo(e);
        } else if (c == u'"') {
            // Quoted identifiers have no escape: the next double quote ends them, and the case is
            // kept as written.
            const int e = static_cast<int>(sql.indexOf(u'"', i + 1));
            if (e < 0)
                fail(QStringLiteral("ORA-01740: missing double quote in identifier"), startLine, startCol);
            if (e == i + 1)
                fail(QStringLiteral("ORA-01741: illegal zero-length identifier"), startLine, startCol);
            t.kind = TokenKind::QuotedIdentifier;
            t.text = sql.mid(i + 1, e - i - 1);
            advanceTo(e + 1);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            int e = i;
            while (e < n && sql[e].isDigit())
                ++e;
            // A dot followed by a second dot is not a decimal point, so "1..5" lexes as 1, "..",
            // 5.
            if (e < n && sql[e] == u'.' && !(e + 1 < n && sql[e + 1] == u'.')) {
                ++e;
                while (e < n && sql[e].isDigit())
                    ++e;
            }
            // The exponent is taken only when a digit follows the optional sign. In "1e+" the
            // number ends at "1", and "e" starts an identifier.
            if (e < n && (sql[e] == u'e' || sql[e] == u'E')) {
                int f = e + 1;
                if (f < n && (sql[f] == u'+' || sql[f] == u'-'))
                    ++f;
                if (f < n && sql[f].isDigit()) {
                    while (f < n && sql[f].isDigit())
                        ++f;
                    e = f;
                }
            }
            t.kind = TokenKind::Number;
            t.text = sql.mid(i, e - i);
            advanceTo(e);
        } else if (c == u':' && i + 1 < n && (isIdentStart(sql[i + 1]) || sql[i + 1].isDigit() || sql[i + 1] == u'_')) {
            int e = i + 1;
            while (e < n && isIdentChar(sql[e]))
                ++e;
            t.kind = TokenKind::Parameter;
            t.text = sql.mid(i + 1, e - i - 1).toUpper();
            advanceTo(e);
        } else if (isIdentStart(c)) {
            int e = i;
            while (e < n && isIdentChar(sql[e]))
                ++e;
            t.kind = TokenKind::Identifier;
            t.text = sql.mid(i, e - i).toUpper();
            advanceTo(e);
        } else {
            // Two-character operators are tried first so that "<=" is not read as "<" then "=".
            static const char* const two[] = {"||", "<>", "!=", "^=", "<=", ">=", ":=", "=>", ".."};
            QString op;
            if (i + 1 < n) {
                const QString pair = sql.mid(i, 2);
                for (const char* p : two) {
                    if (pair == QLatin1String(p)) {
                        op = pair;
                        break;
                    }
                }
            }
            if (op.isEmpty()) {
                static const QString singles = QStringLiteral("()[],.;*/+-=<>%@");
                if (!singles.contains(c))
                    fail(QStringLiteral("ORA-00911: invalid character '%1'").arg(c), startLine, startCol);
                op = QString(c);
            }
            t.kind = TokenKind::Operator;
            t.text = op;
            advanceTo(i + static_cast<int>(op.size()));
        }
        // i now stands at the token's end, so raw is the exact source text, including quotes and
        // doubled quotes.
        t.raw = sql.mid(start, i - start);
        out.push_back(std::move(t));
        // a statement made huge (a million-value list) is refused here, before its tokens fill
        // the memory; the longest statements of the library are a few thousand tokens
        if (out.size() > size_t(kMaxStatementTokens))
            fail(QStringLiteral("statement too long (more than %1 words, numbers and signs)").arg(kMaxStatementTokens),
                 out.back().line, out.back().column);
    }
    // The End token takes the position just after the last character, so errors about a missing
    // token at the end of the input still have a line and column.
    Token end;
    end.kind = TokenKind::End;
    end.offset = n;
    end.line = line;
    end.column = n - lineStart + 1;
    out.push_back(end);
    return out;
}

} // namespace db::oracle_dialect
