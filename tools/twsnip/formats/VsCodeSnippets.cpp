/*
 * Converts between VS Code snippet JSON and code blocks, noting as a loss what the other side
 * cannot hold. On reading, a first pass records which member of each name comes last, and a second
 * hands the members one by one to convert, which joins the body, parses it into Nodes and feeds
 * those to a BlockBuilder. A snippet that cannot be read is skipped with a reason, and the rest go
 * on. On writing, each template is split into pieces and put out as placeholders. The two
 * directions mirror each other, so a change to the escaping or to a placeholder form on one side
 * needs its match on the other.
 */
#include "tools/twsnip/formats/VsCodeSnippets.h"

#include "tools/twsnip/formats/JsonText.h"
#include "tools/twsnip/formats/TemplatePieces.h"

#include <QSet>

#include <unordered_map>

namespace tw::snip {

namespace {

// Counted in enclosing defaults: a "${" inside 31 defaults is still parsed, one inside 32 raises
// UnreadableSnippet. The limit bounds the recursion of parseNodes and also that of flatten, which
// walks the same nesting.
constexpr int kMaxNesting = 32;

// The body grammar of VS Code snippets: text, tab stops ($1, ${1}, ${1:default}, ${1|a,b|},
// ${1/regex/format/options}) and variables ($NAME, ${NAME}, ${NAME:default}, ${NAME/.../}).
// A construct that does not close is text, as VS Code reads it.
struct Node
{
    // One kind serves plain and braced forms alike: $1 and ${1} give the same node. Of the
    // default, the choices and the transformation a node has at most one, since parseBraced takes
    // a single branch after the number or name.
    enum class Kind { Text, TabStop, Variable };
    Kind kind = Kind::Text;
    QString text; // Text: the text; TabStop: the number's digits; Variable: the name
    // Kept apart from `children` because "${1:}" has a default that is empty: no children, yet not
    // the same as "${1}".
    bool hasDefault = false;
    std::vector<Node> children; // the default
    // Filled for tab stops only. A choice list that parsed holds at least one entry, as "${1||}"
    // gives one empty choice, so an empty list means there was no choice list.
    QStringList choices;
    // Only the fact is kept; skipTransform drops the regex, the format and the options.
    bool transform = false;
};

// A recursive descent parser over one position, m_at. A construct that fails is undone by
// parseDollar, which puts m_at back to the "$"; the methods below it may therefore return false
// with the position anywhere.
class BodyParser
{
public:
    // The parser keeps a view, so the body must outlive it. The nodes own copies of their text and
    // may be kept longer.
    explicit BodyParser(QStringView body) : m_body(body) {}

    // Good for one call: m_at stays at the end, so a second call would find no nodes.
    std::vector<Node> parse()
    {
        std::vector<Node> nodes;
        parseNodes(nodes, false, 0);
        return nodes;
    }

private:
    bool atEnd() const { return m_at >= m_body.size(); }
    // Past the end this gives a NUL, which matches none of the characters tested for, so callers
    // look ahead without checking the length. Loops that must stop at the end still test atEnd, as
    // a body may hold a NUL itself.
    char16_t peek(qsizetype ahead = 0) const
    {
        return m_at + ahead < m_body.size() ? m_body[m_at + ahead].unicode() : u'\0';
    }

    static void appendText(std::vector<Node> &nodes, QStringView text)
    {
        // Joins onto a preceding text node, so that escapes and failed openers do not split a
        // text: "a\$b" becomes the single node "a$b".
        if (nodes.empty() || nodes.back().kind != Node::Kind::Text)
            nodes.push_back(Node{});
        nodes.back().text += text;
    }

    // Up to the end, or (nested) up to and including the "}" that closes a default: false when
    // a nested run finds no "}".
    bool parseNodes(std::vector<Node> &nodes, bool nested, int depth)
    {
        while (!atEnd()) {
            const char16_t c = peek();
            // Only these three characters can be escaped. Any other backslash falls through to the
            // last branch and stays in the text, so "\n" written as two characters remains two
            // characters.
            if (c == u'\\' && (peek(1) == u'$' || peek(1) == u'}' || peek(1) == u'\\')) {
                appendText(nodes, m_body.mid(m_at + 1, 1));
                m_at += 2;
            } else if (c == u'}' && nested) {
                ++m_at;
                return true;
            } else if (c == u'$') {
                if (!parseDollar(nodes, depth)) {
                    // Only the "$" becomes text, and what follows is read afresh. "${1:a $2"
                    // therefore gives the text "${1:a " and then tab stop 2.
                    appendText(nodes, u"$");
                    ++m_at;
                }
            } else {
                // The run starts one character further on, because the current one may itself be a
                // stopping character: a lone backslash, or a "}" outside any default. Without that
                // step the run would be empty and the loop would never advance.
                qsizetype run = m_at + 1;
                while (run < m_body.size() && m_body[run] != u'\\' && m_body[run] != u'$' &&
                       m_body[run] != u'}')
                    ++run;
                appendText(nodes, m_body.mid(m_at, run - m_at));
                m_at = run;
            }
        }
        // Running out of input is the normal end at the top level, but an unclosed default when
        // nested.
        return !nested;
    }

