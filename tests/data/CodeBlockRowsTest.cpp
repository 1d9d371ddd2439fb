/*
 * Appends code blocks to a library and checks that they come back the same, field by field, and
 * that the list of blocks shows the right ones. A round trip case gives a block, which is stored
 * behind an existing row and read three ways: from the recordset that wrote it, by its key on a
 * new connection, and with all the rows together. The engine assigns the key, so it is the one
 * field that an expected block takes from the append. The list tests need only a description and
 * an env.
 */
#include "data/CodeBlockRows.h"
#include "support/BackendLibrary.h"
#include "data/CodeBlockSources.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "support/BlockLibrary.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tw;

namespace tw {
// Shows a block in a failed expectation, Null apart from "".
void PrintTo(const CodeBlock &block, std::ostream *out)
{
    // Cuts the text at 60 characters but adds its full length, so that two long templates with the
    // same beginning can still be told apart by size.
    const auto text = [](const CodeBlock::Text &value) {
        return value ? "\"" + value->left(60).toStdString() + "\"(" +
                           std::to_string(value->size()) + ")"
                     : std::string("Null");
    };
    *out << "{id " << block.id << ", " << text(block.description) << ", " << text(block.code)
         << ", env " << (block.env ? std::to_string(*block.env) : std::string("Null"))
         << ", params " << block.hasParams << ", module " << text(block.moduleName);
    for (int i = 0; i < CodeBlock::ParameterCount; ++i)
        *out << ", par" << i + 1 << " " << text(block.parNames[std::size_t(i)]) << "="
             << text(block.lastValues[std::size_t(i)]);
    *out << "}";
}
// GoogleTest finds PrintTo through the namespace of its argument, so this one has to stand in tw
// and not in the unnamed namespace.
void PrintTo(const CodeBlockEntry &entry, std::ostream *out)
{
    *out << "{\"" << entry.text.toStdString() << "\", " << entry.id << "}";
}
} // namespace tw

