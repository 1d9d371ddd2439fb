#include "insert/TemplateText.h"

#include "insert/basLib.h"
#include "lib/CharBlock.h"
#include "platform/runtime/PlatformError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tw {

namespace {

constexpr char16_t kOpener = u'<';
constexpr char16_t kIndentMark = u'@';
constexpr char16_t kTab = u'\t';
constexpr char16_t kNul = u'\0';

const char16_t *unitsOf(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.constData());
}

// The first "<#" in [from, end), or end.
const char16_t *findOpener(const char16_t *from, const char16_t *end)
{
    for (;; ++from) {
        from = findEither(from, end, kOpener, kOpener);
        if (end - from < 2)
            return end;
        if (from[1] == u'#')
            return from;
    }
}

// The first "#>" in [from, end), or end. Placeholders are short, so a plain scan is quickest.
const char16_t *findCloser(const char16_t *from, const char16_t *end)
{
    for (; end - from >= 2; ++from) {
        if (from[0] == u'#' && from[1] == u'>')
            return from;
    }
    return end;
}

// Past the stretches of 16 units from `from` that hold no "<", "@" or tab: where the exact
// search takes over. A template without markers is read through here alone.
const char16_t *skipPlainBlocks(const char16_t *from, const char16_t *end)
{
    for (; end - from >= 2 * CharBlock::kSize; from += 2 * CharBlock::kSize) {
        if ((CharBlock(from).maskOfAny(kOpener, kIndentMark, kTab, kTab) |
             CharBlock(from + CharBlock::kSize).maskOfAny(kOpener, kIndentMark, kTab, kTab)) != 0)
            break;
    }
    return from;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same with 32 units a step, for the processors that have AVX2 (most of those in use).
[[gnu::target("avx2")]] const char16_t *skipPlainAvx2(const char16_t *from, const char16_t *end)
{
    const __m256i opener = _mm256_set1_epi16(std::int16_t(kOpener));
    const __m256i mark = _mm256_set1_epi16(std::int16_t(kIndentMark));
    const __m256i tab = _mm256_set1_epi16(std::int16_t(kTab));
    for (; end - from >= 32; from += 32) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 16));
        const __m256i hits =
            _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(low, opener),
                                                            _mm256_cmpeq_epi16(low, mark)),
                                            _mm256_cmpeq_epi16(low, tab)),
                            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(high, opener),
                                                            _mm256_cmpeq_epi16(high, mark)),
                                            _mm256_cmpeq_epi16(high, tab)));
        if (!_mm256_testz_si256(hits, hits))
            break;
    }
    return from;
}

const char16_t *skipPlain(const char16_t *from, const char16_t *end)
{
    return __builtin_cpu_supports("avx2") ? skipPlainAvx2(from, end) : skipPlainBlocks(from, end);
}
#else
const char16_t *skipPlain(const char16_t *from, const char16_t *end)
{
    return skipPlainBlocks(from, end);
}
#endif

// The first "<#", "@" or tab in [from, end), or end: where a template stops being its own result.
const char16_t *findMarker(const char16_t *from, const char16_t *end)
{
    for (;;) {
        from = skipPlain(from, end);
        for (; end - from >= CharBlock::kSize; from += CharBlock::kSize) {
            const int at = CharBlock(from).indexOfAny(kOpener, kIndentMark, kTab, kTab);
            if (at < CharBlock::kSize) {
                from += at;
                break;
            }
        }
        while (from != end && *from != kOpener && *from != kIndentMark && *from != kTab)
            ++from;
        if (from == end || *from != kOpener || (end - from >= 2 && from[1] == u'#'))
            return from;
        ++from; // a "<" that opens nothing
    }
}

