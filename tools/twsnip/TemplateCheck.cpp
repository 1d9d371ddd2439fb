/*
 * Inspects one code block and lists what its insertion would refuse or quietly do differently from
 * what the user expects. checkBlock makes a Checker for a single run, which looks at the template
 * as a whole, then at its tokens as TemplateReader splits them, then at the parameters and the
 * listing fields. Findings that belong to a place are gathered apart with their offset and merged
 * in template order. The token pass also notes which parameters are used, and the parameter check
 * depends on that, so the order of the passes matters.
 */
#include "tools/twsnip/TemplateCheck.h"

#include "platform/runtime/PlatformError.h"
#include "template/TemplateSyntax.h"
#include "tools/twsnip/TemplateProblems.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>

namespace tw::snip {

namespace {

using Kind = TemplateToken::Kind;

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QString quoted(QStringView text)
{
    return quotedTemplateText(text);
}

// Null is shown as a bare word and an empty text as a pair of quotes, so a message tells the two
// apart.
QString quoted(const CodeBlock::Text &value)
{
    return value ? quoted(QStringView(*value)) : QStringLiteral("Null");
}

// The findings of one block, those of a place kept apart so that they can be put in order.
class Checker
{
public:
    // A Null template is read as an empty text here; checkWhole looks at the block itself to tell
    // them apart.
    explicit Checker(const CodeBlock &block)
        : m_block(block), m_text(block.code.value_or(QString())), m_lines(m_text)
    {}

    // Meant to be called once per Checker: the flags stay set and the findings are moved out at
    // the end.
    std::vector<Finding> run()
    {
        checkWhole();
        if (!m_text.isEmpty())
            checkPlaces();
        // The sort has to be stable because one placeholder can give several findings at the same
        // offset, such as a bad selector followed by swallowed text, and these keep the order in
        // which they were added.
        std::stable_sort(m_placed.begin(), m_placed.end(),
                         [](const Placed &a, const Placed &b) { return a.offset < b.offset; });
        for (Placed &placed : m_placed)
            m_findings.push_back(std::move(placed.finding));
        // With an empty template no parameter is marked as used, so every named one would be
        // reported as unused on top of the empty-template warning.
        if (!m_text.isEmpty())
            checkParameters();
        checkListing();
        return std::move(m_findings);
    }

private:
    // Keeps the raw offset beside the finding, which itself holds only a line and a column, so
    // that sorting needs a single number.
    struct Placed
    {
        qsizetype offset;
        Finding finding;
    };

    // For findings without a place: line, column and error keep their default of 0.
    void add(const char *kind, Severity severity, const QString &message)
    {
        m_findings.push_back({QString::fromLatin1(kind), severity, message});
    }

    void addAt(qsizetype offset, const char *kind, Severity severity, const QString &message,
               int error = 0)
    {
        const auto [line, column] = m_lines.at(offset);
        m_placed.push_back(
            {offset, {QString::fromLatin1(kind), severity, message, line, column, error}});
    }

    void checkWhole()
    {
        // Both cases leave m_text empty, which is why run() then skips the places and the
        // parameters.
        if (!m_block.code || m_block.code->isEmpty()) {
            add("empty-template", Severity::Warning,
                QStringLiteral("the template is %1: the insertion inserts nothing and says nothing")
                    .arg(m_block.code ? QStringLiteral("empty") : QStringLiteral("Null")));
        } else if (m_text.size() > syntax::kLongest) {
            add("too-long", Severity::Error, lengthProblem(m_text.size()));
            // add() takes no error number, so it is set on the finding just appended; nothing may
            // be added in between. A template of exactly kLongest characters passes.
            m_findings.back().error = Err::Overflow;
        }
    }

