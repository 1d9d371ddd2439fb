#pragma once

#include "data/CodeBlock.h"

#include <array>
#include <cstdint>
#include <unordered_set>

namespace tw::snip {

// The blocks a library holds, told apart by description and template only: what an import
// compares a new block with to leave out one that is already there. A digest of 128 bits of
// SHA-256 stands for each, so that a library and a file of any size are held in a few bytes
// per block, and two blocks that differ are never taken for one.
class BlockDigests
{
public:
    // Adds the block: false when one with the same description and template was there.
    bool add(const CodeBlock &block);
    bool contains(const CodeBlock &block) const;
    std::size_t size() const { return m_digests.size(); }

private:
    using Digest = std::array<std::uint64_t, 2>;
    struct DigestHash
    {
        std::size_t operator()(const Digest &digest) const noexcept { return digest[0]; }
    };
    static Digest digestOf(const CodeBlock &block);

    std::unordered_set<Digest, DigestHash> m_digests;
};

} // namespace tw::snip