namespace {

// One block to store and read back. It is given as a function, so it is built when the test runs
// and not while the table is initialized.
struct RoundTripCase
{
    // Goes into the test's name, so only letters, digits and underscores will do.
    const char *name;
    std::function<CodeBlock()> block;
    // A PostgreSQL database cannot hold U+0000 (RecordsetTest shows the save refused there).
    bool sqliteOnly = false;
};

// Without this GoogleTest would describe the parameter by its raw bytes.
void PrintTo(const RoundTripCase &c, std::ostream *out)
{
    *out << c.name;
}

// Every text is different, as in "Parameter 3" beside "value 3", so two columns exchanged in
// writing or reading cannot cancel out unnoticed.
CodeBlock everyFieldSet()
{
    CodeBlock block;
    block.description = QStringLiteral("Every field");
    block.code = QStringLiteral("Sub <#1#>()\r\n@<#2#>\r\nEnd Sub ' <#9#>");
    block.env = std::int16_t(2);
    block.hasParams = true;
    for (int i = 0; i < CodeBlock::ParameterCount; ++i) {
        block.parNames[std::size_t(i)] = QStringLiteral("Parameter %1").arg(i + 1);
        block.lastValues[std::size_t(i)] = QStringLiteral("value %1").arg(i + 1);
    }
    block.moduleName = QStringLiteral("modEvery");
    return block;
}

const RoundTripCase kRoundTrips[] = {
    {"every_field_set", everyFieldSet},
    {"null_wherever_a_field_may_be_null",
     [] {
         CodeBlock block; // every text Null
         // Cleared outright, so the case does not depend on what a default block has for env.
         block.env = std::nullopt;
         return block;
     }},
    {"empty_texts_stay_apart_from_null",
     [] {
         CodeBlock block;
         block.description = QStringLiteral("");
         block.code = QString(); // a null QString in a present value is "" too
         block.env = std::int16_t(0);
         // Steps by two so that "" and Null stand side by side: parameter 1 gets an empty name and
         // keeps a Null value, parameter 2 the other way round. The i + 1 stays in range because
         // the count, 8, is even.
         for (std::size_t i = 0; i < CodeBlock::ParameterCount; i += 2) {
             block.parNames[i] = QStringLiteral("");
             block.lastValues[i + 1] = QStringLiteral("");
         }
         block.moduleName = QStringLiteral("");
         return block;
     }},
    {"longest_template",
     [] {
         CodeBlock block = everyFieldSet();
         QString longest;
         // The phrase has 28 characters. After 1171 rounds the text is 32788 long, and the cut to
         // 32767 leaves 1170 whole phrases and "@If <#1". The template therefore ends inside a
         // mark, which storing must not mind.
         while (longest.size() < 32767)
             longest += QStringLiteral("@If <#1#> = \"[x]\" Then ' \u00fc\r\n");
         longest.truncate(32767);
         block.code = longest;
         return block;
     }},
    {"non_ascii_and_line_ends",
     [] {
         CodeBlock block;
         // The last character lies above U+FFFF and takes two QChars, so a pair that is split or
         // counted as one would show.
         block.description = QStringLiteral("Gr\u00fc\u00dfe \u2014 \u65e5\u672c ") +
                             QString::fromUcs4(U"\U0001F600");
         // Mixes CR LF, a lone LF, a lone CR and a tab. None of them may be turned into another.
         block.code = QStringLiteral("a\r\nb\nc\rd\tef\r\n");
         block.hasParams = true;
         block.parNames[7] = QStringLiteral("\u00c9l\u00e8ve");
         block.lastValues[7] = QStringLiteral("line 1\r\nline 2");
         block.moduleName = QStringLiteral("mod\u00d8");
         return block;
     }},
    {"nul",
     [] {
         CodeBlock block;
         // Eight characters with U+0000 as the fifth. Code that takes it for the end of the text
         // would give back only the first four.
         block.code = QStringLiteral("a\r\nb") + QChar(u'\0') + QStringLiteral("f\r\n");
         block.hasParams = true;
         block.parNames[7] = QStringLiteral("\u00c9l\u00e8ve") + QChar(u'\0');
         return block;
     },
     true},
};

class CodeBlockRoundTrip : public testing::TestWithParam<std::tuple<RoundTripCase, test::Backend>>
{
protected:
    test::TestEnvironment env;
    test::BackendLibrary lib{std::get<1>(GetParam()), env};
};

// What appendBlock writes, readBlock gives back unchanged: every field, Null apart from "".
TEST_P(CodeBlockRoundTrip, AppendThenReadGivesTheSameBlock)
{
    ASSERT_TRUE(lib.isReady());
    const CodeBlock written = std::get<0>(GetParam()).block();
    // A row that is already there, so the new block gets the key 2 and a read that simply took the
    // first row would be noticed.
    const CodeBlock before = test::numberedBlocks(1, 1).front();
    lib.createBlocks(std::span(&before, 1));

    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    std::int32_t id = 0;
    {
        const auto rows = db->OpenRecordset(CodeBlockSources::editor());
        // The recordset selects rows with env 1, but several cases have another env or Null. Such
        // a block must still be appended through it and be the current row afterwards.
        id = CodeBlockRows::appendBlock(*rows, written);
        EXPECT_EQ(id, 2);
        CodeBlock expected = written;
        expected.id = id;
        EXPECT_EQ(CodeBlockRows::readBlock(*rows), expected) << "the new row is current";
    }
    // Read back on a connection of its own.
    db->Close();
    const auto again = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    const auto row = again->OpenRecordset(CodeBlockSources::parameters(id));
    CodeBlock expected = written;
    expected.id = id;
    const CodeBlock read = CodeBlockRows::readBlock(*row);
    EXPECT_EQ(read, expected);
    // Asked for separately, so that a Null that came back as "", or the reverse, is plain from the
    // failure.
    EXPECT_EQ(read.description.has_value(), written.description.has_value());
    EXPECT_EQ(read.code.has_value(), written.code.has_value());

    CodeBlock first = before;
    first.id = 1;
    // Both rows in key order, which also shows that the append left the first one alone.
    EXPECT_EQ(CodeBlockRows::readAllBlocks(*again), (std::vector<CodeBlock>{first, expected}));
}

// Pairs each case with the backends by hand, because a full combination would also run the U+0000
// case on PostgreSQL. Six cases, one of them for SQLite only, give 11 tests.
std::vector<std::tuple<RoundTripCase, test::Backend>> roundTrips()
{
    std::vector<std::tuple<RoundTripCase, test::Backend>> cases;
    for (const RoundTripCase &c : kRoundTrips) {
        cases.emplace_back(c, test::Backend::Sqlite);
        if (!c.sqliteOnly)
            cases.emplace_back(c, test::Backend::Postgres);
    }
    return cases;
}

// The backend is part of the name, since the same case runs on both and test names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Blocks, CodeBlockRoundTrip, testing::ValuesIn(roundTrips()),
    [](const testing::TestParamInfo<std::tuple<RoundTripCase, test::Backend>> &param) {
        return std::string(std::get<0>(param.param).name) + "_" +
               test::backendName(std::get<1>(param.param));
    });

