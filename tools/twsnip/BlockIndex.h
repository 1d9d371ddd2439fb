#pragma once

#include "data/CodeBlockRows.h"
#include "tools/twsnip/FuzzyMatch.h"

#include <QString>
#include <QStringView>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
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

// Builds a BlockIndex on a thread of its own while the caller reads the rows and adds them here:
// reading a large library and cutting its templates into words take about as long each, and
// side by side on two cores a server answers its first completion sooner. The caller's
// exception while reading ends the thread with the builder.
class BlockIndexBuilder
{
public:
    BlockIndexBuilder();
    ~BlockIndexBuilder();
    BlockIndexBuilder(const BlockIndexBuilder &) = delete;
    BlockIndexBuilder &operator=(const BlockIndexBuilder &) = delete;

    void add(CodeBlockRows::ListedText &&text);
    // Waits for the thread to index what was added and gives the index.
    BlockIndex finish();

private:
    using Batch = std::vector<CodeBlockRows::ListedText>;
    void hand(Batch &&batch);
    void index(std::stop_token stop);

    Batch m_batch;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Batch> m_queue; // at most a few batches: a slow thread holds back the reader
    bool m_ended = false;
    BlockIndex m_index;        // the thread's until it is joined
    std::jthread m_thread;     // last: started when the rest is ready, joined first
};

} // namespace tw::snip
