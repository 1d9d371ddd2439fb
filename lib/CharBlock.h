#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tw {

// Eight UTF-16 code units compared at once: the scans of templates and tab expansion look at
// long runs of ordinary text between a few characters of interest. GCC and Clang turn the
// vector type into the target's SIMD registers (SSE2, NEON) or plain words where there are none.
class CharBlock
{
    using Units = std::uint16_t __attribute__((vector_size(16)));

public:
    static constexpr int kSize = 8;

    explicit CharBlock(const char16_t *at) { std::memcpy(&m_units, at, sizeof m_units); }
    // A block of eight copies of `unit`.
    static CharBlock filledWith(char16_t unit) { return CharBlock(broadcast(unit)); }

    void storeTo(char16_t *at) const { std::memcpy(at, &m_units, sizeof m_units); }

    // The index of the first unit equal to `a` or `b`, kSize when there is none.
    int indexOfEither(char16_t a, char16_t b) const
    {
        return firstIndex(maskOf((m_units == broadcast(a)) | (m_units == broadcast(b))));
    }

    // The index of the first unit equal to any of `a` to `d`, kSize when there is none.
    int indexOfAny(char16_t a, char16_t b, char16_t c, char16_t d) const
    {
        return firstIndex(maskOfAny(a, b, c, d));
    }

    // The units equal to any of `a` to `d`, two bits a unit: unit i sets bits 2i and 2i + 1. The
    // masks of consecutive blocks combine into a wider one (the next block's shifted by 16).
    std::uint32_t maskOfAny(char16_t a, char16_t b, char16_t c, char16_t d) const
    {
        return maskOf((m_units == broadcast(a)) | (m_units == broadcast(b)) |
                      (m_units == broadcast(c)) | (m_units == broadcast(d)));
    }

    // The sixteen units from `at` equal to any of `a` to `d`, a bit a unit: unit i sets bit i.
    static std::uint32_t bitsOfAny(const char16_t *at, char16_t a, char16_t b, char16_t c,
                                   char16_t d)
    {
        const CharBlock low(at);
        const CharBlock high(at + kSize);
        return bitsOf(low.hitsOfAny(a, b, c, d), high.hitsOfAny(a, b, c, d));
    }

    // The sixteen units from `at` equal to `a` or `b`, a bit a unit.
    static std::uint32_t bitsOfEither(const char16_t *at, char16_t a, char16_t b)
    {
        const CharBlock low(at);
        const CharBlock high(at + kSize);
        return bitsOf(low.hitsOfEither(a, b), high.hitsOfEither(a, b));
    }

    // The sixteen units from `at`, a bit a unit, in two masks: those equal to any of `a` to `d`,
    // and those equal to `e` or `f`. All six are ASCII below 0x7F.
    struct Marks
    {
        std::uint32_t any;
        std::uint32_t either;
    };
    static Marks marksOf(const char16_t *at, char16_t a, char16_t b, char16_t c, char16_t d,
                         char16_t e, char16_t f)
    {
#ifdef __SSE2__
        // Narrowed to bytes with signed saturation, an ASCII unit stays itself and any other
        // becomes 0x7F or 0x80: a byte compare then looks at all sixteen units at once.
        const __m128i bytes =
            _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + kSize)));
        const auto hits = [bytes](char16_t unit) {
            return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(unit)));
        };
        return {std::uint32_t(_mm_movemask_epi8(
                    _mm_or_si128(_mm_or_si128(hits(a), hits(b)), _mm_or_si128(hits(c), hits(d))))),
                std::uint32_t(_mm_movemask_epi8(_mm_or_si128(hits(e), hits(f))))};
#else
        return {bitsOfAny(at, a, b, c, d), bitsOfEither(at, e, f)};
