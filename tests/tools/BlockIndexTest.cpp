// The language server's search index ranks exactly as the search of `twsnip list --search`,
// however it was read.
#include "tools/twsnip/BlockIndex.h"
#include "tools/twsnip/ListIndex.h"

#include "RealisticBlocks.h"
#include "data/StarterBlocks.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Workspace.h"
#include "support/QStringPrinter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace tw::snip {

void PrintTo(const RankedBlock &ranked, std::ostream *out); // FuzzyMatchTest.cpp

namespace {

using test::searchedBlock;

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
    blocks.push_back(searchedBlock(next(), QStringLiteral("Camel"), QStringLiteral("OnErrorGoTo x")));
    blocks.push_back(searchedBlock(next(), QStringLiteral("Greek"), QStringLiteral("a\u0345b \u03B9\u0345 x")));
    blocks.push_back(searchedBlock(next(), QStringLiteral("\u00C4rger melden"), QStringLiteral("MsgBox \"\u00C4rger\"")));
    blocks.push_back(searchedBlock(next(), QStringLiteral("Indented loop"), QStringLiteral("@@For i = 1 To 3\r\n@@Next")));
    blocks.push_back(searchedBlock(next(), std::nullopt, std::nullopt));
    blocks.push_back(searchedBlock(next(), QString(), QString()));
    blocks.push_back(searchedBlock(next(), QStringLiteral("error"), QStringLiteral("' nothing")));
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

// Two indexes of halves appended, the second's words placed among the first's: the same index.
TEST(BlockIndexAppend, RanksAsOneIndex)
{
    const std::vector<CodeBlock> blocks = library();
    const std::size_t half = blocks.size() / 2;
    BlockIndex joined = indexOf({blocks.begin(), blocks.begin() + std::ptrdiff_t(half)});
    joined.append(indexOf({blocks.begin() + std::ptrdiff_t(half), blocks.end()}));
    const BlockIndex whole = indexOf(blocks);
    ASSERT_EQ(joined.size(), whole.size());
    for (const char16_t *words : {u"", u"err", u"loop", u"\u03B9", u"open rec"}) {
        const BlockIndex::Ranking a = joined.rank(QString::fromUtf16(words), blocks.size());
        const BlockIndex::Ranking b = whole.rank(QString::fromUtf16(words), blocks.size());
        EXPECT_EQ(a.best, b.best);
        EXPECT_EQ(a.matched, b.matched);
    }
}

// A library file read by two connections at once, and by one when the second cannot open it.
TEST(ReadListIndex, ReadsTheListOnTwoConnections)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("twsnip32.mdb"));
    std::vector<CodeBlock> blocks;
    while (blocks.size() < 3000) {
        const std::vector<CodeBlock> more = library();
        blocks.insert(blocks.end(), more.begin(), more.end());
    }
    blocks[7].env = 0; // not listed
    {
        const std::shared_ptr<dao::Database> made = CodeBlockRows::createLibraryFile(path);
        CodeBlockRows::appendBlocks(*made, blocks);
        made->Close();
    }
    const std::shared_ptr<dao::Database> db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    BlockIndex expected;
    CodeBlockRows::forEachListedText(*db, [&expected](CodeBlockRows::ListedText &&text) {
        expected.add(std::move(text));
    });
    ASSERT_EQ(expected.size(), blocks.size() - 1);

    for (const QString &secondPath : {path, folder.filePath(QStringLiteral("missing/twsnip32.mdb"))}) {
        const BlockIndex read = readListIndex(*db, secondPath);
        ASSERT_EQ(read.size(), expected.size()) << secondPath.toStdString();
        for (const char16_t *words : {u"", u"err", u"loop"}) {
            const BlockIndex::Ranking a = read.rank(QString::fromUtf16(words), blocks.size());
            const BlockIndex::Ranking b = expected.rank(QString::fromUtf16(words), blocks.size());
            EXPECT_EQ(a.best, b.best);
            EXPECT_EQ(a.matched, b.matched);
        }
    }
    db->Close();
}

} // namespace
} // namespace tw::snip
