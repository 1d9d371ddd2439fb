#include "tools/twsnip/TemplateCheck.h"

#include "platform/runtime/PlatformError.h"
#include "platform/runtime/Variant.h"
#include "template/PlaceholderValues.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace tw::snip {

namespace {

// The insertion reads positions and the length as 16-bit numbers.
constexpr qsizetype kLongestTemplate = std::numeric_limits<std::int16_t>::max();

// The most of a template that a message quotes.
constexpr qsizetype kQuoted = 40;

// The line and column of an offset; "\r\n", a lone "\r" and a lone "\n" each end a line.
class Lines
{
public:
    explicit Lines(QStringView text)
    {
        m_starts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (text[i] == u'\r' || text[i] == u'\n')
                m_starts.push_back(i + 1);
        }
    }

    // 1-based line and column of `offset`.
    std::pair<qsizetype, qsizetype> at(qsizetype offset) const
    {
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
        return {next - m_starts.begin(), offset - *(next - 1) + 1};
    }

private:
    std::vector<qsizetype> m_starts;
};

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// `text` as a message shows it on one line, in double quotes: control characters escaped, cut
// after kQuoted characters.
QString quoted(QStringView text)
{
    QString out = QStringLiteral("\"");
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

QString quoted(const CodeBlock::Text &value)
{
    return value ? quoted(QStringView(*value)) : QStringLiteral("Null");
}

// The error prompt's second line for `error`.
QString prompted(const PlatformError &error)
{
    return QStringLiteral("\"Err: %1 - %2\"")
        .arg(QString::number(error.number()), error.description());
}

// A placeholder as the filling finds it: "<#" at `open`, its "#>" at `close`.
struct Placeholder
{
    qsizetype open;
    qsizetype close;
};

// The position of the first "<#" at or after `from`, -1 when there is none.
qsizetype findOpener(QStringView text, qsizetype from)
{
    return text.indexOf(u"<#", from);
}

// The position of the first "#>" at or after `from`, -1 when there is none.
qsizetype findCloser(QStringView text, qsizetype from)
{
    return text.indexOf(u"#>", from);
}

// The block's template split as the filling reads it.
struct Reading
{
    std::vector<Placeholder> placeholders;
    qsizetype unclosed = -1; // the "<#" that no "#>" follows, copied as text with the rest

    // Calls `f(from, to)` for each stretch [from, to) that the filling copies as it stands.
    template <typename F> void forEachCopied(qsizetype size, F f) const
    {
        qsizetype copied = 0;
        for (const Placeholder &placeholder : placeholders) {
            f(copied, placeholder.open);
            copied = placeholder.close + 2;
        }
        f(copied, size);
    }
};

Reading read(QStringView text)
{
    Reading reading;
    qsizetype open = findOpener(text, 0);
    while (open >= 0) {
        // Searched from the "#" of the opener, so "<#>" closes itself.
        const qsizetype close = findCloser(text, open + 1);
        if (close < 0) {
            reading.unclosed = open;
            break;
        }
        reading.placeholders.push_back({open, close});
        open = findOpener(text, close + 2);
    }
    return reading;
}

// The findings of one block, those of a place kept apart so that they can be put in order.
class Checker
{
public:
    explicit Checker(const CodeBlock &block)
        : m_block(block), m_text(block.code.value_or(QString())), m_lines(m_text)
    {}

    std::vector<Finding> run()
    {
        checkWhole();
        if (!m_text.isEmpty())
            checkPlaces();
        std::stable_sort(m_placed.begin(), m_placed.end(),
                         [](const Placed &a, const Placed &b) { return a.offset < b.offset; });
        for (Placed &placed : m_placed)
            m_findings.push_back(std::move(placed.finding));
        if (!m_text.isEmpty())
            checkParameters();
        checkListing();
        return std::move(m_findings);
    }

private:
    struct Placed
    {
        qsizetype offset;
        Finding finding;
    };

    void add(const char *kind, Severity severity, const QString &message)
    {
        m_findings.push_back({QString::fromLatin1(kind), severity, message});
    }

    void addAt(qsizetype offset, const char *kind, Severity severity, const QString &message)
    {
        const auto [line, column] = m_lines.at(offset);
        m_placed.push_back({offset, {QString::fromLatin1(kind), severity, message, line, column}});
    }

    void checkWhole()
    {
        if (!m_block.code || m_block.code->isEmpty()) {
            add("empty-template", Severity::Warning,
                QStringLiteral("the template is %1: the insertion inserts nothing and says nothing")
                    .arg(m_block.code ? QStringLiteral("empty") : QStringLiteral("Null")));
        } else if (m_text.size() > kLongestTemplate) {
            add("too-long", Severity::Error,
                QStringLiteral("the template has %1 characters, more than %2: the insertion "
                               "stops with %3")
                    .arg(m_text.size())
                    .arg(kLongestTemplate)
                    .arg(prompted(PlatformError(Err::Overflow))));
        }
    }

    void checkPlaces()
    {
        const QStringView text(m_text);
        const Reading reading = read(text);
        // No value is converted: a selector's errors are those of its character alone.
        const std::array<Variant, 9> nulls{};
        PlaceholderValues values(nulls);
        for (const Placeholder &placeholder : reading.placeholders)
            checkPlaceholder(placeholder, values);
        // Every "@" of the text becomes a tab, and a text with a tab ends at its first NUL.
        reading.forEachCopied(text.size(), [&](qsizetype from, qsizetype to) {
            const QStringView part = text.mid(from, to - from);
            m_hasTab = m_hasTab || part.contains(u'@') || part.contains(u'\t');
        });
        reading.forEachCopied(text.size(),
                              [&](qsizetype from, qsizetype to) { checkCopied(from, to); });
        if (reading.unclosed >= 0) {
            const QStringView rest = text.mid(reading.unclosed);
            const qsizetype lineEnd =
                std::find_if(rest.begin(), rest.end(), isLineBreak) - rest.begin();
            addAt(reading.unclosed, "unclosed-placeholder", Severity::Warning,
                  QStringLiteral("%1 is never closed by \"#>\": the insertion copies it and the "
                                 "rest of the template into the code as text")
                      .arg(quoted(rest.first(lineEnd))));
        }
    }

    void checkPlaceholder(const Placeholder &placeholder, PlaceholderValues &values)
    {
        const QStringView text(m_text);
        const QStringView whole =
            text.mid(placeholder.open, placeholder.close + 2 - placeholder.open);
        const char16_t selector = text[placeholder.open + 2].unicode();
        try {
            values.forSelector(selector);
        } catch (const PlatformError &error) {
            QString why;
            if (placeholder.close == placeholder.open + 1)
                why = QStringLiteral("it closes itself, so its selector is \">\", not a digit 1-9");
            else if (selector == u'0')
                why = QStringLiteral("the selector 0 selects no value (1-8 a parameter, 9 the "
                                     "module name)");
            else
                why = QStringLiteral("its selector %1 is not a digit 1-9")
                          .arg(quoted(text.mid(placeholder.open + 2, 1)));
            addAt(placeholder.open, "bad-selector", Severity::Error,
                  QStringLiteral("placeholder %1: %2; the insertion stops with %3")
                      .arg(quoted(whole), why, prompted(error)));
        }
        if (selector >= u'1' && selector <= u'8')
            useParameter(selector - u'0', placeholder.open, whole);

        // What lies between the selector and "#>" is dropped: across a line break or over
        // another "<#" that is code the user meant to keep.
        const qsizetype ignoredFrom = std::min(placeholder.open + 3, placeholder.close);
        const QStringView ignored = text.mid(ignoredFrom, placeholder.close - ignoredFrom);
        const bool breaks = std::any_of(ignored.begin(), ignored.end(), isLineBreak);
        if (breaks || ignored.contains(u"<#")) {
            const auto [line, column] = m_lines.at(placeholder.close);
            addAt(placeholder.open, "swallowed-text", Severity::Warning,
                  QStringLiteral("placeholder %1 ignores everything up to the \"#>\" at line %2, "
                                 "column %3, %4 included: that text is not inserted")
                      .arg(quoted(whole), QString::number(line), QString::number(column),
                           breaks ? QStringLiteral("a line break")
                                  : QStringLiteral("another \"<#\"")));
        }
    }

    void useParameter(int n, qsizetype open, QStringView placeholder)
    {
        const auto index = std::size_t(n - 1);
        if (m_used[index])
            return;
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
        addAt(
            open, "unnamed-parameter", Severity::Warning,
            QStringLiteral("placeholder %1 uses parameter %2, which has no name (par%2 is "
                           "Null): the parameters dialog does not ask for it and the insertion %3")
                .arg(quoted(placeholder), QString::number(n), goesIn));
    }

    // The text in [from, to) that the filling copies as it stands.
    void checkCopied(qsizetype from, qsizetype to)
    {
        const QStringView text(m_text);
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = text[i];
            if (c == u'@' && i > from && isWordCharacter(text[i - 1])) {
                // Indentation is put before words, not after them: this "@" was meant as one.
                const qsizetype wordStart =
                    std::find_if_not(std::make_reverse_iterator(text.begin() + i),
                                     std::make_reverse_iterator(text.begin() + from),
                                     isWordCharacter)
                        .base() -
                    text.begin();
                addAt(i, "at-sign-in-word", Severity::Warning,
                      QStringLiteral("the \"@\" after %1 becomes indentation, not an \"@\": a "
                                     "Currency type suffix or an address in it is lost")
                          .arg(quoted(text.mid(wordStart, i - wordStart))));
            } else if (c == u'\0' && !m_sawNul) {
                m_sawNul = true;
                addAt(i, "nul-character", Severity::Warning,
                      m_hasTab ? QStringLiteral("a NUL character: the text has tabs (\"@\"), so "
                                                "the insertion ends it here and the rest of the "
                                                "template is lost")
                               : QStringLiteral("a NUL character: it goes into the code unseen, "
                                                "and cuts the text there when a value brings a "
                                                "tab (\"@\")"));
            }
        }
    }

    void checkParameters()
    {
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
        if (!description || description->trimmed().isEmpty())
            add("no-description", Severity::Warning,
                QStringLiteral("the description is %1: the Insert Code list shows the block as "
                               "an empty line")
                    .arg(!description ? QStringLiteral("Null")
                         : description->isEmpty()
                             ? QStringLiteral("empty")
                             : QStringLiteral("blank ") + quoted(description)));
        if (m_block.env != std::int16_t(1))
            add("hidden", Severity::Warning,
                QStringLiteral("env is %1, not 1: the Insert Code list does not show the block")
                    .arg(m_block.env ? QString::number(*m_block.env) : QStringLiteral("Null")));
    }

    const CodeBlock &m_block;
    const QString m_text;
    const Lines m_lines;
    std::vector<Finding> m_findings;
    std::vector<Placed> m_placed;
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
