// What an insertion makes of a block: the same values and text from the block as from its row,
// the values its boxes save, and those values remembered in the row by key.
#include "data/BlockFilling.h"
#include "support/BackendLibrary.h"
#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/database/Transaction.h"
#include "support/BlockLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tw::test {
namespace {

using BlockFilling::TypedValues;
using Saved = CodeBlockRows::RememberedValues;

// Stands for a box nobody touched. It differs from a box that was emptied: in Saved, N leaves the
// row's value alone, CodeBlock::Text() writes Null, and a Text holding "" writes an empty text.
const std::nullopt_t N = std::nullopt;

// Parameters 1 and 3 have names, the others have none. The tests below count on this: only a named
// parameter has a box that can be typed into.
CodeBlock namedBlock()
{
    CodeBlock block;
    block.id = 7;
    block.description = QStringLiteral("Property");
    // The marks <#1#> to <#8#> take the parameters' values and <#9#> takes the module name. The @
    // is a tab stop.
    block.code = QStringLiteral("Property Get <#1#>() As <#3#>\r\n@<#1#> = m<#1#> ' <#9#>");
    block.hasParams = true;
    block.parNames[0] = QStringLiteral("Name");
    block.lastValues[0] = QStringLiteral("Count");
    block.parNames[2] = QStringLiteral(""); // an empty name is a name: the row has a box
    block.lastValues[2] = QStringLiteral("Long");
    // A remembered value without a name: no box asks for it, yet <#5#> in a template still gives
    // it.
    block.lastValues[4] = QStringLiteral("unasked");
    block.moduleName = QStringLiteral("modOld");
    return block;
}

// The blocks whose values and template read the same from the block and from its row.
std::vector<CodeBlock> rowBlocks()
{
    CodeBlock nulls; // every value Null, the template too
    CodeBlock empties;
    empties.code = QStringLiteral("");
    for (std::size_t i = 0; i < CodeBlock::ParameterCount; ++i)
        empties.lastValues[i] = QStringLiteral("");
    empties.moduleName = QStringLiteral("");
    CodeBlock marks = namedBlock();
    // This value holds the template's own marks, a line end and a letter outside ASCII. The
    // template has no <#8#>, so it is the comparison of the values that checks it, not the one of
    // the text.
    marks.lastValues[7] = QStringLiteral("a@b <#3#>\r\n\u00fc");
    return {namedBlock(), nulls, empties, marks};
}

// The blocks are stored in the order of rowBlocks() and get the keys 1 to 4 from the engine. The
// id 7 that namedBlock() carries is not kept.
class BlockFillingRows : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createBlocks(rowBlocks());
    }

    // Must stay ahead of lib, which is constructed with it.
    TestEnvironment env;
    BackendLibrary lib{GetParam(), env};
};

INSTANTIATE_TEST_SUITE_P(Backends, BlockFillingRows,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

TEST_P(BlockFillingRows, TheBlockAndItsRowGiveTheSameValuesTemplateAndText)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    for (std::int32_t id = 1; id <= std::int32_t(rowBlocks().size()); ++id) {
        SCOPED_TRACE(id);
        const auto row = db->OpenRecordset(CodeBlockSources::parameters(id));
        const CodeBlock block = CodeBlockRows::readBlock(*row);
        // Reads from the open row, as templateOf(*row) does further down, so the recordset may be
        // closed only at the end of the round.
        const BlockFilling::Values fromRow = BlockFilling::valuesOf(*row);
        const BlockFilling::Values fromBlock = BlockFilling::valuesOf(block);
        for (std::size_t i = 0; i < fromRow.size(); ++i) {
            // Compared apart from the text, so that a Null turned into "" is noticed even where
            // both join as the same text.
            EXPECT_EQ(fromBlock[i].isNull(), fromRow[i].isNull()) << "value " << i + 1;
            EXPECT_EQ(fromBlock[i].joinText(), fromRow[i].joinText()) << "value " << i + 1;
        }
        EXPECT_EQ(BlockFilling::templateOf(block), BlockFilling::templateOf(*row));
        EXPECT_EQ(BlockFilling::processedText(BlockFilling::templateOf(block), fromBlock),
                  BlockFilling::processedText(BlockFilling::templateOf(*row), fromRow));
        row->Close();
    }
    db->Close();
}