// Sets just the two fields that the list depends on.
CodeBlock listed(CodeBlock::Text description, std::optional<std::int16_t> env)
{
    CodeBlock block;
    block.description = std::move(description);
    block.env = env;
    return block;
}

// SetUp creates no rows, since one test needs a filled library and the other an empty one.
class CodeBlockEntries : public testing::TestWithParam<test::Backend>
{
protected:
    void SetUp() override { ASSERT_TRUE(lib.isReady()); }

    test::TestEnvironment env;
    test::BackendLibrary lib{GetParam(), env};
};

INSTANTIATE_TEST_SUITE_P(Backends, CodeBlockEntries,
                         testing::Values(test::Backend::Sqlite, test::Backend::Postgres),
                         test::BackendCaseName());

// Only rows whose env is 1, in the order of the list query, a Null description shown as "".
TEST_P(CodeBlockEntries, AreTheListedRowsAsTheListShowsThem)
{
    const CodeBlock blocks[] = {
        listed(QStringLiteral("Zeta"), 1),
        listed(QStringLiteral("Env zero"), 0),
        listed(std::nullopt, 1),
        listed(QStringLiteral("Env null"), std::nullopt),
        listed(QStringLiteral("Env two"), 2),
        listed(QStringLiteral("Alpha"), 1),
        listed(QStringLiteral("Zeta"), 1), // the same description, another key
    };
    lib.createBlocks(blocks);
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    // The keys are those of the rows with env 1. "Zeta" stays ahead of "Alpha", so the list is not
    // sorted by description, and the second "Zeta" is not dropped as a duplicate. The null QString
    // expected for key 3 compares equal to "".
    EXPECT_EQ(CodeBlockRows::listEntries(*db),
              (std::vector<CodeBlockEntry>{{QStringLiteral("Zeta"), 1},
                                           {QString(), 3},
                                           {QStringLiteral("Alpha"), 6},
                                           {QStringLiteral("Zeta"), 7}}));
}

TEST_P(CodeBlockEntries, AnEmptyLibraryGivesNone)
{
    lib.createBlocks();
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    EXPECT_TRUE(CodeBlockRows::listEntries(*db).empty());
    // The table now has a row but the list must stay empty, which sets an empty list apart from an
    // empty library.
    const CodeBlock hidden = listed(QStringLiteral("Hidden"), 2);
    CodeBlockRows::appendBlocks(*db, std::span(&hidden, 1));
    EXPECT_TRUE(CodeBlockRows::listEntries(*db).empty());
}

// A damaged library raises 3049 naming the file: DamagedLibraryTest reads its list through
// listEntries.

} // namespace
