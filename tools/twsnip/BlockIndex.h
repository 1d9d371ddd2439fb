#pragma once

#include "data/CodeBlockRows.h"
#include "tools/twsnip/FuzzyMatch.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tw::snip {

// The blocks of the Insert Code list kept in the form a search asks of them keystroke after
// keystroke: each template's runs of word characters (its identifiers and keywords) are stored
// once for the whole library, and a block keeps which of them it has and which statements it
// starts, not its template. A word of word characters (the word before an editor's cursor) is
// then scored against the library's distinct words, not against every template again, with the
// ranking of rankBlocks score for score.
class BlockIndex
{
public:
    // Blocks are added in the list's order.
    void add(CodeBlockRows::ListedText &&text);
    // The blocks of `later` after these, as if added here one by one.
    void append(BlockIndex &&later);
    std::size_t size() const noexcept { return m_blocks.size(); }

    struct Ranking
    {
        std::vector<RankedBlock> best; // at most `limit`, as rankBlocks would begin
        std::size_t matched = 0;       // how many blocks matched in all
    };
    // A word with a character that is no word character finds a block only by its description
    // or a statement: the template itself is not kept.
    Ranking rank(const QString &words, std::size_t limit) const;

private:
    // Small and in one array with the descriptions in another, read in order: a keystroke's
    // search runs over every block.
    struct Block
    {
        std::int32_t id = 0;
        std::uint32_t description = 0; // into m_descriptions
        std::uint32_t descriptionSize = 0;
        std::uint32_t firstToken = 0; // into m_blockTokens
        std::uint32_t tokenCount = 0;
        std::uint32_t statements = 0; // bit k: starts BlockSearch::statementKeywords()[k]
        // The template, when it has a character that folds into a word character.
        std::int32_t irregular = -1; // into m_irregularCode
    };
    // The place of `token` in m_tokens, added when new.
    std::uint32_t placeOf(QStringView token);
    void growSlots();

    QStringView descriptionOf(const Block &block) const
    {
        return QStringView(m_descriptions).sliced(block.description, block.descriptionSize);
    }
    int codeScore(const BlockSearch &search, std::size_t word, const Block &block,
                  const std::vector<std::uint16_t> &tokenScores, std::uint32_t statements) const;

    std::vector<Block> m_blocks;
    std::u16string m_descriptions;
    std::vector<QString> m_irregularCode;
    std::vector<std::uint32_t> m_blockTokens; // each block's distinct words, as places in m_tokens
    std::vector<QString> m_tokens;            // every distinct word of the templates
    std::vector<std::uint64_t> m_tokenHashes;
    // Open addressing over m_tokens: place + 1, 0 for a free slot; a power of two in size.
    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint32_t> m_scratch;
};

} // namespace tw::snip
