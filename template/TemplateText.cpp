#include "template/TemplateText.h"

#include "lib/CharBlock.h"
#include "platform/runtime/PlatformError.h"
#include "template/PlaceholderValues.h"
#include "template/TemplateSyntax.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tw {

namespace {

constexpr char16_t kOpener = syntax::kOpen;
constexpr char16_t kIndentMark = syntax::kIndent;
constexpr char16_t kTab = u'\t';
constexpr char16_t kNul = u'\0';

const char16_t *unitsOf(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.constData());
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
        if (from == end || *from != kOpener || syntax::isOpener(from, end - from))
            return from;
        ++from; // a "<" that opens nothing
    }
}

// Blocks are written whole, so the result keeps room for one block beyond what is written.
constexpr qsizetype kSlack = CharBlock::kSize;

// The units of a template whose stops are found at once.
constexpr int kChunk = 64;

// The stops ("<", "@", tab, NUL) and line breaks of the sixteen units from `at`, a bit a unit.
[[gnu::always_inline]] inline CharBlock::Marks marksOf(const char16_t *at)
{
    return CharBlock::marksOf(at, kOpener, kIndentMark, kTab, kNul, u'\r', u'\n');
}

// Copies the `size` units from `from` to `to` a block at a time: one block at least, so both
// must have room for one block more.
[[gnu::always_inline]] inline void copyRun(const char16_t *from, qsizetype size, char16_t *to)
{
    CharBlock(from).storeTo(to);
    for (qsizetype i = CharBlock::kSize; i < size; i += CharBlock::kSize)
        CharBlock(from + i).storeTo(to + i);
}

// Where the writing stands in the result: kept in registers on the way, passed by value to the
// rarer steps that may move the result.
struct Cursor
{
    char16_t *out;
    char16_t *lineStart; // where the line of the next tab starts
};

// A selected value as the writing needs it, worked out once, when it is first selected.
struct ValueText
{
    static constexpr qsizetype kInline = 4 * CharBlock::kSize;

    const QString *text = nullptr; // null until first selected
    qsizetype size = 0;
    qsizetype afterBreak = 0; // the index after its last CR or LF, 0 when it has none
    bool special = false;     // it holds "@", a tab or a NUL: written a unit at a time
    bool quick = false; // no line break, not special, at most kInline long: copied from `units`
    // A short value's units, whole blocks of them readable: copied a block at a time.
    std::array<char16_t, kInline> units{};
};

// The most a chunk adds to its own length when its tabs are short and its values quick: a stop
// that starts in it may end four units after it, and no unit becomes more than eight.
constexpr qsizetype kChunkRoom = (kChunk + 4) * CharBlock::kSize;

// The result as it is written: its room grows rarely, by half or more.
class Output
{
public:
    explicit Output(qsizetype room) : m_text(room + kSlack, Qt::Uninitialized) {}

    Cursor start()
    {
        m_limit = begin() + (m_text.size() - kSlack);
        return {begin(), begin()};
    }

    char16_t *begin() { return reinterpret_cast<char16_t *>(m_text.data()); }

    // The cursor with room for `more` units after it.
    [[gnu::always_inline]] void ensure(Cursor &at, qsizetype more)
    {
        if (m_limit - at.out < more) [[unlikely]]
            at = grow(at, more);
    }

    QString take(const char16_t *end)
    {
        m_text.truncate(end - begin());
        return std::move(m_text);
    }

private:
    [[gnu::noinline]] Cursor grow(Cursor at, qsizetype more)
    {
        const qsizetype out = at.out - begin();
        const qsizetype lineStart = at.lineStart - begin();
        const qsizetype room = std::max(out + more, 2 * (m_text.size() - kSlack));
        m_text.resize(room + kSlack); // the new part is left uninitialised
        m_limit = begin() + room;
        return {begin() + out, begin() + lineStart};
    }