// The filled text as it is written, "@" and tabs expanded on the way. What the separate steps
// decide from the whole text is settled as it comes: a text with a tab ends at its first NUL,
// so once both a tab and a NUL have been met the rest is only read for the filling's errors.
class Writer
{
public:
    Writer(qsizetype expectedSize, std::int16_t tabWidth)
        : m_width(std::size_t(tabWidth > 0 ? tabWidth : 1)),
          m_widthIsPowerOfTwo(std::has_single_bit(m_width)),
          m_widthError(tabWidth == 0  ? Err::DivisionByZero
                       : tabWidth < 0 ? Err::InvalidCall
                                      : 0),
          m_blanks(CharBlock::filledWith(u' '))
    {
        grow(expectedSize);
    }

    // Writes the run [in, end) of text. Of a template's text (kTemplate) it stops at the first
    // "<#" and gives its place; otherwise, and when there is none, it gives end.
    template <bool kTemplate> const char16_t *write(const char16_t *in, const char16_t *const end)
    {
        if (m_done)
            return kTemplate ? findOpener(in, end) : end;
        reserve(end - in);
        // Of a value, "<" is ordinary text: the tab stands in its place in the search.
        constexpr char16_t kSpecial = kTemplate ? kOpener : kTab;
        char16_t *out = m_out; // kept in a register between the special characters
        for (;;) {
            int found = CharBlock::kSize;
            while (end - in >= CharBlock::kSize) {
                const CharBlock block(in);
                block.storeTo(out); // what follows a special character is overwritten later
                found = block.indexOfAny(kSpecial, kIndentMark, kTab, kNul);
                in += found;
                out += found;
                if (found < CharBlock::kSize)
                    break;
            }
            if (found == CharBlock::kSize) {
                while (in != end && *in != kSpecial && *in != kIndentMark && *in != kTab &&
                       *in != kNul)
                    *out++ = *in++;
                if (in == end) {
                    m_out = out;
                    return end;
                }
            }
            const char16_t c = *in++;
            if (c == kTab || c == kIndentMark) {
                m_out = out;
                if (!tab(end - in))
                    return kTemplate ? findOpener(in, end) : end;
                out = m_out;
            } else if (c == kNul) {
                m_out = out;
                if (!nul())
                    return kTemplate ? findOpener(in, end) : end;
                out = m_out;
            } else if (kTemplate && in != end && *in == u'#') {
                m_out = out;
                return in - 1;
            } else {
                *out++ = c;
            }
        }
    }

    // Writes a value that holds no "@", tab or NUL: nothing in it needs a look.
    void append(const QString &value)
    {
        if (m_done)
            return;
        reserve(value.size());
        std::memcpy(m_out, value.constData(), std::size_t(value.size()) * sizeof(char16_t));
        m_out += value.size();
    }

    // The text written, or the bad tab width's error when the text has a tab.
    QString finish()
    {
        if (m_raise)
            throw PlatformError(m_widthError);
        m_result.truncate(m_out - begin());
        return std::move(m_result);
    }

private:
    char16_t *begin() { return reinterpret_cast<char16_t *>(m_result.data()); }

    // Room for `size` more characters and one block beyond them, where blocks spill over.
    void reserve(qsizetype size)
    {
        if (m_limit - m_out < size + CharBlock::kSize)
            grow(std::max((m_out - begin()) + size, 2 * m_result.size()));
    }

    [[gnu::noinline]] void grow(qsizetype size)
    {
        const qsizetype out = m_out ? m_out - begin() : 0;
        m_result.resize(size + CharBlock::kSize); // the new part is left uninitialised
        m_out = begin() + out;
        m_limit = begin() + m_result.size();
    }