    void checkPlaces()
    {
        const QStringView text(m_text);
        // All tokens are collected before any is checked, because the wording for a NUL depends on
        // m_hasTab and the tab may come later: in "a", NUL, "b@" the "@" follows the NUL. The
        // vector must not grow during the second loop, since `previous` points into it.
        std::vector<TemplateToken> tokens;
        TemplateReader reader(text);
        for (TemplateToken token = reader.next(); token.kind != Kind::End; token = reader.next()) {
            if (token.kind != Kind::Error) // the length is checkWhole's
                tokens.push_back(token);
        }
        // Every "@" of the text becomes a tab, and a text with a tab ends at its first NUL.
        m_hasTab = std::any_of(tokens.begin(), tokens.end(), [&](const TemplateToken &token) {
            return token.kind == Kind::Indent ||
                   (token.kind == Kind::Text &&
                    text.sliced(token.from, token.to - token.from).contains(u'\t'));
        });
        const TemplateToken *previous = nullptr;
        for (const TemplateToken &token : tokens) {
            switch (token.kind) {
            case Kind::Placeholder:
                checkPlaceholder(token);
                break;
            case Kind::Indent:
                checkIndent(token.from, previous);
                break;
            case Kind::Text:
                checkNul(token);
                break;
            case Kind::Unclosed: {
                const QStringView rest = text.sliced(token.from);
                // Only the rest of the opener's own line is quoted; without a line break the
                // search stops at the end of the text. "<#1 abc", a line break and "def" give 7,
                // so the message shows "<#1 abc".
                const qsizetype lineEnd =
                    std::find_if(rest.begin(), rest.end(), isLineBreak) - rest.begin();
                addAt(token.from, "unclosed-placeholder", Severity::Warning,
                      QStringLiteral("%1 is never closed by \"#>\": the insertion copies it and "
                                     "the rest of the template into the code as text")
                          .arg(quoted(rest.first(lineEnd))));
                break;
            }
            default:
                break;
            }
            // Set for tokens of every kind, so an "@" right after a placeholder or another "@"
            // does not see an earlier text as its neighbour.
            previous = &token;
        }
    }

    void checkPlaceholder(const TemplateToken &placeholder)
    {
        const QStringView text(m_text);
        const QStringView whole = text.sliced(placeholder.from, placeholder.to - placeholder.from);
        if (placeholder.error != 0)
            addAt(placeholder.from, "bad-selector", Severity::Error,
                  selectorProblem(text, placeholder), placeholder.error);
        // The range test also guards m_used, parNames and lastValues, which useParameter indexes
        // with the number less one.
        if (placeholder.number >= 1 && placeholder.number <= CodeBlock::ParameterCount)
            useParameter(placeholder.number, placeholder.from, whole);

        // What lies between the selector and "#>" is dropped: across a line break or over
        // another opener that is code the user meant to keep.
        const qsizetype ignoredFrom = std::min(placeholder.from + 3, placeholder.close);
        const QStringView ignored = text.sliced(ignoredFrom, placeholder.close - ignoredFrom);
        const bool breaks = std::any_of(ignored.begin(), ignored.end(), isLineBreak);
        // Other ignored text, such as the " abc" in "<#1 abc#>", is not reported. When there are
        // both a line break and an opener, the message names the line break.
        if (breaks || syntax::indexOfOpener(ignored) >= 0) {
            const auto [line, column] = m_lines.at(placeholder.close);
            addAt(placeholder.from, "swallowed-text", Severity::Warning,
                  QStringLiteral("placeholder %1 ignores everything up to the \"#>\" at line %2, "
                                 "column %3, %4 included: that text is not inserted")
                      .arg(quoted(whole), QString::number(line), QString::number(column),
                           breaks ? QStringLiteral("a line break")
                                  : QStringLiteral("another \"<#\"")));
        }
    }

    // Called for each placeholder with a parameter number, but only the first use of a parameter
    // gets past the flag, so an unnamed one used in three places is reported once, at the first.
    void useParameter(int n, qsizetype open, QStringView placeholder)
    {
        const auto index = std::size_t(n - 1);
        if (m_used[index])
            return;
        // Set before the name is looked at, because checkParameters reads this flag for the named
        // parameters.
        m_used[index] = true;
        if (m_block.parNames[index])
            return;
        // The parameters dialog shows no box for it and the insertion writes back only the
        // boxes it shows: the value stored in the row goes in unasked.
        const CodeBlock::Text &last = m_block.lastValues[index];
        const QString goesIn =
            !last             ? QStringLiteral("inserts nothing (its remembered value is Null)")
            : last->isEmpty() ? QStringLiteral("inserts nothing (its remembered value is empty)")
                              : QStringLiteral("inserts its remembered value %1").arg(quoted(last));
        // The arg() with several values replaces its markers in one pass, so a "%2" inside the
        // quoted placeholder is not taken for a marker.
        addAt(
            open, "unnamed-parameter", Severity::Warning,
            QStringLiteral("placeholder %1 uses parameter %2, which has no name (par%2 is "
                           "Null): the parameters dialog does not ask for it and the insertion %3")
                .arg(quoted(placeholder), QString::number(n), goesIn));
    }

