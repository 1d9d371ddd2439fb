/*
 * Turns offsets and error numbers of a template into text for the command line. TemplateLines
 * records where the lines start and finds a place by binary search; the other functions word a
 * problem and quote the template through quotedTemplateText. fillErrorMessage brings them
 * together: it reads the template again to find the token that explains an error number, and falls
 * back to the number and its description.
 */
#include "tools/twsnip/TemplateProblems.h"

#include "platform/runtime/PlatformError.h"
#include "tools/twsnip/BlockFill.h"

#include <algorithm>

namespace tw::snip {

namespace {

// The most of a template that a message quotes.
constexpr qsizetype kQuoted = 40;

} // namespace

TemplateLines::TemplateLines(QStringView text)
{
    // The first line starts at 0 even in an empty text, so at() has an entry before `next` for any
    // offset from 0 up.
    m_starts.push_back(0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps onto the "\n" of a pair so that the pair adds one start, not two: "a\r\nb\rc"
        // gives the starts 0, 3 and 5.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\r' || text[i] == u'\n')
            m_starts.push_back(i + 1);
    }
}

std::pair<qsizetype, qsizetype> TemplateLines::at(qsizetype offset) const
{
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return {next - m_starts.begin(), offset - *(next - 1) + 1};
}

QString quotedTemplateText(QStringView text)
{
    QString out = QStringLiteral("\"");
    // The limit counts characters of the template, not of the result: 40 tabs come out as 80
    // characters without an ellipsis.
    for (qsizetype i = 0; i < text.size() && i < kQuoted; ++i) {
        const QChar c = text[i];
        if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\0')
            out += QStringLiteral("\\0");
        else
            out += c;
    }
    if (text.size() > kQuoted)
        out += QStringLiteral("...");
    return out + u'"';
}

QString selectorProblem(QStringView code, const TemplateToken &placeholder)
{
    const QStringView whole = code.sliced(placeholder.from, placeholder.to - placeholder.from);
    QString why;
    // Tested first because in "<#>" the character at from + 2 is the closing ">", not a selector
    // of its own.
    if (placeholder.close == placeholder.from + 1)
        why = QStringLiteral("it closes itself, so its selector is \">\", not a digit 1-9");
    else if (placeholder.error == Err::SubscriptOutOfRange)
        why = QStringLiteral("the selector 0 selects no value (1-8 a parameter, 9 the module "
                             "name)");
    else
        why = QStringLiteral("its selector %1 is not a digit 1-9")
                  .arg(quotedTemplateText(code.sliced(placeholder.from + 2, 1)));
    return QStringLiteral("placeholder %1: %2").arg(quotedTemplateText(whole), why);
}

QString lengthProblem(qsizetype size)
{
    return QStringLiteral("the template has %1 characters, more than the %2 the insertion takes")
        .arg(size)
        .arg(syntax::kLongest);
}

QString fillErrorMessage(const CodeBlock &block, const QString &code, int error,
                         const QString &description)
{
    // The filling raises the first of the template's errors, in template order; the values it
    // is given here are texts, whose conversion raises nothing.
    TemplateReader reader(code, TemplateReader::Marks::PlaceholdersOnly);
    for (TemplateToken token = reader.next(); token.kind != TemplateToken::Kind::End;
         token = reader.next()) {
        if (token.kind == TemplateToken::Kind::Error && token.error == error)
            return QStringLiteral("%1: %2").arg(blockLabel(block), lengthProblem(code.size()));
        if (token.kind == TemplateToken::Kind::Placeholder && token.error != 0) {
            // The filling would have stopped at this placeholder with its own number, so a
            // different number comes from elsewhere and a later placeholder must not be blamed for
            // it.
            if (token.error != error)
                break;
            const auto [line, column] = TemplateLines(code).at(token.from);
            return QStringLiteral("%1, line %2, column %3: %4")
                .arg(blockLabel(block), QString::number(line), QString::number(column),
                     selectorProblem(code, token));
        }
    }
    // Reached when no token has an error or the first faulty placeholder has another number.
    return QStringLiteral("%1: Err: %2 - %3").arg(blockLabel(block)).arg(error).arg(description);
}

} // namespace tw::snip
