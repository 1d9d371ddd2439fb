#pragma once

#include <QStringView>

#include <cstdint>
#include <limits>

namespace tw {

// The template syntax of code blocks, read in one place. "<#" opens a placeholder, the character
// right after it selects the value, and everything up to the next "#>" (searched from the "#" of
// the opener, so "<#>" closes itself and selects ">") is ignored. An opener that no "#>" follows
// is text, and so is the rest of the template after it. "@" marks an indent (a tab once filled).
namespace syntax {

inline constexpr char16_t kOpen = u'<'; // "<#" opens
inline constexpr char16_t kHash = u'#';
inline constexpr char16_t kClose = u'>'; // "#>" closes
inline constexpr char16_t kIndent = u'@';

// Positions and the length are 16-bit on the original runtime: longer templates are refused.
inline constexpr qsizetype kLongest = std::numeric_limits<std::int16_t>::max();

// The value a selector picks, 1..9 (8 parameters and the module name); 0 when it picks none.
constexpr int numberOf(char16_t selector)
{
    return selector >= u'1' && selector <= u'9' ? selector - u'0' : 0;
}

// What the filling raises for a selector, as the runtime converts a one-character text to an
// index: 13 (Type mismatch) unless it is a decimal digit, 9 (Subscript out of range) for "0",
// which names element -1; 0 for 1..9.
constexpr int selectorError(char16_t selector)
{
    return selector < u'0' || selector > u'9' ? 13 : selector == u'0' ? 9 : 0;
}

// "<#n#>" with n 1..9 at `at`, `left` units readable from there: the placeholder as templates
// write it, which the fast paths recognise in place.
inline bool isShortPlaceholder(const char16_t *at, qsizetype left)
{
    return left >= 5 && at[0] == kOpen && at[1] == kHash && numberOf(at[2]) != 0 &&
           at[3] == kHash && at[4] == kClose;
}

// Whether "<#" starts at `at`, `left` units readable from there.
inline bool isOpener(const char16_t *at, qsizetype left)
{
    return left >= 2 && at[0] == kOpen && at[1] == kHash;
}

// The offset of the first "<#" in `text` at or after `from`, -1 when there is none.
qsizetype indexOfOpener(QStringView text, qsizetype from = 0);

} // namespace syntax

// One piece of a template as the filling reads it. The pieces' [from, to) follow each other and
// cover the template, except the length error, which has no extent.
struct TemplateToken
{
    enum class Kind {
        Text,        // literal text
        Placeholder, // "<#" at `from`, its "#>" at `close`
        Indent,      // an "@"
        LineEnd,     // "\r\n", a lone "\r" or a lone "\n"
        Unclosed,    // an "<#" that no "#>" follows: text, as the rest of the template is
        Error,       // `error` 6 at `from`: the template is longer than syntax::kLongest
        End,
    };

    Kind kind = Kind::End;
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype close = -1;  // Placeholder: the offset of its "#>"
    char16_t selector = 0; // Placeholder: the character after "<#"
    int number = 0;        // Placeholder: the value it selects, 1..9; 0 for a bad selector
    int error = 0;         // Placeholder, Error: what the filling raises here, 0 for nothing

    friend bool operator==(const TemplateToken &, const TemplateToken &) = default;
};

// Reads a template token by token, in template order. The length error, where there is one,
// comes first: the runtime checks the length before anything else.
class TemplateReader
{
public:
    enum class Marks {
        All,              // "@" and line ends each a token of their own
        PlaceholdersOnly, // "@" and line ends are part of the text around them
    };

    // `from`: a token boundary; a reader that starts elsewhere than 0 tells no length error.
    explicit TemplateReader(QStringView text, Marks marks = Marks::All, qsizetype from = 0);

    // The next token; End, and End again, once the template has been read.
    TemplateToken next();

    // The placeholder that the "<#" at `open` starts: a Placeholder, or Unclosed when no "#>"
    // follows it.
    static TemplateToken placeholderAt(QStringView text, qsizetype open);

private:
    qsizetype textEnd(qsizetype from) const;

    QStringView m_text;
    qsizetype m_at;
    Marks m_marks;
    bool m_lengthTold;
    bool m_closable = true; // false once an opener was not closed: no later one is either
};

} // namespace tw
