// The language server's search index ranks exactly as the search of `twsnip list --search`.
#include "tools/twsnip/BlockIndex.h"

#include "RealisticBlocks.h"
#include "data/StarterBlocks.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tw::snip {

void PrintTo(const RankedBlock &ranked, std::ostream *out); // FuzzyMatchTest.cpp

namespace {

CodeBlock block(std::int32_t id, CodeBlock::Text description, CodeBlock::Text code)
{
    CodeBlock b;
    b.id = id;
    b.description = std::move(description);
    b.code = std::move(code);
    return b;
}

// The realistic library and the starter blocks, with blocks whose code a word cut at its runs of
// word characters could judge wrongly: a camel-case word, a match that could run over a word's
// end (a combining ypogegrammeni folds into an iota), letters beyond ASCII, a statement at a
// line's start after "@", and Null or empty fields.
std::vector<CodeBlock> library()
{
    std::vector<CodeBlock> blocks;
    for (const test::RealisticBlock &item : test::realisticLibrary())
        blocks.push_back(item.block);
    for (CodeBlock starter : starterBlocks()) {
        starter.id = std::int32_t(blocks.size() + 1);
        blocks.push_back(starter);
    }
    const auto next = [&] { return std::int32_t(blocks.size() + 1); };
    blocks.push_back(block(next(), QStringLiteral("Camel"), QStringLiteral("OnErrorGoTo x")));
    blocks.push_back(block(next(), QStringLiteral("Greek"), QStringLiteral("a\u0345b \u03B9\u0345 x")));
    blocks.push_back(block(next(), QStringLiteral("\u00C4rger melden"), QStringLiteral("MsgBox \"\u00C4rger\"")));
    blocks.push_back(block(next(), QStringLiteral("Indented loop"), QStringLiteral("@@For i = 1 To 3\r\n@@Next")));
    blocks.push_back(block(next(), std::nullopt, std::nullopt));
    blocks.push_back(block(next(), QString(), QString()));
    blocks.push_back(block(next(), QStringLiteral("error"), QStringLiteral("' nothing")));
    return blocks;
}

BlockIndex indexOf(const std::vector<CodeBlock> &blocks)
{
    BlockIndex index;
    for (const CodeBlock &b : blocks)
        index.add({b.id, b.description, b.code});
    return index;
}

class BlockIndexRanks : public testing::TestWithParam<const char16_t *>
{
};

TEST_P(BlockIndexRanks, AsRankBlocksDoes)
{
    const std::vector<CodeBlock> blocks = library();
    const BlockIndex index = indexOf(blocks);
    const QString words = QString::fromUtf16(GetParam());
    const std::vector<RankedBlock> expected = rankBlocks(blocks, words);
    for (const std::size_t limit : {std::size_t(5), std::size_t(100), blocks.size()}) {
        const BlockIndex::Ranking ranking = index.rank(words, limit);
        EXPECT_EQ(ranking.matched, expected.size());
        const std::vector<RankedBlock> first(expected.begin(),
                                             expected.begin() + std::ptrdiff_t(std::min(limit, expected.size())));
        EXPECT_EQ(ranking.best, first) << "limit " << limit;
    }
}

INSTANTIATE_TEST_SUITE_P(Words, BlockIndexRanks,
                         testing::Values(u"", u"e", u"er", u"err", u"error", u"loop", u"loops",
                                         u"message", u"condition", u"msg", u"rs", u"OnErr",
                                         u"goto", u"\u03B9", u"\u00E4rger", u"error log",
                                         u"open rec", u"zzz", u"for", u"dim x"));

// Built on a thread beside the reader, batch by batch: the same index, whatever the number of
// batches; a builder left unfinished (the reading failed) ends its thread.
TEST(BlockIndexBuilder, BuildsTheSameIndexOnItsThread)
{
    std::vector<CodeBlock> blocks;
    while (blocks.size() < 5000) {
        for (CodeBlock b : library()) {
            b.id = std::int32_t(blocks.size() + 1);
            blocks.push_back(std::move(b));
        }
    }
    BlockIndexBuilder builder;
    for (const CodeBlock &b : blocks)
        builder.add({b.id, b.description, b.code});
    const BlockIndex built = builder.finish();
    ASSERT_EQ(built.size(), blocks.size());
    const BlockIndex direct = indexOf(blocks);
    for (const char16_t *words : {u"err", u"loop", u"open rec"}) {
        const BlockIndex::Ranking a = built.rank(QString::fromUtf16(words), 100);
        const BlockIndex::Ranking b = direct.rank(QString::fromUtf16(words), 100);
        EXPECT_EQ(a.best, b.best);
        EXPECT_EQ(a.matched, b.matched);
    }

    BlockIndexBuilder abandoned;
    for (const CodeBlock &b : blocks)
        abandoned.add({b.id, b.description, b.code});
}

} // namespace
} // namespace tw::snip