    QString m_text;
    char16_t *m_limit = nullptr; // the end of the room, less the slack
};

// The filled text as it is written, "@" and tabs expanded on the way. What the separate steps
// decide from the whole text is settled as it comes: a text with a tab ends at its first NUL,
// so once both a tab and a NUL have been met the rest is only read for the filling's errors.
class Expansion
{
public:
    Expansion(const QString &tmpl, const std::array<Variant, 9> &values, std::int16_t tabWidth)
        : m_text(tmpl), m_begin(unitsOf(tmpl)), m_end(m_begin + tmpl.size()), m_texts(values),
          m_width(std::size_t(tabWidth > 0 ? tabWidth : 1)),
          m_widthIsPowerOfTwo(std::has_single_bit(m_width)),
          m_widthError(tabWidth == 0  ? Err::DivisionByZero
                       : tabWidth < 0 ? Err::InvalidCall
                                      : 0),
          // Values are usually longer than their placeholders and tabs than one character:
          // room for half as much again spares the result its growth in most cases.
          m_output(tmpl.size() + tmpl.size() / 2)
    {}

    QString run();

private:
    static bool isLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

    // Where writeChunks stopped; goOn false when the rest of the text no longer counts.
    struct Chunks
    {
        const char16_t *in;
        Cursor at;
        bool goOn;
    };

    template <std::int16_t kWidth>
    [[gnu::noinline]] Chunks writeChunks(const char16_t *in, Cursor at);
    [[gnu::noinline]] const ValueText &valueFor(char16_t selector);
    [[gnu::always_inline]] bool writeValue(const ValueText &value, Cursor &at, qsizetype left);
    [[gnu::noinline]] Cursor writeUnits(const char16_t *from, const char16_t *to, Cursor at,
                                        qsizetype left);
    [[gnu::always_inline]] bool tab(Cursor &at, qsizetype left);
    [[gnu::noinline]] bool firstTab();
    [[gnu::noinline]] char16_t *nul(char16_t *out);
    QString errorsOnly(const char16_t *from, const char16_t *out);

    const QStringView m_text;
    const char16_t *const m_begin;
    const char16_t *const m_end;
    PlaceholderValues m_texts;
    std::array<ValueText, 9> m_values;
    const std::size_t m_width;
    const bool m_widthIsPowerOfTwo;
    const int m_widthError; // the expansion's error for a bad width, 0 for a good one
    Output m_output;
    qsizetype m_firstNul = -1;
    bool m_sawTab = false;
    bool m_done = false;  // the rest is read for errors only
    bool m_raise = false; // the text has a tab and the width is bad
};