    QString digits()
    {
        const qsizetype from = m_at;
        while (peek() >= u'0' && peek() <= u'9')
            ++m_at;
        QString number = m_body.mid(from, m_at - from).toString();
        // Leading zeros go, the last digit stays: "007" becomes "7" and "00" becomes "0". So $01
        // and $1 share one key, and $00 is the final cursor.
        while (number.size() > 1 && number.front() == u'0')
            number.remove(0, 1);
        return number;
    }

    static bool isNameStart(char16_t c)
    {
        return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }

    QString name()
    {
        const qsizetype from = m_at;
        while (isNameStart(peek()) || (peek() >= u'0' && peek() <= u'9'))
            ++m_at;
        return m_body.mid(from, m_at - from).toString();
    }

    // A tab stop's number or a variable's name, when one starts here.
    bool readStopOrVariable(Node &node)
    {
        const char16_t c = peek();
        if (c >= u'0' && c <= u'9') {
            node.kind = Node::Kind::TabStop;
            node.text = digits();
            return true;
        }
        if (isNameStart(c)) {
            node.kind = Node::Kind::Variable;
            node.text = name();
            return true;
        }
        return false;
    }

    // At "$": a tab stop or a variable appended to `nodes`; false (position unchanged) when
    // the "$" starts neither.
    bool parseDollar(std::vector<Node> &nodes, int depth)
    {
        // The position of the "$" serves both as the place to return to on failure and as the key
        // in m_failed.
        const qsizetype start = m_at;
        ++m_at;
        Node node;
        const char16_t c = peek();
        if (readStopOrVariable(node)) {
            // done
        } else if (c == u'{' && !m_failed.contains(start) && parseBraced(node, depth)) {
            // done
        } else {
            // What fails here fails from every context: tried once, or unclosed openers would
            // be tried again from each enclosing one, exponentially.
            if (c == u'{')
                m_failed.insert(start);
            m_at = start;
            return false;
        }
        nodes.push_back(std::move(node));
        return true;
    }

    // After "${".
    bool parseBraced(Node &node, int depth)
    {
        // Raised rather than returned as false: false would turn the opener into text and let the
        // parse go on, while this gives up the whole body.
        if (depth >= kMaxNesting)
            throw UnreadableSnippet{
                QStringLiteral("its placeholders nest more than %1 deep").arg(kMaxNesting)};
        ++m_at; // {
        // "${}" or "${ x}" ends here; nothing needs undoing, since parseDollar drops the node and
        // restores the position.
        if (!readStopOrVariable(node))
            return false;
        const char16_t next = peek();
        if (next == u'}') {
            ++m_at;
            return true;
        }
        if (next == u':') {
            ++m_at;
            node.hasDefault = true;
            // Only a default nests, so this is the one place where the depth grows. The call also
            // consumes the closing "}".
            return parseNodes(node.children, true, depth + 1);
        }
        // Choices belong to tab stops alone: "${NAME|a|}" reaches the last return and is read as
        // text.
        if (next == u'|' && node.kind == Node::Kind::TabStop) {
            ++m_at;
            return parseChoices(node);
        }
        if (next == u'/') {
            ++m_at;
            node.transform = true;
            return skipTransform();
        }
        return false;
    }

    bool parseChoices(Node &node)
    {
        QString choice;
        while (!atEnd()) {
            const char16_t c = peek();
            // A choice has its own escapes, for the comma, the bar and the backslash. "\$" is not
            // one of them and keeps its backslash.
            if (c == u'\\' && (peek(1) == u',' || peek(1) == u'|' || peek(1) == u'\\')) {
                choice += QChar(peek(1));
                m_at += 2;
            } else if (c == u',') {
                node.choices << choice;
                choice.clear();
                ++m_at;
            } else if (c == u'|' && peek(1) == u'}') {
                // The last choice has no comma after it, so it is added here. A "|" without a "}"
                // behind it is part of the choice's text.
                node.choices << choice;
                m_at += 2;
                return true;
            } else {
                choice += QChar(c);
                ++m_at;
            }
        }
        return false;
    }

