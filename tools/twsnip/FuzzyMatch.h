#pragma once

#include "data/CodeBlock.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace tw::snip {

struct RankedBlock
{
    std::int32_t id;
    int score;
    friend bool operator==(const RankedBlock &, const RankedBlock &) = default;
};

// The blocks that match every word of `words` (split on white space), best first; equal scores
// keep the input order, and no words at all keep every block in its order with the score 0.
// A word matches the description when its letters appear in order in it (case-insensitive), and
// the code when it is a whole word or the start of one there, names a kind of statement the code
// has ("loop": For, Do, While), or has its letters inside one word of it. A whole-word or prefix
// match scores higher, then consecutive letters, and a match in the description over one in the
// code; a description that is the words themselves comes first.
std::vector<RankedBlock> rankBlocks(std::span<const CodeBlock> blocks, const QString &words);

} // namespace tw::snip