QString Expansion::run()
{
    const char16_t *in = m_begin;
    const char16_t *const end = m_end;
    Cursor at = m_output.start();
    for (;;) {
        // The insertion's width is known here, which spares the tabs the general arithmetic.
        const Chunks chunks = m_width == TemplateText::kTabWidth && m_widthError == 0
                                  ? writeChunks<TemplateText::kTabWidth>(in, at)
                                  : writeChunks<0>(in, at);
        in = chunks.in;
        at = chunks.at;
        if (!chunks.goOn)
            return errorsOnly(in, at.out);
        // The text up to the next "<", "@", tab or NUL, a block at a time; a line break in
        // what is copied moves the line's start. What follows the stop is overwritten later.
        for (;;) {
            if (end - in < CharBlock::kSize) {
                for (; in != end; ++in) {
                    const char16_t c = *in;
                    if (c == kOpener || c == kIndentMark || c == kTab || c == kNul)
                        break;
                    *at.out++ = c;
                    if (isLineBreak(c))
                        at.lineStart = at.out;
                }
                break;
            }
            const CharBlock block(in);
            block.storeTo(at.out);
            const std::uint32_t stops = block.maskOfAny(kOpener, kIndentMark, kTab, kNul);
            // The breaks before the first stop (all of them when there is none).
            const std::uint32_t breaks =
                block.maskOfAny(u'\r', u'\n', u'\r', u'\n') & ((stops & (0u - stops)) - 1);
            if (breaks != 0)
                at.lineStart = at.out + (31 - std::countl_zero(breaks)) / 2 + 1;
            if (stops != 0) {
                const int found = std::countr_zero(stops) / 2;
                in += found;
                at.out += found;
                break;
            }
            in += CharBlock::kSize;
            at.out += CharBlock::kSize;
        }
        if (in == end)
            break;
        const char16_t c = *in;
        if (c == kOpener) {
            if (syntax::isShortPlaceholder(in, end - in)) {
                const ValueText &cached = m_values[std::size_t(syntax::numberOf(in[2]) - 1)];
                const ValueText &value = cached.text ? cached : valueFor(in[2]);
                in += 5;
                if (!writeValue(value, at, end - in))
                    return errorsOnly(in, at.out);
            } else if (syntax::isOpener(in, end - in)) {
                const TemplateToken token = TemplateReader::placeholderAt(m_text, in - m_begin);
                if (token.kind == TemplateToken::Kind::Unclosed) {
                    // The rest as it stands, opener included.
                    at = writeUnits(in, end, at, 0);
                    return errorsOnly(end, at.out);
                }
                const ValueText &value = valueFor(token.selector);
                in = m_begin + token.to;
                if (!writeValue(value, at, end - in))
                    return errorsOnly(in, at.out);
            } else {
                *at.out++ = c; // a "<" that opens nothing
                ++in;
            }
        } else if (c == kNul) {
            ++in;
            at.out = nul(at.out);
            if (!at.out)
                return errorsOnly(in, m_output.begin() + m_firstNul);
        } else {
            ++in;
            if (!tab(at, end - in))
                return errorsOnly(in, at.out);
        }
    }
    return errorsOnly(end, at.out);
}