    // "regex/format/options}" after the first "/": the format's own ${...} may hold "/".
    bool skipTransform()
    {
        // Part 0 is the regex and part 1 the format, each ended by a "/". In
        // "(.*)/${1:/upcase}/g}" the first "/" ends the regex, the one before "upcase" is passed
        // over because one brace is open, and the next one ends the format; "g" is left as the
        // options.
        for (int part = 0; part < 2; ++part) {
            int braces = 0;
            for (;;) {
                if (atEnd())
                    return false;
                const char16_t c = peek();
                if (c == u'\\') {
                    // Steps over the escaped character too, so "\/" does not end a part. After a
                    // backslash at the very end this lands one past the size, which is why atEnd
                    // compares with ">=".
                    m_at += 2;
                    continue;
                }
                ++m_at;
                // Braces count in the format only. In the regex the first unescaped "/" ends the
                // part whatever braces stand before it.
                if (part == 1 && c == u'{')
                    ++braces;
                else if (part == 1 && c == u'}' && braces > 0)
                    --braces;
                else if (c == u'/' && braces == 0)
                    break;
            }
        }
        while (!atEnd() && peek() != u'}')
            ++m_at;
        if (atEnd())
            return false;
        ++m_at;
        return true;
    }

    QStringView m_body;
    qsizetype m_at = 0;
    // In "${1:${2:x" the opener at 4 fails first, then the one at 0. When the text after position
    // 0 is read again, the "$" at 4 is found here and becomes text at once.
    QSet<qsizetype> m_failed; // where a "${" reads as no construct
};

// Membership decides how a variable is imported: a name listed here is replaced by its default or
// left out with a loss, any other becomes a parameter labelled with the name. The comparison is
// case-sensitive.
const QSet<QString> &knownVariables()
{
    static const QSet<QString> names{
        QStringLiteral("TM_SELECTED_TEXT"),
        QStringLiteral("TM_CURRENT_LINE"),
        QStringLiteral("TM_CURRENT_WORD"),
        QStringLiteral("TM_LINE_INDEX"),
        QStringLiteral("TM_LINE_NUMBER"),
        QStringLiteral("TM_FILENAME"),
        QStringLiteral("TM_FILENAME_BASE"),
        QStringLiteral("TM_DIRECTORY"),
        QStringLiteral("TM_FILEPATH"),
        QStringLiteral("RELATIVE_FILEPATH"),
        QStringLiteral("CLIPBOARD"),
        QStringLiteral("WORKSPACE_NAME"),
        QStringLiteral("WORKSPACE_FOLDER"),
        QStringLiteral("CURSOR_INDEX"),
        QStringLiteral("CURSOR_NUMBER"),
        QStringLiteral("CURRENT_YEAR"),
        QStringLiteral("CURRENT_YEAR_SHORT"),
        QStringLiteral("CURRENT_MONTH"),
        QStringLiteral("CURRENT_MONTH_NAME"),
        QStringLiteral("CURRENT_MONTH_NAME_SHORT"),
        QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_DAY_NAME"),
        QStringLiteral("CURRENT_DAY_NAME_SHORT"),
        QStringLiteral("CURRENT_HOUR"),
        QStringLiteral("CURRENT_MINUTE"),
        QStringLiteral("CURRENT_SECOND"),
        QStringLiteral("CURRENT_SECONDS_UNIX"),
        QStringLiteral("CURRENT_TIMEZONE_OFFSET"),
        QStringLiteral("RANDOM"),
        QStringLiteral("RANDOM_HEX"),
        QStringLiteral("UUID"),
        QStringLiteral("BLOCK_COMMENT_START"),
        QStringLiteral("BLOCK_COMMENT_END"),
        QStringLiteral("LINE_COMMENT"),
    };
    return names;
}

// writeVsCode spells this name out in its own literals, so the two must change together. Inside a
// default it gets no special treatment and, being a known variable, shows as its own default or as
// nothing.
const QString kModuleVariable = QStringLiteral("TM_FILENAME_BASE");

// Nodes inside a default, as the text they show; anything but text is a loss.
QString flatten(const std::vector<Node> &nodes, BlockBuilder &builder)
{
    QString text;
    for (const Node &node : nodes) {
        if (node.kind == Node::Kind::Text) {
            text += node.text;
            continue;
        }
        // Stays empty for a bare tab stop, a transformation and a known variable without a
        // default. "${1:a ${2:b}}" comes out as "a b", with a loss noted for tab stop 2.
        QString shown;
        if (!node.choices.isEmpty())
            shown = node.choices.front();
        else if (node.hasDefault)
            shown = flatten(node.children, builder);
        else if (node.kind == Node::Kind::Variable && !knownVariables().contains(node.text))
            shown = node.text;
        // Noted even when the shown text is empty, since the placeholder itself is gone. Both
        // texts go into one arg call, so a "%1" inside the user's text is not taken for a place to
        // fill.
        builder.addLoss(QStringLiteral("%1 inside a default is kept as its text \"%2\": "
                                       "parameters do not nest")
                            .arg(node.kind == Node::Kind::TabStop
                                     ? QStringLiteral("tab stop %1").arg(node.text)
                                     : QStringLiteral("the variable $%1").arg(node.text),
                                 shown));
        text += shown;
    }
    return text;
}

bool onlySpaceFollows(const std::vector<Node> &nodes, std::size_t index)
{
    // True when nothing follows at all. Any later placeholder makes it false, even one that would
    // show no text.
    for (std::size_t i = index + 1; i < nodes.size(); ++i) {
        if (nodes[i].kind != Node::Kind::Text || !nodes[i].text.trimmed().isEmpty())
            return false;
    }
    return true;
}

void addTabStop(const std::vector<Node> &nodes, std::size_t index, BlockBuilder &builder)
{
    const Node &node = nodes[index];
    if (node.text == u"0") {
        // The final cursor: the insertion leaves it after the text anyway.
        QString shown = node.hasDefault ? flatten(node.children, builder) : QString();
        if (!node.choices.isEmpty())
            shown = node.choices.front();
        // "foo$0" followed by a line break loses nothing, while "foo($0)" does, because the cursor
        // would have to stand before the ")". A $0 with a text or a transformation is noted
        // wherever it stands.
        if (!onlySpaceFollows(nodes, index) || !shown.isEmpty() || node.transform)
            builder.addLoss(QStringLiteral("the final cursor position ($0) is not carried"));
        builder.addText(shown);
        return;
    }
    // The same for each appearance of a number, whichever form it has, and never equal to the keys
    // addVariable makes, which start with "the variable".
    const QString key = QStringLiteral("tab stop %1").arg(node.text);
    if (node.transform) {
        builder.addLoss(
            QStringLiteral("the transformation of tab stop %1 is not carried").arg(node.text));
        // A transformation stands where a default would, so there is no text to give and the stop
        // is passed on like a bare one.
        builder.addParameter(key, false, std::nullopt, std::nullopt, QString());
    } else if (!node.choices.isEmpty()) {
        const QString first = node.choices.front();
        if (node.choices.size() > 1)
            builder.addLoss(QStringLiteral("of the choices %1 of tab stop %2 only the first is "
                                           "kept, as the value")
                                .arg(node.choices.join(QStringLiteral(", ")), node.text));
        // An empty first choice is passed as nullopt in the third argument but as an empty text in
        // the last two. That keeps it apart from a bare stop, which has nullopt in the fourth as
        // well; defaults below do the same.
        builder.addParameter(key, true, first.isEmpty() ? std::nullopt : std::optional(first),
                             first, first);
    } else if (node.hasDefault) {
        const QString label = flatten(node.children, builder);
        builder.addParameter(key, true, label.isEmpty() ? std::nullopt : std::optional(label),
                             label, label);
    } else {
        builder.addParameter(key, false, std::nullopt, std::nullopt, QString());
    }
}

void addVariable(const Node &node, BlockBuilder &builder)
{
    // Flattened before the cases are told apart, so losses inside the default are noted whichever
    // case applies, and come before the variable's own.
    const std::optional<QString> fallback =
        node.hasDefault ? std::optional(flatten(node.children, builder)) : std::nullopt;
    if (node.transform)
        builder.addLoss(QStringLiteral("the transformation of $%1 is not carried").arg(node.text));
    // Has to come before the cases below: this name is in knownVariables too and would otherwise
    // be replaced by its default or left out.
    if (node.text == kModuleVariable) {
        builder.addModuleName(fallback);
        return;
    }
    if (!knownVariables().contains(node.text)) {
        // VS Code makes an unknown variable a placeholder that shows its name.
        const QString label = fallback.value_or(node.text);
        // "$foo" gets the label "foo", "${foo:bar}" the label "bar". "${foo:}" keeps its empty
        // default and does not fall back to the name.
        builder.addParameter(QStringLiteral("the variable $%1").arg(node.text), true,
                             label.isEmpty() ? std::nullopt : std::optional(label), label, label);
        return;
    }
    // Tested before the fallback, so the comment sign is used even when the snippet gives a
    // default.
    if (node.text == u"LINE_COMMENT") {
        builder.addLoss(QStringLiteral("$LINE_COMMENT becomes \"'\", the line comment of VB"));
        builder.addText(u"'");
    } else if (fallback) {
        builder.addLoss(QStringLiteral("$%1 becomes its default \"%2\"").arg(node.text, *fallback));
        builder.addText(*fallback);
    } else {
        builder.addLoss(QStringLiteral("$%1 is left out: VS Code fills it in, the insertion cannot")
                            .arg(node.text));
    }
}

// The body as one text: a string, or an array of lines joined by "\n".
std::optional<QString> bodyText(const JsonValue &body, QString &reason)
{
    if (body.type == JsonValue::Type::String)
        return body.string;
    if (body.type != JsonValue::Type::Array) {
        reason = QStringLiteral("its \"body\" is %1, not a string or an array of lines")
                     .arg(body.typeName());
        return std::nullopt;
    }
    QString text;
    for (std::size_t i = 0; i < body.items.size(); ++i) {
        if (body.items[i].type != JsonValue::Type::String) {
            reason = QStringLiteral("line %1 of its \"body\" is %2, not a string")
                         .arg(i + 1)
                         .arg(body.items[i].typeName());
            return std::nullopt;
        }
        // The break goes between lines, not after the last. An empty array gives an empty body,
        // which is still a body and not a failure.
        if (i > 0)
            text += u'\n';
        text += body.items[i].string;
    }
    return text;
}

// Text of our template as VS Code reads it back: "$", "}" and "\" escaped.
QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Exactly the three characters parseNodes unescapes. "}" is escaped outside defaults as
        // well, where it would not be needed, so that one function serves texts and defaults:
        // "a}b" is written "a\}b" in both.
        if (c == u'$' || c == u'}' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

// Lets UnreadableSnippet from the parser pass through to the caller.
ImportedBlock vsCodeBlock(const QString &body, const QString &name)
{
    BlockBuilder builder;
    const std::vector<Node> nodes = BodyParser(body).parse();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node &node = nodes[i];
        if (node.kind == Node::Kind::Text)
            builder.addText(node.text);
        else if (node.kind == Node::Kind::TabStop)
            addTabStop(nodes, i, builder);
        else
            addVariable(node, builder);
    }
    return builder.finish(name, name);
}

bool isVsCodeSnippet(const JsonValue &value)
{
    // The type of "body" is not looked at: an object with a number there still counts as a
    // snippet, and convert then skips it with a reason.
    return value.type == JsonValue::Type::Object && value.member(u"body");
}

namespace {

// A member name as a snippet's origin in messages: "snippet N" for the empty one.
QString originOf(const QString &name, std::size_t index)
{
    // The index counts from 0, the message from 1.
    return name.isEmpty() ? QStringLiteral("snippet %1").arg(index + 1) : name;
}

QString quotedList(const QStringList &texts)
{
    QStringList quoted;
    for (const QString &text : texts)
        quoted << QStringLiteral("\"%1\"").arg(text);
    return quoted.join(QStringLiteral(", "));
}

// The prefixes of a snippet: a string or an array of strings; nullopt (with `reason`) for
// anything else.
std::optional<QStringList> prefixesOf(const JsonValue *prefix, QString &reason)
{
    // An empty list means there is nothing to report, nullopt that something was there and could
    // not be used. Missing and null are the first case.
    if (!prefix || prefix->type == JsonValue::Type::Null)
        return QStringList();
    if (prefix->type == JsonValue::Type::String)
        return QStringList{prefix->string};
    if (prefix->type == JsonValue::Type::Array) {
        QStringList out;
        for (const JsonValue &item : prefix->items) {
            // One item of another type rejects the whole list, including the strings before it.
            if (item.type != JsonValue::Type::String) {
                reason = QStringLiteral("its \"prefix\" holds %1, not only strings, and is not "
                                        "kept")
                             .arg(item.typeName());
                return std::nullopt;
            }
            out << item.string;
        }
        return out;
    }
    reason = QStringLiteral("its \"prefix\" is %1 and is not kept").arg(prefix->typeName());
    return std::nullopt;
}

// Whether a scope (VS Code's comma-separated language ids) names Visual Basic alone, as an
// export writes it: a block is offered nowhere else.
bool onlyVisualBasic(const QString &scope)
{
    for (const QString &language : scope.split(u',')) {
        const QString id = language.trimmed();
        // Empty entries are passed over, so "" and "vb," count as Visual Basic alone, while
        // "vb,csharp" does not.
        if (!id.isEmpty() && id.compare(u"vb", Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// What of a snippet's other members the block does not keep. The prefix and the scope that an
// export would write back, and a description that is the name, lose nothing.
void noteMembersNotKept(const JsonValue &snippet, const QString &name, ImportedBlock &imported)
{
    // Needs a block whose description is set; this reads it without a check.
    const QString &description = *imported.block.description;
    QString reason;
    if (const std::optional<QStringList> prefixes = prefixesOf(snippet.member(u"prefix"), reason)) {
        // writeVsCode derives the prefix from the snippet's name in the same way, so a file it
        // wrote comes back without this loss. A list of several prefixes is a loss even when one
        // of them matches.
        const QString written = slugOf(description);
        if (!prefixes->isEmpty() && *prefixes != QStringList{written})
            imported.losses << QStringLiteral("its prefix %1 is not kept: a block has none (an "
                                              "export writes \"%2\")")
                                   .arg(quotedList(*prefixes), written);
    } else {
        imported.losses << reason;
    }
    if (const JsonValue *text = snippet.member(u"description")) {
        const bool plain = text->type == JsonValue::Type::String;
        // Null counts as absent. A description under an empty name is not reported, because
        // unnamedDescription has already used it.
        if (!plain && text->type != JsonValue::Type::Null)
            imported.losses << QStringLiteral("its \"description\" is %1 and is not kept")
                                   .arg(text->typeName());
        else if (plain && !text->string.trimmed().isEmpty() && text->string != description &&
                 !name.isEmpty())
            imported.losses << QStringLiteral("its description \"%1\" is not kept: the block is "
                                              "described by the snippet's name \"%2\"")
                                   .arg(text->string, name);
    }
    if (const JsonValue *scope = snippet.member(u"scope")) {
        if (scope->type != JsonValue::Type::String || !onlyVisualBasic(scope->string))
            imported.losses << QStringLiteral("its scope %1 is not kept: every block is offered "
                                              "for Visual Basic")
                                   .arg(scope->type == JsonValue::Type::String
                                            ? QStringLiteral("\"%1\"").arg(scope->string)
                                            : scope->typeName());
    }
    for (const JsonMember &member : snippet.members) {
        if (member.key != u"body" && member.key != u"prefix" && member.key != u"description" &&
            member.key != u"scope")
            imported.losses << QStringLiteral("its \"%1\" is not kept: a block has no such field")
                                   .arg(member.key);
    }
}

// The description of a snippet with an empty name: its own description text, else what
// descriptionForUnnamed makes.
QString unnamedDescription(const JsonValue &snippet, const QString &body, std::size_t index)
{
    const JsonValue *text = snippet.member(u"description");
    if (text && text->type == JsonValue::Type::String && !text->string.trimmed().isEmpty())
        return text->string.trimmed();
    // Dropped here on purpose: noteMembersNotKept reads the prefix again and reports the reason.
    QString reason;
    const std::optional<QStringList> prefixes = prefixesOf(snippet.member(u"prefix"), reason);
    const QString prefix = prefixes && !prefixes->isEmpty() ? prefixes->front() : QString();
    return descriptionForUnnamed(prefix, body, index);
}

void convert(const QString &name, const JsonValue &snippet, std::size_t index,
             const SnippetReceiver &to)
{
    const QString origin = originOf(name, index);
    // Gives the reason the line where the snippet's value starts in the file, as the origin alone
    // may be hard to find.
    auto skip = [&](const QString &reason) {
        to.skipped(
            SkippedSnippet{origin, QStringLiteral("line %1: %2").arg(snippet.line).arg(reason)});
    };
    if (snippet.type != JsonValue::Type::Object) {
        skip(QStringLiteral("it is %1, not a snippet object").arg(snippet.typeName()));
        return;
    }
    const JsonValue *body = snippet.member(u"body");
    if (!body) {
        skip(QStringLiteral("it has no \"body\""));
        return;
    }
    QString reason;
    const std::optional<QString> text = bodyText(*body, reason);
    if (!text) {
        skip(reason);
        return;
    }
    // The parser raises before the block is handed on, so an unreadable snippet is reported as
    // skipped and not delivered as well.
    try {
        const QString description =
            name.isEmpty() ? unnamedDescription(snippet, *text, index) : name;
        ImportedBlock block = vsCodeBlock(*text, description);
        // The same origin that skip uses, so messages name the snippet alike whether it was
        // imported or not.
        block.origin = origin;
        if (name.isEmpty())
            block.losses.prepend(QStringLiteral("it has no name; the block is described as "
                                                "\"%1\"")
                                     .arg(description));
        // Takes the name as the file has it, not the description made above: an empty name is what
        // tells it that the description text was used.
        noteMembersNotKept(snippet, name, block);
        to.block(std::move(block));
    } catch (const UnreadableSnippet &unreadable) {
        skip(unreadable.reason);
    }
}

// Two halves of a seeded hash of a snippet name: the names of a file of any size in a few bytes
// each, and two names that differ never taken for one.
struct NameHash
{
    std::size_t first;
    std::size_t second;
    friend bool operator==(const NameHash &, const NameHash &) = default;
};
struct NameHashHasher
{
    // The first half picks the bucket; equality still compares both.
    std::size_t operator()(const NameHash &h) const noexcept { return h.first; }
};
NameHash nameHash(const QString &name)
{
    const std::size_t seed = QHashSeed::globalSeed();
    // Both passes of readVsCode must get the same hash for a name, so the seed is the process-wide
    // one and not a fresh random number.
    return {qHash(name, seed), qHash(name, ~seed)};
}

} // namespace

void readVsCode(QByteArrayView bytes, const QString &fileName, const SnippetReceiver &to)
{
    // Decoded once and parsed twice; the positions of the two passes agree only because both read
    // this same text with the same syntax.
    const QString text = jsonText(bytes, fileName);
    const JsonSyntax syntax{true, true};
    // A later snippet of the same name replaces an earlier one, as VS Code reads the file.
    std::unordered_map<NameHash, std::size_t, NameHashHasher> last;
    std::size_t count = 0;
    JsonStream names;
    // Each name ends with the position of its last member: for the names a, b, a the map holds a =
    // 2 and b = 1.
    names.member = [&](JsonMember &&member) { last[nameHash(member.key)] = count++; };
    const JsonValue document = parseJsonText(text, fileName, syntax, names);
    // Checked between the passes, so a file of the wrong shape is refused before a single block
    // has been handed on.
    if (document.type != JsonValue::Type::Object)
        throwFormatError(fileName, document.line,
                         QStringLiteral("a VS Code snippet file is a JSON object of snippets, "
                                        "not %1")
                             .arg(document.typeName()));
    std::size_t index = 0;
    JsonStream snippets;
    snippets.member = [&](JsonMember &&member) {
        // Counted before the test below, so replaced snippets take a number too. Otherwise the
        // index would drift from the positions the first pass stored.
        const std::size_t i = index++;
        // `at` finds every name, as the first pass has seen the same members.
        if (last.at(nameHash(member.key)) != i) {
            to.skipped(SkippedSnippet{
                originOf(member.key, i),
                QStringLiteral("line %1: a later snippet of the same name replaces it, as in "
                               "VS Code")
                    .arg(member.value.line)});
            return;
        }
        convert(member.key, member.value, i, to);
    };
    // Set for the second pass only, so the receiver does not see the progress run through the file
    // twice.
    snippets.progress = to.progress;
    parseJsonText(text, fileName, syntax, snippets);
}

QByteArray writeVsCode(std::span<const CodeBlock> blocks, std::vector<SkippedSnippet> *notes)
{
    QByteArray out = "{";
    QSet<QString> keys;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const CodeBlock &block = blocks[b];
        QStringList lost;
        QString key = blockOrigin(block, b);
        if (!block.description || block.description->isEmpty())
            lost << QStringLiteral("it has no description; the snippet is named \"%1\"").arg(key);
        // Names must be unique in the file: readVsCode keeps only the last snippet of a name, so a
        // repeated one would lose the earlier block.
        if (keys.contains(key)) {
            const QString base = key;
            for (int n = 2; keys.contains(key); ++n)
                key = QStringLiteral("%1 (%2)").arg(base).arg(n);
            lost << QStringLiteral("another block has the same description; the snippet is "
                                   "named \"%1\"")
                        .arg(key);
        }
        keys.insert(key);

        const QString code = block.code.value_or(QString());
        if (!block.code)
            lost << QStringLiteral("its template is Null; the body is empty");
        const std::vector<TemplatePiece> pieces = splitTemplate(code, lost);
        // The numbers an import gives the parameters: in order of first use.
        std::array<int, CodeBlock::ParameterCount + 1> firstUse{};
        // Counting starts at 1, so 0 in firstUse means not seen yet. A template that uses
        // parameter 3 and then 1 gets firstUse[3] = 1 and firstUse[1] = 2. The array has one slot
        // more than there are parameters so that piece.n indexes it directly.
        int used = 0;
        for (const TemplatePiece &piece : pieces) {
            if (piece.kind == TemplatePiece::Kind::Parameter && firstUse[piece.n] == 0)
                firstUse[piece.n] = ++used;
        }
        QString body;
        for (const TemplatePiece &piece : pieces) {
            if (piece.kind == TemplatePiece::Kind::Text) {
                // Escaping comes last, so that it covers whatever foreignText returns.
                body += escaped(foreignText(piece.text, lost));
            } else if (piece.kind == TemplatePiece::Kind::ModuleName) {
                // An empty module name is written as an empty default and Null as no default, a
                // difference addVariable passes on when reading.
                body +=
                    block.moduleName
                        ? QStringLiteral("${TM_FILENAME_BASE:%1}").arg(escaped(*block.moduleName))
                        : QStringLiteral("${TM_FILENAME_BASE}");
            } else {
                // Parameter numbers start at 1, the block's arrays at 0.
                const auto i = std::size_t(piece.n - 1);
                const CodeBlock::Text &name = block.parNames[i];
                const CodeBlock::Text &value = block.lastValues[i];
                // Compared with the name for the order of first use, not for piece.n, since that
                // is the one an import would give. Such a name can be left out without a loss;
                // Null is not equal to it.
                const bool defaultName = name == defaultParameterName(firstUse[piece.n]);
                if (name && value && !name->isEmpty() && name == value) {
                    body += QStringLiteral("${%1:%2}").arg(piece.n).arg(escaped(*value));
                } else if (defaultName && !value) {
                    // Braced even without a default: "$1" followed by a "0" of the template would
                    // be read as tab stop 10.
                    body += QStringLiteral("${%1}").arg(piece.n);
                } else if (defaultName && value->isEmpty()) {
                    body += QStringLiteral("${%1:}").arg(piece.n);
                } else {
                    // The value wins over the name, as it is what the inserted code shows. A name
                    // "Path" with the value "C:\x" gives "${1:C:\\x}" and a note that holds both
                    // texts.
                    const QString label =
                        value && !value->isEmpty() ? *value : name.value_or(QString());
                    body += QStringLiteral("${%1:%2}").arg(piece.n).arg(escaped(label));
                    const QString note =
                        QStringLiteral("parameter %1 is written as \"%2\": VS Code keeps one "
                                       "text per placeholder, not a name (\"%3\") and a value "
                                       "(\"%4\")")
                            .arg(piece.n)
                            .arg(label, name.value_or(QStringLiteral("Null")),
                                 value.value_or(QStringLiteral("Null")));
                    // A parameter used several times makes the same note each time; it is reported
                    // once.
                    if (!lost.contains(note))
                        lost << note;
                }
            }
        }
        noteFieldsNotCarried(block, pieces, lost);

        out += b == 0 ? "\n  " : ",\n  ";
        appendJsonString(out, key);
        out += ": {\n    \"prefix\": ";
        // Made from the final name, after a repeated one has been changed, because an import
        // compares the prefix with the slug of that name.
        appendJsonString(out, slugOf(key));
        out += ",\n    \"scope\": \"vb\",\n    \"body\": [";
        // An empty body still gives one empty line, so the array is never empty. bodyText joins
        // the lines again with the same character.
        const QStringList lines = body.split(u'\n');
        for (qsizetype l = 0; l < lines.size(); ++l) {
            out += l == 0 ? "\n      " : ",\n      ";
            appendJsonString(out, lines[l]);
        }
        out += "\n    ]\n  }";
        // Without a list to fill, the losses are dropped and the output is the same. The origin is
        // the block's own, not the name it got in the file, so two blocks with one description
        // share it.
        if (notes) {
            for (const QString &note : lost)
                notes->push_back(SkippedSnippet{blockOrigin(block, b), note});
        }
    }
    // No blocks at all gives "{}" on one line, still an object that readVsCode accepts.
    out += blocks.empty() ? "}\n" : "\n}\n";
    return out;
}

} // namespace tw::snip