TEST(BlockFillingText, IsTheTemplateFilledWithTabStopsOfFour)
{
    const BlockFilling::Values values = BlockFilling::valuesOf(namedBlock());
    // The @ after the line end stands at column 0 and becomes four spaces. In the next check two
    // columns are already taken by "ab", so the same mark gives only two spaces, up to column 4.
    EXPECT_EQ(BlockFilling::processedText(*namedBlock().code, values),
              QStringLiteral("Property Get Count() As Long\r\n    Count = mCount ' modOld"));
    EXPECT_EQ(BlockFilling::processedText(QStringLiteral("ab@<#5#>"), values),
              QStringLiteral("ab  unasked"));
    // A mark with something other than a number inside raises error 13; it is not left standing in
    // the text.
    EXPECT_EQ(
        raisedErrorNumber([&] { BlockFilling::processedText(QStringLiteral("<#a#>"), values); }),
        13);
}

// What is typed, and what must be saved for it. Saved has nine places: the eight parameters, then
// the module name at index 8.
struct SavedCase
{
    const char *name;
    TypedValues typed;
    Saved saved;
};

class SavedValues : public testing::TestWithParam<SavedCase>
{
};

TEST_P(SavedValues, AreWhatTheBoxesSave)
{
    const SavedCase &c = GetParam();
    const Saved saved = BlockFilling::savedValues(namedBlock(), c.typed);
    for (std::size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(saved[i], c.saved[i]) << "box " << i + 1;

    // The block reads as its row would with them written.
    const CodeBlock after = BlockFilling::withRemembered(namedBlock(), saved);
    // value_or looks only at the outer optional: N falls back to the old value, while a Null that
    // is present replaces it. For EmptiedBoxesAreNull, value 1 therefore becomes Null and does not
    // go back to "Count".
    for (std::size_t i = 0; i < CodeBlock::ParameterCount; ++i)
        EXPECT_EQ(after.lastValues[i], saved[i].value_or(namedBlock().lastValues[i]))
            << "value " << i + 1;
    EXPECT_EQ(after.moduleName, saved[8].value_or(namedBlock().moduleName));
    // The names and the template belong to the block's definition, and remembering values must
    // leave them as they were.
    EXPECT_EQ(after.parNames, namedBlock().parNames);
    EXPECT_EQ(after.code, namedBlock().code);
}

const QString kTotal = QStringLiteral("Total");

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores. An expected value written as {} means nine times N. The emptied case types a null
// QString into one box and "" into another, and both must be saved as Null.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedValues,
    testing::Values(
        SavedCase{"NothingTyped", {}, {}},
        SavedCase{"TypedIntoNamedBoxes",
                  {{kTotal, N, QStringLiteral("Currency"), N, N, N, N, N}, N},
                  {CodeBlock::Text(kTotal), N, CodeBlock::Text(QStringLiteral("Currency")), N, N, N,
                   N, N, N}},
        // An emptied box holds Null, and the row keeps Null.
        SavedCase{"EmptiedBoxesAreNull",
                  {{QString(), N, QStringLiteral(""), N, N, N, N, N}, QString()},
                  {CodeBlock::Text(), N, CodeBlock::Text(), N, N, N, N, N, CodeBlock::Text()}},
        // The module name box is there for every block.
        SavedCase{"TheModuleNameAlone",
                  {{}, QStringLiteral("clsOrder")},
                  {N, N, N, N, N, N, N, N, CodeBlock::Text(QStringLiteral("clsOrder"))}},
        SavedCase{"MarksAreKeptAsTyped",
                  {{QStringLiteral("a@b <#3#>"), N, N, N, N, N, N, N}, QStringLiteral(" ")},
                  {CodeBlock::Text(QStringLiteral("a@b <#3#>")), N, N, N, N, N, N, N,
                   CodeBlock::Text(QStringLiteral(" "))}}),
    [](const testing::TestParamInfo<SavedCase> &param) { return std::string(param.param.name); });

