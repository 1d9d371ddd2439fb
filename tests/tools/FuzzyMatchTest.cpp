// twsnip's fuzzy search: which blocks a query finds and in which order.
#include "tools/twsnip/FuzzyMatch.h"

#include "RealisticBlocks.h"
#include "data/StarterBlocks.h"
#include "support/QStringPrinter.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <ostream>

namespace tw::snip {

void PrintTo(const RankedBlock &ranked, std::ostream *out)
{
    *out << ranked.id << " (" << ranked.score << ')';
}

namespace {

using test::searchedBlock;

// A small library in the order the Insert Code list shows it.
const std::vector<CodeBlock> &library()
{
    static const std::vector<CodeBlock> blocks = {
        searchedBlock(1, QStringLiteral("Error handler"),
              QStringLiteral("On Error GoTo <#1#>_Err\r\n<#1#>_Err:\r\n@Resume Next")),
        searchedBlock(2, QStringLiteral("Loop over a table"),
              QStringLiteral("Set rs = db.OpenRecordset(\"<#1#>\")\r\nDo Until rs.EOF")),
        searchedBlock(3, QStringLiteral("Open a recordset"), QStringLiteral("Set rs = db.Open(\"<#1#>\")")),
        searchedBlock(4, QStringLiteral("Errors collection"), QStringLiteral("For Each e In Errors")),
        searchedBlock(5, QStringLiteral("Message box"), QStringLiteral("MsgBox \"error\"")),
        searchedBlock(6, QStringLiteral("Here rings the bell"), QStringLiteral("Beep")),
        searchedBlock(7, QStringLiteral("Herring"), QStringLiteral("' a red one")),
        searchedBlock(8, QStringLiteral("Error log"), QStringLiteral("Open \"err.log\" For Append As #1")),
        searchedBlock(9, std::nullopt, std::nullopt),
        searchedBlock(10, QStringLiteral("error"), QStringLiteral("' nothing")),
        searchedBlock(11, QStringLiteral("\u00C4rger melden"), QStringLiteral("Beep")),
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
        // ones in list order), a prefix of one and a whole word of the code; letters scattered
        // over the code ("Set rs = db.OpenRecordset ... Do Until rs.EOF") are no match.
        SearchCase{"ExactDescriptionFirst", u"error", {10, 1, 8, 4, 5}},
        SearchCase{"CaseIsIgnored", u"ERROR", {10, 1, 8, 4, 5}},
        // Letters inside one word of the code still count ("Recordset" in "OpenRecordset").
        SearchCase{"LettersInsideOneWordOfTheCode", u"rcrdst", {3, 2}},
        // "loop" names the loops of the code: "Do Until" and "For Each", but not the "For" of
        // "Open ... For Append".
        SearchCase{"AWordNamesItsStatements", u"loop", {2, 4}},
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
    const std::vector<CodeBlock> blocks = {searchedBlock(1, QStringLiteral("a xtab"), QString()),
                                           searchedBlock(2, QStringLiteral("a tabs"), QString()),
                                           searchedBlock(3, QStringLiteral("t a b"), QString()),
                                           searchedBlock(4, QStringLiteral("a tab"), QString()),
                                           searchedBlock(5, QStringLiteral("x"), QStringLiteral("tab"))};
    EXPECT_EQ(idsOf(rankBlocks(blocks, QStringLiteral("tab"))),
              (std::vector<std::int32_t>{4, 2, 5, 1, 3}));
}

// The search on the starter library: each query lists the blocks a user means, in this order.
TEST(RankBlocksOnTheStarterLibrary, FindsWhatTheUserMeans)
{
    std::vector<CodeBlock> blocks = starterBlocks();
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i].id = std::int32_t(i + 1);
    auto descriptions = [&](const char16_t *words) {
        QStringList found;
        for (const RankedBlock &ranked : rankBlocks(blocks, QString::fromUtf16(words)))
            found << *blocks[std::size_t(ranked.id - 1)].description;
        return found;
    };
    // Every loop, and none of the error handlers whose letters lie apart over their code.
    EXPECT_EQ(descriptions(u"loop"),
              QStringList({"For loop over an array", "Read a text file line by line",
                           "Walk through a recordset", "For Each over a collection"}));
    EXPECT_EQ(descriptions(u"error handler"),
              QStringList({"Error handler for a Sub", "Error handler for a Function"}));
    EXPECT_EQ(descriptions(u"property").mid(0, 2),
              QStringList({"Property Get/Let pair", "Property Get/Set pair for an object"}));
    EXPECT_EQ(descriptions(u"for each").front(), QStringLiteral("For Each over a collection"));
    EXPECT_EQ(descriptions(u"file").front(), QStringLiteral("Read a text file line by line"));
}

// The search on a library of a few hundred blocks of a dozen kinds: a query for a kind of block
// lists the blocks of that kind first, and letters scattered over long templates find nothing.
struct LibraryQuery
{
    const char *name;
    const char16_t *words;
    std::function<bool(const test::RealisticBlock &)> relevant;
    bool onlyRelevant; // nothing else is found at all
};

void PrintTo(const LibraryQuery &query, std::ostream *out)
{
    *out << query.name;
}

class RankBlocksOnALargeLibrary : public testing::TestWithParam<LibraryQuery>
{
};

TEST_P(RankBlocksOnALargeLibrary, ListsTheRelevantBlocksFirst)
{
    const std::vector<test::RealisticBlock> library = test::realisticLibrary();
    std::vector<CodeBlock> blocks;
    std::size_t relevant = 0;
    for (const test::RealisticBlock &item : library) {
        blocks.push_back(item.block);
        relevant += GetParam().relevant(item) ? 1 : 0;
    }
    ASSERT_GT(relevant, 0u);
    const std::vector<RankedBlock> ranked =
        rankBlocks(blocks, QString::fromUtf16(GetParam().words));
    ASSERT_GE(ranked.size(), relevant);
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const test::RealisticBlock &found = library[std::size_t(ranked[i].id - 1)];
        if (i < relevant || GetParam().onlyRelevant) {
            EXPECT_TRUE(GetParam().relevant(found))
                << "place " << i + 1 << ": " << found.block.description->toStdString();
        }
    }
}

bool isLoop(const test::RealisticBlock &b)
{
    using K = test::BlockKind;
    return b.kind == K::ForEachLoop || b.kind == K::ForNextLoop || b.kind == K::DoUntilLoop ||
           b.kind == K::DoWhileLoop;
}

INSTANTIATE_TEST_SUITE_P(
    Queries, RankBlocksOnALargeLibrary,
    testing::Values(LibraryQuery{"Loops", u"loop", isLoop, false},
                    LibraryQuery{"ErrorHandlers", u"error handler",
                                 [](const test::RealisticBlock &b) {
                                     return b.kind == test::BlockKind::ErrorHandler;
                                 },
                                 true},
                    LibraryQuery{"MessageBoxes", u"msgbox",
                                 [](const test::RealisticBlock &b) {
                                     return b.kind == test::BlockKind::ErrorHandler ||
                                            b.kind == test::BlockKind::AskFirst;
                                 },
                                 true},
                    LibraryQuery{"ASubject", u"invoice",
                                 [](const test::RealisticBlock &b) {
                                     return b.subject == QStringLiteral("invoice");
                                 },
                                 false},
                    LibraryQuery{"ASubjectAndAKind", u"customer loop",
                                 [](const test::RealisticBlock &b) {
                                     return b.subject == QStringLiteral("customer record") &&
                                            isLoop(b);
                                 },
                                 false},
                    LibraryQuery{"SelectCase", u"select case",
                                 [](const test::RealisticBlock &b) {
                                     return b.kind == test::BlockKind::SelectCase;
                                 },
                                 false},
                    LibraryQuery{"Registry", u"registry",
                                 [](const test::RealisticBlock &b) {
                                     return b.kind == test::BlockKind::SaveSetting;
                                 },
                                 true},
                    LibraryQuery{"AWordOfTheCode", u"doevents",
                                 [](const test::RealisticBlock &b) {
                                     return b.kind == test::BlockKind::DoWhileLoop;
                                 },
                                 true}),
    [](const testing::TestParamInfo<LibraryQuery> &param) {
        return std::string(param.param.name);
    });

} // namespace
} // namespace tw::snip