// Writes whole chunks of 64 units from `in`, while 8 more can be read after one: the stops of a
// chunk are all found before any is written, so writing one does not wait on finding the next.
// The placeholders "<#n#>", "@" and tabs are written here; for anything rarer it stops where that
// stands and the general search takes over.
template <std::int16_t kWidth>
Expansion::Chunks Expansion::writeChunks(const char16_t *in, Cursor at)
{
    const char16_t *const end = m_end;
    const CharBlock blanks = CharBlock::filledWith(u' ');
    while (end - in >= kChunk + CharBlock::kSize) {
        // Room for the chunk whatever it holds, so that its tabs and short values need no look.
        m_output.ensure(at, (end - in) + kChunkRoom);
        const auto [stops0, breaks0] = marksOf(in);
        const auto [stops1, breaks1] = marksOf(in + 16);
        const auto [stops2, breaks2] = marksOf(in + 32);
        const auto [stops3, breaks3] = marksOf(in + 48);
        std::uint64_t stops = std::uint64_t(stops0) | std::uint64_t(stops1) << 16 |
                              std::uint64_t(stops2) << 32 | std::uint64_t(stops3) << 48;
        std::uint64_t breaks = std::uint64_t(breaks0) | std::uint64_t(breaks1) << 16 |
                               std::uint64_t(breaks2) << 32 | std::uint64_t(breaks3) << 48;
        std::ptrdiff_t written = 0; // the units of the chunk written so far
        while (stops != 0) {
            const auto stop = std::ptrdiff_t(std::countr_zero(stops));
            // The text before the stop, and its last line break.
            copyRun(in + written, stop - written, at.out);
            const std::uint64_t before = breaks & ((std::uint64_t(1) << stop) - 1);
            breaks &= ~before;
            at.lineStart =
                before != 0 ? at.out + (64 - std::countl_zero(before) - written) : at.lineStart;
            at.out += stop - written;
            written = stop;
            const char16_t *const here = in + stop;
            const char16_t c = *here;
            if (c == kIndentMark || c == kTab) {
                if constexpr (kWidth != 0) {
                    static_assert(std::has_single_bit(unsigned(kWidth)) &&
                                  kWidth <= CharBlock::kSize);
                    if (!m_sawTab && !firstTab()) [[unlikely]] {
                        if (m_firstNul >= 0)
                            at.out = m_output.begin() + m_firstNul;
                        return {here + 1, at, false};
                    }
                    const std::size_t spaces =
                        kWidth - (std::size_t(at.out - at.lineStart) & (kWidth - 1));
                    blanks.storeTo(at.out);
                    at.out += spaces;
                } else {
                    if (!tab(at, end - here - 1))
                        return {here + 1, at, false};
                    m_output.ensure(at, (end - in) + kChunkRoom);
                }
                written = stop + 1;
                stops &= stops - 1;
                continue;
            }
            if (c != kOpener)
                return {here, at, true}; // a NUL
            if (!syntax::isOpener(here, end - here)) {
                stops &= stops - 1; // a "<" that opens nothing: part of the next run
                continue;
            }
            if (!syntax::isShortPlaceholder(here, end - here))
                return {here, at, true}; // another placeholder
            const ValueText &value = m_values[std::size_t(syntax::numberOf(here[2]) - 1)];
            if (value.quick) {
                // Copied a block at a time from its own copy.
                copyRun(value.units.data(), value.size, at.out);
                at.out += value.size;
            } else {
                if (!writeValue(value.text ? value : valueFor(here[2]), at, end - here - 5))
                    return {here + 5, at, false};
                m_output.ensure(at, (end - in) + kChunkRoom);
            }
            written = stop + 5;
            if (written >= kChunk)
                break;
            stops &= ~std::uint64_t(0) << written;
        }
        if (written < kChunk) {
            copyRun(in + written, kChunk - written, at.out);
            if (breaks != 0)
                at.lineStart = at.out + (64 - std::countl_zero(breaks) - written);
            at.out += kChunk - written;
            written = kChunk;
        }
        in += written;
    }
    return {in, at, true};
}

// The value of a placeholder: raises what the filling raises for `selector`.
const ValueText &Expansion::valueFor(char16_t selector)
{
    const QString &text = m_texts.forSelector(selector);
    ValueText &value = m_values[std::size_t(syntax::numberOf(selector) - 1)];
    if (value.text)
        return value;
    value.text = &text;
    value.size = text.size();
    const char16_t *const units = unitsOf(text);
    for (qsizetype i = 0; i < value.size; ++i) {
        const char16_t c = units[i];
        if (c == kIndentMark || c == kTab || c == kNul)
            value.special = true;
        else if (isLineBreak(c))
            value.afterBreak = i + 1;
    }
    if (value.size <= ValueText::kInline) {
        std::copy_n(units, value.size, value.units.begin());
        value.quick = !value.special && value.afterBreak == 0;
    }
    return value;
}

// Writes a value; `left` units of the template follow it. False when the rest of the text no
// longer counts.
inline bool Expansion::writeValue(const ValueText &value, Cursor &at, qsizetype left)
{
    if (value.special) [[unlikely]] {
        at = writeUnits(unitsOf(*value.text), unitsOf(*value.text) + value.size, at, left);
        return !m_done;
    }
    // Nothing in it needs a look: copied whole, its last line break noted.
    m_output.ensure(at, value.size + left);
    if (value.size <= ValueText::kInline) {
        for (qsizetype i = 0; i < value.size; i += CharBlock::kSize)
            CharBlock(value.units.data() + i).storeTo(at.out + i);
    } else {
        std::memcpy(at.out, value.text->constData(), std::size_t(value.size) * sizeof(char16_t));
    }
    if (value.afterBreak != 0)
        at.lineStart = at.out + value.afterBreak;
    at.out += value.size;
    return true;
}