TEST(SavedValuesOfAnUnnamedParameter, RaiseNamingItAndTheBlock)
{
    // These indexes have no name in namedBlock(). Index 4 is there because it holds a remembered
    // value, which does not give it a box either. The message counts from 1, so index 4 is
    // reported as parameter 5.
    for (const std::size_t unnamed : {1u, 4u, 7u}) {
        TypedValues typed;
        // A valid entry beside the wrong one: the call raises as a whole and does not save the
        // part that would fit.
        typed.parameters[0] = kTotal;
        typed.parameters[unnamed] = QStringLiteral("x");
        const std::optional<PlatformError> error =
            errorOf([&] { BlockFilling::savedValues(namedBlock(), typed); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), 5);
        EXPECT_EQ(error->description(),
                  QStringLiteral("parameter %1 of code block 7 has no name: the parameters "
                                 "dialog has no box for it")
                      .arg(unnamed + 1));
    }
}

// The tests write through db and read through stored(), which opens a second connection. What they
// see is therefore what the library holds and not a state known only to the writing connection.
class RememberedValues : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createBlocks(rowBlocks());
        db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped at the readiness check, and db is still null then.
        if (db)
            db->Close();
    }

    // Row 1 as the library holds it now, read on a connection of its own.
    CodeBlock stored(std::int32_t id = 1) const
    {
        const auto other = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
        const std::optional<CodeBlock> block = CodeBlockRows::readBlock(*other, id);
        other->Close();
        // A missing row gives a default block, so the comparison in the test fails instead of an
        // empty optional being read.
        return block.value_or(CodeBlock());
    }

    TestEnvironment env;
    BackendLibrary lib{GetParam(), env};
    std::shared_ptr<dao::Database> db;
};

INSTANTIATE_TEST_SUITE_P(Backends, RememberedValues,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

TEST_P(RememberedValues, AreWrittenIntoTheRowOfTheKeyAndNothingElse)
{
    // One call with all four possibilities: a new text, N, Null and "". The N at index 4 must
    // leave "unasked" in the row.
    const Saved saved{CodeBlock::Text(kTotal),
                      N,
                      CodeBlock::Text(),
                      N,
                      N,
                      N,
                      N,
                      CodeBlock::Text(QStringLiteral("")),
                      CodeBlock::Text(QStringLiteral("cls"))};
    CodeBlockRows::rememberValues(*db, 1, saved);

    CodeBlock expected = namedBlock();
    expected.id = 1;
    expected.lastValues[0] = kTotal;
    expected.lastValues[2] = std::nullopt;
    expected.lastValues[7] = QStringLiteral(""); // "" stays apart from Null
    expected.moduleName = QStringLiteral("cls");
    EXPECT_EQ(stored(), expected);
    // The second row, all Null, shows that the write is limited to the given key.
    CodeBlock untouched = rowBlocks()[1];
    untouched.id = 2;
    EXPECT_EQ(stored(2), untouched);
}

TEST_P(RememberedValues, StayOnlyWhenTheTransactionIsCommitted)
{
    const Saved saved{CodeBlock::Text(kTotal), N, N, N, N, N, N, N, N};
    {
        // Goes out of scope without a commit, which has to undo the write: value 1 is still
        // "Count" afterwards.
        dao::Transaction transaction(*db);
        CodeBlockRows::rememberValues(*db, 1, saved);
    }
    EXPECT_EQ(stored().lastValues[0], QStringLiteral("Count"));
    {
        dao::Transaction transaction(*db);
        // The same write as before, so the commit is the only difference between the two rounds.
        CodeBlockRows::rememberValues(*db, 1, saved);
        transaction.commit();
    }
    EXPECT_EQ(stored().lastValues[0], kTotal);
}

TEST_P(RememberedValues, ForARowNoLongerThereRaiseNamingTheKey)
{
    const std::optional<PlatformError> error = errorOf([&] {
        // The library holds four rows, so there is none with the key 42.
        CodeBlockRows::rememberValues(*db, 42, {CodeBlock::Text(kTotal), N, N, N, N, N, N, N, N});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3021);
    EXPECT_EQ(error->description(),
              QStringLiteral("No current record: the library holds no code block with the key 42"));
    // The refused write must not have created the row either.
    EXPECT_EQ(CodeBlockRows::readBlock(*db, 42), std::nullopt);
    // Nothing to remember touches no row, there or not.
    CodeBlockRows::rememberValues(*db, 42, {});
}

} // namespace
} // namespace tw::test