    // An "@" at `at`, after `previous` (null at the start).
    void checkIndent(qsizetype at, const TemplateToken *previous)
    {
        // Indentation is put before words, not after them: this "@" was meant as one.
        if (!previous || previous->kind != Kind::Text || !isWordCharacter(m_text[at - 1]))
            return;
        const QStringView text(m_text);
        // Walks back from the "@" to the first character that is not part of a word, at most to
        // the start of the text token; base() then gives the position just after it. In "x =
        // total@" the "@" is at 9 and the blank at 3, so wordStart is 4 and "total" is quoted. The
        // test above ensures at least one character.
        const qsizetype wordStart =
            std::find_if_not(std::make_reverse_iterator(text.begin() + at),
                             std::make_reverse_iterator(text.begin() + previous->from),
                             isWordCharacter)
                .base() -
            text.begin();
        addAt(at, "at-sign-in-word", Severity::Warning,
              QStringLiteral("the \"@\" after %1 becomes indentation, not an \"@\": a "
                             "Currency type suffix or an address in it is lost")
                  .arg(quoted(text.sliced(wordStart, at - wordStart))));
    }

    // The first NUL of the text that the filling copies as it stands.
    void checkNul(const TemplateToken &copied)
    {
        // Only the first NUL is reported, whichever text token holds it.
        if (m_sawNul)
            return;
        // The index counts from the start of the token, so copied.from is added back for the
        // place.
        const qsizetype nul =
            QStringView(m_text).sliced(copied.from, copied.to - copied.from).indexOf(QChar(0));
        if (nul < 0)
            return;
        m_sawNul = true;
        addAt(copied.from + nul, "nul-character", Severity::Warning,
              m_hasTab ? QStringLiteral("a NUL character: the text has tabs (\"@\"), so the "
                                        "insertion ends it here and the rest of the template is "
                                        "lost")
                       : QStringLiteral("a NUL character: it goes into the code unseen, and cuts "
                                        "the text there when a value brings a tab (\"@\")"));
    }

    void checkParameters()
    {
        // A Null name is passed over, as useParameter has already reported it if a placeholder
        // uses it. A blank name that no placeholder uses gives two findings, unlabelled first and
        // then unused.
        for (std::size_t index = 0; index < m_block.parNames.size(); ++index) {
            const CodeBlock::Text &name = m_block.parNames[index];
            if (!name)
                continue;
            const int n = int(index) + 1;
            if (name->trimmed().isEmpty())
                add("unlabelled-parameter", Severity::Warning,
                    QStringLiteral("parameter %1 is named %2: the parameters dialog asks for it "
                                   "with a box that has no label")
                        .arg(n)
                        .arg(quoted(name)));
            // Relies on checkPlaces having gone through the whole template; run earlier, this
            // would report every named parameter.
            if (!m_used[index])
                add("unused-parameter", Severity::Warning,
                    QStringLiteral("parameter %1 %2 is asked for, but no placeholder <#%1#> uses "
                                   "it: the value typed for it is not inserted")
                        .arg(n)
                        .arg(quoted(name)));
        }
    }

    void checkListing()
    {
        const CodeBlock::Text &description = m_block.description;
        // Null, empty and blank share one kind and differ only in the message.
        if (!description || description->trimmed().isEmpty())
            add("no-description", Severity::Warning,
                QStringLiteral("the description is %1: the Insert Code list shows the block as "
                               "an empty line")
                    .arg(!description ? QStringLiteral("Null")
                         : description->isEmpty()
                             ? QStringLiteral("empty")
                             : QStringLiteral("blank ") + quoted(description)));
        // An empty optional also compares unequal to 1, so a Null env counts as hidden.
        if (m_block.env != std::int16_t(1))
            add("hidden", Severity::Warning,
                QStringLiteral("env is %1, not 1: the Insert Code list does not show the block")
                    .arg(m_block.env ? QString::number(*m_block.env) : QStringLiteral("Null")));
    }

    // A reference, not a copy: the block has to outlive the Checker.
    const CodeBlock &m_block;
    // Has to stay declared before m_lines, which is built from it; members are initialised in the
    // order of their declaration.
    const QString m_text;
    const TemplateLines m_lines;
    std::vector<Finding> m_findings;
    std::vector<Placed> m_placed;
    // Indexed by parameter number less one, like parNames and lastValues.
    std::array<bool, CodeBlock::ParameterCount> m_used{};
    bool m_hasTab = false; // the template's own text brings a tab
    bool m_sawNul = false;
};

} // namespace

std::vector<Finding> checkBlock(const CodeBlock &block)
{
    return Checker(block).run();
}

} // namespace tw::snip
