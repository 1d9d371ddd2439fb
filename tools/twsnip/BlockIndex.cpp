/*
 * Builds a compact search index over code blocks and ranks the blocks against typed words. Adding
 * a block cuts its template into words, and a hash table gives each distinct word one place that
 * all blocks share. Indexes built apart can be joined by translating the places of one into those
 * of the other. A search scores each distinct word once, then goes over the blocks combining those
 * scores with descriptions and statements, so its cost depends little on the length of the
 * templates.
 */
#include "tools/twsnip/BlockIndex.h"

#include <algorithm>

namespace tw::snip {

namespace {

// FNV-1a over the characters: the words of code are short.
std::uint64_t hashOf(QStringView token) noexcept
{
    // Each step takes in a whole UTF-16 unit, not a byte. The values stay in memory and a
    // collision does no harm, as placeOf compares the texts too.
    std::uint64_t hash = 14695981039346656037ull;
    for (const QChar c : token)
        hash = (hash ^ c.unicode()) * 1099511628211ull;
    return hash;
}

} // namespace

void BlockIndex::growSlots()
{
    // Starts at 1024 and doubles, so the size stays a power of two and size - 1 works as a mask.
    // Every slot is cleared, because a word's slot depends on the mask; the words are placed again
    // from their stored hashes.
    m_slots.assign(std::max<std::size_t>(1024, m_slots.size() * 2), 0);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t place = 0; place < m_tokens.size(); ++place) {
        std::size_t slot = m_tokenHashes[place] & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = std::uint32_t(place + 1);
    }
}

std::uint32_t BlockIndex::placeOf(QStringView token)
{
    // Keeps the table at most half full, so that a probe always meets a free slot and ends: with
    // 1024 slots, 512 words fit, and the next lookup grows the table (2 * 513 > 1024). It comes
    // before the mask is taken, and it also makes the first table.
    if (2 * (m_tokens.size() + 1) > m_slots.size())
        growSlots();
    const std::uint64_t hash = hashOf(token);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_slots[slot] != 0) {
        const std::uint32_t place = m_slots[slot] - 1;
        // The hash comparison is cheap and rules out nearly all other words; the text comparison
        // decides.
        if (m_tokenHashes[place] == hash && QStringView(m_tokens[place]) == token)
            return place;
        slot = (slot + 1) & mask;
    }
    m_tokens.push_back(token.toString());
    m_tokenHashes.push_back(hash);
    // After the push_back the size is the new place plus one, which is the form a slot holds.
    m_slots[slot] = std::uint32_t(m_tokens.size());
    return std::uint32_t(m_tokens.size() - 1);
}

void BlockIndex::add(CodeBlockRows::ListedText &&text)
{
    Block block;
    block.id = text.id;
    if (text.description) {
        block.description = std::uint32_t(m_descriptions.size());
        block.descriptionSize = std::uint32_t(text.description->size());
        m_descriptions.append(reinterpret_cast<const char16_t *>(text.description->utf16()),
                              std::size_t(text.description->size()));
    }
    const QString code = text.code.value_or(QString());
    const QStringView view(code);
    // Reused from block to block to keep its memory, so it has to be cleared first.
    std::vector<std::uint32_t> &ids = m_scratch;
    ids.clear();
    bool irregular = false;
    qsizetype start = -1;
    // Runs one step past the end with a space standing in, which closes a word that ends the
    // template. In "a = bc" the words are cut at 0 to 1 and 4 to 6, the second at that extra step.
    for (qsizetype at = 0; at <= view.size(); ++at) {
        const char16_t c = at < view.size() ? view[at].unicode() : u' ';
        if (BlockSearch::isWordCharacter(c)) {
            if (start < 0)
                start = at;
            continue;
        }
        // Stands before the test of `start` so that it sees every character outside a word. One
        // that folds into a word character could join what is cut apart here, so such a block
        // keeps its template.
        irregular = irregular || (c >= 0x80 && BlockSearch::foldsIntoWord(c));
        if (start < 0)
            continue;
        const QStringView token = view.sliced(start, at - start);
        start = -1;
        ids.push_back(placeOf(token));
    }
    // unique drops only neighbours that are equal, hence the sort: a word used ten times is kept
    // once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    block.firstToken = std::uint32_t(m_blockTokens.size());
    block.tokenCount = std::uint32_t(ids.size());
    m_blockTokens.insert(m_blockTokens.end(), ids.begin(), ids.end());
    block.statements = BlockSearch::statementsStarted(view);
    if (irregular) {
        block.irregular = std::int32_t(m_irregularCode.size());
        m_irregularCode.push_back(code);
    }
    m_blocks.push_back(std::move(block));
}

