#include "template/TemplateSyntax.h"

#include "lib/CharBlock.h"
#include "platform/runtime/PlatformError.h"

namespace tw {

namespace syntax {

static_assert(selectorError(u'x') == Err::TypeMismatch &&
              selectorError(u'0') == Err::SubscriptOutOfRange);

qsizetype indexOfOpener(QStringView text, qsizetype from)
{
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    for (const char16_t *at = begin + from;; ++at) {
        at = findEither(at, end, kOpen, kOpen);
        if (end - at < 2)
            return -1;
        if (at[1] == kHash)
            return at - begin;
    }
}

} // namespace syntax

namespace {

using Kind = TemplateToken::Kind;

bool isLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

TemplateReader::TemplateReader(QStringView text, Marks marks, qsizetype from)
    : m_text(text), m_at(from), m_marks(marks), m_lengthTold(from != 0)
{}

TemplateToken TemplateReader::placeholderAt(QStringView text, qsizetype open)
{
    const char16_t *const units = text.utf16();
    // Searched from the "#" of the opener, so "<#>" closes itself. Placeholders are short, so a
    // plain scan is quickest; the text it passes is consumed either way.
    for (qsizetype at = open + 1; at + 1 < text.size(); ++at) {
        if (units[at] == syntax::kHash && units[at + 1] == syntax::kClose) {
            // A "#>" at open + 1 at the earliest, so the selector at open + 2 is always there.
            const char16_t selector = units[open + 2];
            return {Kind::Placeholder,
                    open,
                    at + 2,
                    at,
                    selector,
                    syntax::numberOf(selector),
                    syntax::selectorError(selector)};
        }
    }
    return {Kind::Unclosed, open, open + 2};
}

TemplateToken TemplateReader::next()
{
    if (!m_lengthTold) {
        m_lengthTold = true;
        if (m_text.size() > syntax::kLongest)
            return {Kind::Error, syntax::kLongest, syntax::kLongest, -1, 0, 0, Err::Overflow};
    }
    const qsizetype size = m_text.size();
    const qsizetype from = m_at;
    if (from >= size)
        return {Kind::End, size, size};
    const char16_t *const units = m_text.utf16();
    const char16_t c = units[from];
    if (m_closable && syntax::isOpener(units + from, size - from)) {
        const TemplateToken token = placeholderAt(m_text, from);
        m_closable = token.kind == Kind::Placeholder;
        m_at = token.to;
        return token;
    }
    if (m_marks == Marks::All) {
        if (c == syntax::kIndent) {
            m_at = from + 1;
            return {Kind::Indent, from, m_at};
        }
        if (isLineBreak(c)) {
            m_at = from + (c == u'\r' && from + 1 < size && units[from + 1] == u'\n' ? 2 : 1);
            return {Kind::LineEnd, from, m_at};
        }
    }
    m_at = textEnd(from + 1);
    return {Kind::Text, from, m_at};
}

// Where the text from `from` ends: at the next token of another kind, or the end.
qsizetype TemplateReader::textEnd(qsizetype from) const
{
    if (m_marks == Marks::PlaceholdersOnly) {
        const qsizetype open = m_closable ? syntax::indexOfOpener(m_text, from) : -1;
        return open < 0 ? m_text.size() : open;
    }
    const char16_t *const begin = m_text.utf16();
    const char16_t *const end = begin + m_text.size();
    // The stops looked for: "@", line breaks and, while one can still be closed, an opener's "<"
    // (a CR stands in for it when none can).
    const char16_t open = m_closable ? syntax::kOpen : u'\r';
    const auto isStop = [open](char16_t c) {
        return c == open || c == syntax::kIndent || c == u'\r' || c == u'\n';
    };
    const char16_t *at = begin + from;
    for (;;) {
        for (; end - at >= CharBlock::kSize; at += CharBlock::kSize) {
            const int found = CharBlock(at).indexOfAny(open, syntax::kIndent, u'\r', u'\n');
            if (found < CharBlock::kSize) {
                at += found;
                break;
            }
        }
        while (at != end && !isStop(*at))
            ++at;
        if (at == end || *at != syntax::kOpen || !m_closable || syntax::isOpener(at, end - at))
            return at - begin;
        ++at; // a "<" that opens nothing
    }
}

} // namespace tw