// Writes [from, to) a unit at a time: a value with "@", tabs or NULs, or the rest of a template
// after an opener that is never closed. `left` units of the template follow it. Sets m_done
// when the rest of the text no longer counts.
Cursor Expansion::writeUnits(const char16_t *from, const char16_t *to, Cursor at, qsizetype left)
{
    m_output.ensure(at, (to - from) + left);
    while (from != to) {
        const char16_t c = *from++;
        if (c == kIndentMark || c == kTab) {
            if (!tab(at, (to - from) + left)) {
                m_done = true;
                break;
            }
        } else if (c == kNul) {
            char16_t *const out = nul(at.out);
            if (!out) {
                at.out = m_output.begin() + m_firstNul;
                m_done = true;
                break;
            }
            at.out = out;
        } else {
            *at.out++ = c;
            if (isLineBreak(c))
                at.lineStart = at.out;
        }
    }
    return at;
}

// A tab or "@" (`left` units of the text after it): the spaces to its stop. False when the rest
// of the text no longer counts.
inline bool Expansion::tab(Cursor &at, qsizetype left)
{
    if (!m_sawTab && !firstTab()) [[unlikely]] {
        if (m_firstNul >= 0)
            at.out = m_output.begin() + m_firstNul;
        return false;
    }
    const auto offset = std::size_t(at.out - at.lineStart);
    const std::size_t column = m_widthIsPowerOfTwo ? offset & (m_width - 1) : offset % m_width;
    const std::size_t spaces = m_width - column;
    m_output.ensure(at, qsizetype(spaces) + left);
    const CharBlock blanks = CharBlock::filledWith(u' ');
    blanks.storeTo(at.out); // the usual widths take one block
    for (std::size_t written = CharBlock::kSize; written < spaces; written += CharBlock::kSize)
        blanks.storeTo(at.out + written);
    at.out += spaces;
    return true;
}

// The first tab settles what the whole text's tabs decide.
bool Expansion::firstTab()
{
    if (m_widthError != 0) {
        m_raise = true; // after the filling's own errors, as the expansion runs after it
        return false;
    }
    if (m_firstNul >= 0)
        return false; // the text ends at its first NUL
    m_sawTab = true;
    return true;
}

// A NUL at `out`: kept in a text without a tab, where it goes on; null in one with a tab, which
// ends at its first NUL.
char16_t *Expansion::nul(char16_t *out)
{
    if (m_firstNul < 0)
        m_firstNul = out - m_output.begin();
    if (m_sawTab)
        return nullptr;
    *out = kNul;
    return out + 1;
}

// The text written up to `out`, once the placeholders from `from` on have been selected for the
// filling's errors; or the bad tab width's error when the text has a tab.
QString Expansion::errorsOnly(const char16_t *from, const char16_t *out)
{
    TemplateReader reader(m_text, TemplateReader::Marks::PlaceholdersOnly, from - m_begin);
    for (TemplateToken token = reader.next(); token.kind != TemplateToken::Kind::End;
         token = reader.next()) {
        if (token.kind == TemplateToken::Kind::Placeholder)
            m_texts.forSelector(token.selector);
    }
    if (m_raise)
        throw PlatformError(m_widthError);
    return m_output.take(out);
}

} // namespace

QString TemplateText::expand(const QString &tmpl, const std::array<Variant, 9> &values,
                             std::int16_t tabWidth)
{
    // Positions and the length are 16-bit on the original runtime.
    if (tmpl.size() > syntax::kLongest)
        throw PlatformError(Err::Overflow);

    // Nothing to fill and no tab: the template is the text, NULs and all.
    if (findMarker(unitsOf(tmpl), unitsOf(tmpl) + tmpl.size()) == unitsOf(tmpl) + tmpl.size())
        return tmpl;
    return Expansion(tmpl, values, tabWidth).run();
}

} // namespace tw