void BlockIndex::append(BlockIndex &&later)
{
    // Translates places: a word at place 0 in `later` may be at place 40 here, or be added now.
    std::vector<std::uint32_t> placeHere(later.m_tokens.size());
    for (std::size_t t = 0; t < later.m_tokens.size(); ++t)
        placeHere[t] = placeOf(later.m_tokens[t]);
    // Each base is the array's size before the other index's data goes in; taken later, it would
    // shift the blocks to the wrong data.
    const auto tokenBase = std::uint32_t(m_blockTokens.size());
    // The translated places may no longer be in ascending order within a block, which does not
    // matter, as codeScore takes a maximum over them.
    for (const std::uint32_t t : later.m_blockTokens)
        m_blockTokens.push_back(placeHere[t]);
    const auto descriptionBase = std::uint32_t(m_descriptions.size());
    m_descriptions += later.m_descriptions;
    const auto irregularBase = std::int32_t(m_irregularCode.size());
    for (QString &code : later.m_irregularCode)
        m_irregularCode.push_back(std::move(code));
    m_blocks.reserve(m_blocks.size() + later.m_blocks.size());
    for (Block block : later.m_blocks) {
        block.description += descriptionBase;
        block.firstToken += tokenBase;
        // -1 means no stored template and must stay -1; adding the base would point the block at
        // another one's template.
        if (block.irregular >= 0)
            block.irregular += irregularBase;
        m_blocks.push_back(block);
    }
    later = BlockIndex();
}

int BlockIndex::codeScore(const BlockSearch &search, std::size_t word, const Block &block,
                          const std::vector<std::uint16_t> &tokenScores,
                          std::uint32_t statements) const
{
    // The stored words do not suffice for such a block, so its template is scored directly.
    if (block.irregular >= 0)
        return search.codeScore(word, m_irregularCode[std::size_t(block.irregular)]);
    int code = (block.statements & statements) ? BlockSearch::statementScore() : 0;
    // Empty for a search word that does not fit in words; only the statement score can count then.
    if (tokenScores.empty())
        return code;
    const auto first = m_blockTokens.begin() + block.firstToken;
    for (auto it = first; it != first + block.tokenCount; ++it)
        code = std::max(code, int(tokenScores[*it]));
    return code;
}

BlockIndex::Ranking BlockIndex::rank(const QString &words, std::size_t limit) const
{
    const BlockSearch search(words);
    const std::span<const std::u16string_view> keywords = BlockSearch::statementKeywords();
    // Per word: its score in each distinct word of the code, and the statements it names.
    std::vector<std::vector<std::uint16_t>> tokenScores(search.wordCount());
    std::vector<std::uint32_t> statements(search.wordCount(), 0);
    for (std::size_t w = 0; w < search.wordCount(); ++w) {
        if (search.fitsInWords(w)) {
            // This is the only pass over the words' texts; the loop over the blocks looks the
            // scores up by place.
            tokenScores[w].resize(m_tokens.size());
            for (std::size_t t = 0; t < m_tokens.size(); ++t)
                tokenScores[w][t] = std::uint16_t(search.tokenScore(w, m_tokens[t]));
        }
        for (const std::u16string_view keyword : search.keywords(w)) {
            const auto k = std::find(keywords.begin(), keywords.end(), keyword) - keywords.begin();
            // Bit k is the keyword's position in statementKeywords(), the same numbering as in
            // Block::statements, so a plain AND compares them.
            statements[w] |= 1u << k;
        }
    }

    // Places in m_blocks with their scores.
    std::vector<RankedBlock> matched;
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        const Block &block = m_blocks[b];
        int total = 0;
        // Every search word must score above 0 in the description or the code, and the loop stops
        // at the first that does not. A search without words leaves this true, so each block
        // matches.
        bool all = true;
        for (std::size_t w = 0; w < search.wordCount() && all; ++w) {
            const int score = std::max(search.descriptionScore(w, descriptionOf(block)),
                                       codeScore(search, w, block, tokenScores[w], statements[w]));
            all = score > 0;
            total += score;
        }
        // The id field holds the block's place in m_blocks for now; the real id is put in when
        // `best` is filled.
        if (all)
            matched.push_back({std::int32_t(b), total + search.phraseScore(descriptionOf(block))});
    }

    Ranking ranking;
    ranking.matched = matched.size();
    // Best first, and among equals the list's order: the first `limit` of a stable sort.
    const auto better = [](const RankedBlock &a, const RankedBlock &b) {
        // partial_sort is not stable, so equal scores are ordered by place: of two blocks with
        // score 50, the one added first comes first.
        return a.score != b.score ? a.score > b.score : a.id < b.id;
    };
    // A limit above the number of matches is cut to it; a limit of 0 gives no blocks but still the
    // count in `matched`.
    const auto end = matched.begin() + std::ptrdiff_t(std::min(limit, matched.size()));
    std::partial_sort(matched.begin(), end, matched.end(), better);
    for (auto it = matched.begin(); it != end; ++it)
        ranking.best.push_back({m_blocks[std::size_t(it->id)].id, it->score});
    return ranking;
}

} // namespace tw::snip