    // A tab or "@" (`left` characters of its run after it): its spaces. False when the rest of
    // the text no longer counts.
    bool tab(qsizetype left)
    {
        if (m_widthError != 0) {
            m_raise = true; // after the filling's own errors, as the expansion runs after it
            m_done = true;
            return false;
        }
        if (m_firstNul >= 0) {
            m_out = begin() + m_firstNul;
            m_done = true;
            return false;
        }
        m_sawTab = true;
        // The stop follows the column: the characters written since the last CR or LF, which is
        // looked for only in what was written since the previous tab. Most tabs start a line.
        const qsizetype out = m_out - begin();
        if (out != m_unsearched && (m_out[-1] == u'\n' || m_out[-1] == u'\r')) {
            m_lineStart = out;
        } else {
            const char16_t *const lineBreak =
                findLastEither(begin() + m_unsearched, m_out, u'\r', u'\n', begin());
            if (lineBreak != m_out)
                m_lineStart = lineBreak - begin() + 1;
        }
        const std::size_t offset = std::size_t(out - m_lineStart);
        const std::size_t column = m_widthIsPowerOfTwo ? offset & (m_width - 1) : offset % m_width;
        const std::size_t spaces = m_width - column;
        reserve(left + qsizetype(spaces));
        for (std::size_t written = 0; written < spaces; written += CharBlock::kSize)
            m_blanks.storeTo(m_out + written);
        m_out += spaces;
        m_unsearched = m_out - begin();
        return true;
    }

    // A NUL: the end of a text with a tab, kept in one without. False when the rest of the text
    // no longer counts.
    bool nul()
    {
        if (m_sawTab) {
            m_done = true;
            return false;
        }
        if (m_firstNul < 0)
            m_firstNul = m_out - begin();
        *m_out++ = kNul;
        return true;
    }

    const std::size_t m_width;
    const bool m_widthIsPowerOfTwo;
    const int m_widthError; // the expansion's error for a bad width, 0 for a good one
    const CharBlock m_blanks;
    QString m_result;
    char16_t *m_out = nullptr;
    char16_t *m_limit = nullptr;
    qsizetype m_lineStart = 0;  // where the line of the next tab starts, as far as known
    qsizetype m_unsearched = 0; // where the search for that line's start resumes
    qsizetype m_firstNul = -1;
    bool m_sawTab = false;
    bool m_done = false;  // the rest is read for errors only
    bool m_raise = false; // the text has a tab and the width is bad
};

} // namespace

QString TemplateText::expand(const QString &tmpl, const std::array<Variant, 9> &values,
                             std::int16_t tabWidth)
{
    // Positions and the length are 16-bit on the original runtime.
    if (tmpl.size() > std::numeric_limits<std::int16_t>::max())
        throw PlatformError(Err::Overflow);

    const char16_t *const begin = unitsOf(tmpl);
    const char16_t *const end = begin + tmpl.size();
    // Nothing to fill and no tab: the template is the text, NULs and all.
    if (findMarker(begin, end) == end)
        return tmpl;

    basLib::PlaceholderValues texts(values);
    // Per value: whether its text holds an "@", a tab or a NUL, found out when first written.
    std::array<std::int8_t, 9> special;
    special.fill(-1);
    // Values are usually longer than their placeholders and tabs than one character: room for
    // half as much again spares the result its growth in most cases.
    Writer writer(tmpl.size() + tmpl.size() / 2, tabWidth);
    for (const char16_t *at = begin;;) {
        const char16_t *const open = writer.write<true>(at, end);
        if (open == end)
            break;
        // Searched from the "#" of the opener, so "<#>" closes itself (and selects ">").
        const char16_t *const close = findCloser(open + 1, end);
        if (close == end) {
            writer.write<false>(open, end); // never closed: the rest as it stands, opener included
            break;
        }
        const QString &value = texts.forSelector(open[2]);
        std::int8_t &hasSpecial = special[std::size_t(open[2] - u'1')];
        if (hasSpecial < 0)
            hasSpecial = value.contains(u'@') || value.contains(u'\t') || value.contains(QChar(0));
        if (hasSpecial)
            writer.write<false>(unitsOf(value), unitsOf(value) + value.size());
        else
            writer.append(value);
        at = close + 2;
    }
    return writer.finish();
}

} // namespace tw
