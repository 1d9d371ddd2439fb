#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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
        return firstHit((m_units == broadcast(a)) | (m_units == broadcast(b)));
    }

    // The index of the first unit equal to any of `a` to `d`, kSize when there is none.
    int indexOfAny(char16_t a, char16_t b, char16_t c, char16_t d) const
    {
        return firstHit((m_units == broadcast(a)) | (m_units == broadcast(b)) |
                        (m_units == broadcast(c)) | (m_units == broadcast(d)));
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

    static int firstHit(Hits hits)
    {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, &hits, sizeof low);
        std::memcpy(&high, reinterpret_cast<const char *>(&hits) + sizeof low, sizeof high);
        if (low != 0)
            return firstLane(low);
        if (high != 0)
            return 4 + firstLane(high);
        return kSize;
    }

    // The lowest-addressed of the four 16-bit lanes of `hits` that is set.
    static int firstLane(std::uint64_t hits)
    {
        if constexpr (std::endian::native == std::endian::little)
            return std::countr_zero(hits) / 16;
        else
            return std::countl_zero(hits) / 16;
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