#endif
    }

    // The index of the first unit set in a mask of maskOfAny, kSize when none is.
    static int firstIndex(std::uint64_t mask)
    {
        return mask != 0 ? std::countr_zero(mask) / 2 : kSize;
    }

    // The index of the last unit equal to `a` or `b`, -1 when there is none.
    int lastIndexOfEither(char16_t a, char16_t b) const
    {
        // Narrowed to a byte a lane (one pack instruction on SSE2 and NEON), one word to scan.
        using Bytes = std::int8_t __attribute__((vector_size(8)));
        const auto hits = (m_units == broadcast(a)) | (m_units == broadcast(b));
        const Bytes narrow = __builtin_convertvector(hits, Bytes);
        std::uint64_t lanes = 0;
        std::memcpy(&lanes, &narrow, sizeof lanes);
        if (lanes == 0)
            return -1;
        if constexpr (std::endian::native == std::endian::little)
            return (63 - std::countl_zero(lanes)) / 8;
        else
            return (63 - std::countr_zero(lanes)) / 8;
    }

private:
    // What comparing two blocks gives: all ones in a lane that matched.
    using Hits = std::int16_t __attribute__((vector_size(16)));

    Hits hitsOfEither(char16_t a, char16_t b) const
    {
        return (m_units == broadcast(a)) | (m_units == broadcast(b));
    }

    Hits hitsOfAny(char16_t a, char16_t b, char16_t c, char16_t d) const
    {
        return (m_units == broadcast(a)) | (m_units == broadcast(b)) | (m_units == broadcast(c)) |
               (m_units == broadcast(d));
    }

    // Two blocks' hits, a bit a unit: narrowed to bytes together (one pack on SSE2).
    static std::uint32_t bitsOf(Hits low, Hits high)
    {
#ifdef __SSE2__
        return std::uint32_t(_mm_movemask_epi8(_mm_packs_epi16(__m128i(low), __m128i(high))));
#else
        std::uint32_t bits = 0;
        for (int i = 0; i < kSize; ++i)
            bits |= (low[i] != 0 ? 1u << i : 0u) | (high[i] != 0 ? 1u << (i + kSize) : 0u);
        return bits;
#endif
    }

    static std::uint32_t maskOf(Hits hits)
    {
#ifdef __SSE2__
        return std::uint32_t(_mm_movemask_epi8(__m128i(hits))); // a bit a byte of the block
#else
        std::uint32_t mask = 0;
        for (int i = 0; i < kSize; ++i)
            mask |= hits[i] != 0 ? 3u << (2 * i) : 0u;
        return mask;
#endif
    }

    explicit CharBlock(Units units) : m_units(units) {}

    static Units broadcast(char16_t unit)
    {
        return Units{unit, unit, unit, unit, unit, unit, unit, unit};
    }

    Units m_units;
};

// The first unit in [from, end) equal to `a` or `b`, or `end`.
inline const char16_t *findEither(const char16_t *from, const char16_t *end, char16_t a, char16_t b)
{
    for (; end - from >= CharBlock::kSize; from += CharBlock::kSize) {
        const int at = CharBlock(from).indexOfEither(a, b);
        if (at < CharBlock::kSize)
            return from + at;
    }
    for (; from != end; ++from) {
        if (*from == a || *from == b)
            return from;
    }
    return end;
}

// The last unit in [from, end) equal to `a` or `b`, or `end` when there is none. The units in
// [readable, from) may be read too (and are not matched): a short range is then one block.
inline const char16_t *findLastEither(const char16_t *from, const char16_t *end, char16_t a,
                                      char16_t b, const char16_t *readable)
{
    if (end - from < CharBlock::kSize) {
        if (end - readable >= CharBlock::kSize) {
            const char16_t *const block = end - CharBlock::kSize;
            const int at = CharBlock(block).lastIndexOfEither(a, b);
            return at >= 0 && block + at >= from ? block + at : end;
        }
        for (const char16_t *p = end; p != from;) {
            if (*--p == a || *p == b)
                return p;
        }
        return end;
    }
    for (const char16_t *stop = end; stop != from;) {
        // The last block may overlap the one before it, whose units held no match.
        stop = stop - from >= CharBlock::kSize ? stop - CharBlock::kSize : from;
        const int at = CharBlock(stop).lastIndexOfEither(a, b);
        if (at >= 0)
            return stop + at;
    }
    return end;
}

} // namespace tw
