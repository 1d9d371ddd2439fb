// twsnip's fuzzy search: which blocks a query finds and in which order.
#include "tools/twsnip/FuzzyMatch.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tw::snip {

void PrintTo(const RankedBlock &ranked, std::ostream *out)
{
    *out << ranked.id << " (" << ranked.score << ')';
}

namespace {

CodeBlock block(std::int32_t id, CodeBlock::Text description, CodeBlock::Text code)
{
    CodeBlock b;
    b.id = id;
    b.description = std::move(description);
    b.code = std::move(code);
    return b;
}

// A small library in the order the Insert Code list shows it.
const std::vector<CodeBlock> &library()
{
    static const std::vector<CodeBlock> blocks = {
        block(1, QStringLiteral("Error handler"),
              QStringLiteral("On Error GoTo <#1#>_Err\r\n<#1#>_Err:\r\n@Resume Next")),
        block(2, QStringLiteral("Loop over a table"),
              QStringLiteral("Set rs = db.OpenRecordset(\"<#1#>\")\r\nDo Until rs.EOF")),
        block(3, QStringLiteral("Open a recordset"), QStringLiteral("Set rs = db.Open(\"<#1#>\")")),
        block(4, QStringLiteral("Errors collection"), QStringLiteral("For Each e In Errors")),
        block(5, QStringLiteral("Message box"), QStringLiteral("MsgBox \"error\"")),
        block(6, QStringLiteral("Here rings the bell"), QStringLiteral("Beep")),
        block(7, QStringLiteral("Herring"), QStringLiteral("' a red one")),
        block(8, QStringLiteral("Error log"), QStringLiteral("Open \"err.log\" For Append As #1")),
        block(9, std::nullopt, std::nullopt),
        block(10, QStringLiteral("error"), QStringLiteral("' nothing")),
        block(11, QStringLiteral("\u00C4rger melden"), QStringLiteral("Beep")),
    };
    return blocks;
}

std::vector<std::int32_t> idsOf(const std::vector<RankedBlock> &ranked)
{
    std::vector<std::int32_t> ids;
    for (const RankedBlock &r : ranked)
        ids.push_back(r.id);
    return ids;
}

struct SearchCase
{
    const char *name;
    const char16_t *words;
    std::vector<std::int32_t> expected;
};

void PrintTo(const SearchCase &c, std::ostream *out)
{
    *out << c.name;
}

class RankBlocks : public testing::TestWithParam<SearchCase>
{
};

TEST_P(RankBlocks, FindsInOrder)
{
    EXPECT_EQ(idsOf(rankBlocks(library(), QString::fromUtf16(GetParam().words))),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, RankBlocks,
    testing::Values(
        // The description that is the query itself, then whole words of descriptions (equal
        // ones in list order), a prefix of one, a whole word of the code, and last the letters
        // apart in the code ("Set rs = db.OpenRecordset").
        SearchCase{"ExactDescriptionFirst", u"error", {10, 1, 8, 4, 5, 2}},
        SearchCase{"CaseIsIgnored", u"ERROR", {10, 1, 8, 4, 5, 2}},
        SearchCase{"ExactDescriptionBeatsSubsequence", u"herring", {7, 6}},
        // "Error handler" before "Here rings the bell", whose letters lie apart.
        SearchCase{"SubsequenceFindsTheDescription", u"errh", {1, 6}},
        SearchCase{"DescriptionBeatsCode", u"recordset", {3, 2}},
        // A prefix at "OpenRecordset" of the code beats letters apart in "Open a recordset".
        SearchCase{"PrefixInCodeAtCapital", u"openrec", {2, 3}},
        SearchCase{"EveryWordMustMatch", u"open  recordset", {3, 2}},
        SearchCase{"AllWordsOfTheDescription", u"  error\thandler ", {1}},
        SearchCase{"CaseIsIgnoredBeyondAscii", u"\u00E4RG", {11}},
        SearchCase{"NoMatchIsLeftOut", u"zzz", {}},
        SearchCase{"OneWordWithoutMatchLeavesTheBlockOut", u"error zzz", {}},
        SearchCase{"NoWordsKeepEverything", u"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        SearchCase{"BlanksAreNoWords", u" \t ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}),
    [](const testing::TestParamInfo<SearchCase> &param) { return std::string(param.param.name); });

TEST(RankBlocksScores, NoWordsScoreNothingAndKeepTheOrder)
{
    const std::vector<RankedBlock> ranked = rankBlocks(library(), QString());
    ASSERT_EQ(ranked.size(), library().size());
    for (std::size_t i = 0; i < ranked.size(); ++i)
        EXPECT_EQ(ranked[i], (RankedBlock{library()[i].id, 0}));
}

TEST(RankBlocksScores, TheKindOfMatchDecides)
{
    // Whole word, prefix, inside a word and letters apart in the description; a whole word of the
    // code comes between a prefix and a match inside a word of the description.
    const std::vector<CodeBlock> blocks = {block(1, QStringLiteral("a xtab"), QString()),
                                           block(2, QStringLiteral("a tabs"), QString()),
                                           block(3, QStringLiteral("t a b"), QString()),
                                           block(4, QStringLiteral("a tab"), QString()),
                                           block(5, QStringLiteral("x"), QStringLiteral("tab"))};
    EXPECT_EQ(idsOf(rankBlocks(blocks, QStringLiteral("tab"))),
              (std::vector<std::int32_t>{4, 2, 5, 1, 3}));
}

} // namespace
} // namespace tw::snip
