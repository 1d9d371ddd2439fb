/*
 * Decides from the text of a SELECT whether its rows are simple enough to be written back. The
 * text is cut into tokens that carry their parenthesis depth, and the shape is read off them from
 * the front, giving up at the first thing that does not fit. singleTable is set only at the very
 * end, so a shape given up half-way may already hold fields and still counts as not updatable;
 * test singleTable before using the rest.
 */
#include "platform/database/RecordSourceShape.h"

#include <vector>

namespace tw::dao {

namespace {

// Both parentheses of a pair carry the depth outside them and what they enclose carries one more:
// in "a IN (1)" the 1 has depth 1, the rest depth 0.
struct Token
{
    enum Kind { Word, Name, Symbol, Literal } kind;
    QString text; // a name without its brackets or quotes
    int depth;    // parentheses around the token
};

// Splits SQL into words, quoted or bracketed names, literals and symbols.
std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Starts with i on the opening mark and leaves it just after the closing one. With doubled
    // set, two closing marks in a row stand for one, so 'it''s' gives it's. A text without a
    // closing mark runs to the end of the SQL.
    const auto closing = [&](QChar close, bool doubled) {
        QString text;
        ++i;
        while (i < n) {
            if (sql.at(i) == close) {
                if (doubled && i + 1 < n && sql.at(i + 1) == close) {
                    text += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            text += sql.at(i++);
        }
        return text;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('[')) {
            tokens.push_back({Token::Name, closing(QLatin1Char(']'), false), depth});
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            tokens.push_back({Token::Name, closing(c, true), depth});
        } else if (c == QLatin1Char('\'')) {
            tokens.push_back({Token::Literal, closing(c, true), depth});
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') ||
                             sql.at(i) == QLatin1Char('$')))
                ++i;
            tokens.push_back({Token::Word, sql.mid(start, i - start), depth});
        } else {
            if (c == QLatin1Char(')'))
                --depth;
            tokens.push_back({Token::Symbol, QString(c), depth});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return tokens;
}

// Matches at depth 0 only, so that a SELECT in parentheses within a condition is no obstacle. A
// bracketed [from] is a Name and does not pass for the keyword.
bool isWord(const Token &token, const char *word)
{
    return token.kind == Token::Word && token.depth == 0 &&
           token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token &token, char symbol)
{
    return token.kind == Token::Symbol && token.text == QLatin1Char(symbol);
}

bool isName(const Token &token)
{
    return token.kind == Token::Name || token.kind == Token::Word;
}

} // namespace

RecordSourceShape RecordSourceShape::of(const QString &sql)
{
    RecordSourceShape shape;
    std::vector<Token> tokens = tokenize(sql);
    while (!tokens.empty() && isSymbol(tokens.back(), ';'))
        tokens.pop_back();
    if (tokens.empty() || !isWord(tokens.front(), "select"))
        return shape;

    std::size_t at = 1;
    if (at < tokens.size() && isWord(tokens[at], "all"))
        ++at;
    // The field list: '*' or plain names separated by commas.
    if (at < tokens.size() && isSymbol(tokens[at], '*')) {
        shape.allFields = true;
        ++at;
    } else {
        // An expression ends the list early: count(*) adds the field "count", then "(" is no
        // comma, and the test for FROM below refuses it. A qualified t.a fails the same way at its
        // dot.
        for (;;) {
            if (at >= tokens.size() || !isName(tokens[at]) || isWord(tokens[at], "from") ||
                isWord(tokens[at], "distinct"))
                return shape;
            shape.fields << tokens[at++].text;
            if (at < tokens.size() && isSymbol(tokens[at], ',')) {
                ++at;
                continue;
            }
            break;
        }
    }
    if (at + 1 >= tokens.size() || !isWord(tokens[at], "from") || !isName(tokens[at + 1]))
        return shape;
    const QString table = tokens[at + 1].text;
    at += 2;
    // Only a condition, an order and a limit may follow the one table.
    if (at < tokens.size() && !isWord(tokens[at], "where") && !isWord(tokens[at], "order") &&
        !isWord(tokens[at], "limit"))
        return shape;
    // The test above sees only the word after the table. A GROUP BY or UNION that follows a WHERE
    // clause is caught here.
    for (std::size_t i = at; i < tokens.size(); ++i) {
        shape.ordered = shape.ordered || isWord(tokens[i], "order");
        for (const char *word :
             {"group", "having", "union", "intersect", "except", "join", "window", "select"}) {
            if (isWord(tokens[i], word))
                return shape;
        }
    }
    shape.singleTable = true;
    shape.table = table;
    return shape;
}

} // namespace tw::dao
