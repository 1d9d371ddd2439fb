/*
 * Runs the fixed query texts for the code block table against a small library on each backend and
 * checks which rows they select. The fixture stores six rows, and the expected keys follow from
 * their order there. Further tests send a template of the greatest length through the data control
 * and back, and watch how the engine hands out keys. A row added, removed or moved in SetUp
 * changes the keys that the tests name.
 */
#include "support/BackendLibrary.h"
#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/BoundField.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Recordset.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// The arrays count from 0 and the columns from 1, so par2 is index 1.
CodeBlock row(const char *description, std::optional<std::int16_t> env,
              CodeBlock::Text par2 = std::nullopt)
{
    CodeBlock block;
    block.description = QString::fromUtf8(description);
    block.env = env;
    block.parNames[1] = std::move(par2);
    return block;
}

// A library made through the table definition the starter library uses, with rows that the
// lists must show and rows that they must not, on either backend.
class CodeBlockQueries : public testing::TestWithParam<test::Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        // The keys run from 1 to 6 in this order. Those with env 1 are 1, 3 and 6, which is what
        // the list must show.
        const CodeBlock rows[] = {
            row("Listed one", 1, QStringLiteral("Name")),
            row("Env zero", 0),
            row("Listed two", 1),
            row("Env null", std::nullopt),
            row("Env two", 2),
            row("Listed one", 1), // same description, another key
        };
        lib.createBlocks(rows);
        db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    }

    // The Insert Code list as the dialog receives it.
    QStringList insertCodeList()
    {
        QStringList entries;
        // The key is part of the entry because descriptions may repeat: "Listed one=1" and "Listed
        // one=6" are different rows.
        for (const CodeBlockEntry &entry : CodeBlockRows::listEntries(*db))
            entries << QStringLiteral("%1=%2").arg(entry.text).arg(entry.id);
        return entries;
    }

    test::TestEnvironment env;
    test::BackendLibrary lib{GetParam(), env};
    std::shared_ptr<dao::Database> db;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, CodeBlockQueries,
                         testing::Values(test::Backend::Sqlite, test::Backend::Postgres),
                         test::BackendCaseName());

// The texts are compared letter by letter. The first two select the same rows and differ only in
// the brackets around env, and that difference is kept.
TEST(CodeBlockSourceTexts, AreTheSystemsOwnTexts)
{
    EXPECT_EQ(CodeBlockSources::insertCodeList(),
              QStringLiteral("select * from [codeblocks] where [env]=1"));
    EXPECT_EQ(CodeBlockSources::editor(), QStringLiteral("select * from [codeblocks] where env=1"));
    EXPECT_EQ(CodeBlockSources::parameters(42),
              QStringLiteral("select * from [codeblocks] where [id code] = 42"));
}

TEST_P(CodeBlockQueries, OnlyRowsWithEnvOneAreListed)
{
    EXPECT_EQ(insertCodeList(),
              QStringList({QStringLiteral("Listed one=1"), QStringLiteral("Listed two=3"),
                           QStringLiteral("Listed one=6")}));
    const auto editor = db->OpenRecordset(CodeBlockSources::editor());
    // The editor's source has to reach the same three rows as the list.
    EXPECT_EQ(editor->RecordCount(), 3);
}

TEST_P(CodeBlockQueries, TheParametersSourceSelectsTheOneRowByKey)
{
    const auto rs = db->OpenRecordset(CodeBlockSources::parameters(1));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Collect(QStringLiteral("par2")), Variant("Name"));
    // Row 1 was given a name for parameter 2 and nothing else among its parameters, so every other
    // name and all the remembered values, that of parameter 2 included, must be Null.
    for (int n = 1; n <= CodeBlocksTable::ParameterCount; ++n) {
        if (n != 2) {
            EXPECT_TRUE(rs->Collect(CodeBlocksTable::par(n)).isNull()) << n;
        }
        EXPECT_TRUE(rs->Collect(CodeBlocksTable::lastParVal(n)).isNull()) << n;
    }
    EXPECT_TRUE(rs->Collect(QStringLiteral("module name")).isNull());
    EXPECT_TRUE(rs->Collect(QStringLiteral("Code")).isNull());

    // A key without a row is no error: the recordset opens empty and stands at its end at once.
    const auto none = db->OpenRecordset(CodeBlockSources::parameters(999));
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_TRUE(none->Eof());
}

// The longest template a block may hold goes through the editor's data control and comes back
// through the parameters dialog's source unchanged.
TEST_P(CodeBlockQueries, TheLongestTemplateIsStoredAndReadBackExactly)
{
    QString longest;
    // Runs past the limit in whole phrases and is then cut to exactly 32767 characters. The phrase
    // has quotes, brackets, marks, line ends and a letter outside ASCII, any of which could be
    // changed on the way.
    while (longest.size() < 32767)
        longest += QStringLiteral("@If <#1#> = \"[x]\" Then ' ü\r\n");
    longest.truncate(32767);

    dao::DataControlModel editor;
    dao::BoundField code(CodeBlocksTable::code());
    // The field, the library and the source are all set before refresh, which opens the rows and
    // leaves the first one, key 1, current.
    editor.bind(code);
    editor.setDatabaseName(lib.name());
    editor.setRecordSource(CodeBlockSources::editor());
    editor.refresh();
    editor.moveNext(); // the row with key 3
    code.setText(longest);
    // Nothing else saves the new text: close has to write the pending change, and its result says
    // whether that worked. The field stays bound until then. It is unbound afterwards because code
    // is destroyed before editor.
    EXPECT_TRUE(editor.close());
    editor.unbind(code);

    // The database is held only by a temporary that ends with this statement, so the recordset has
    // to stay readable without it.
    const auto rs = dao::DBEngine::Workspaces(0)
                        .OpenDatabase(lib.name())
                        ->OpenRecordset(CodeBlockSources::parameters(3));
    const QString stored = rs->Collect(QStringLiteral("code")).toText();
    EXPECT_EQ(stored.size(), 32767);
    EXPECT_EQ(stored, longest);
}

TEST_P(CodeBlockQueries, TheKeyIsACounterThatTheEngineAssigns)
{
    const auto rs = db->OpenRecordset(QStringLiteral("select * from codeblocks"));
    rs->MoveLast();
    EXPECT_EQ(rs->Collect(CodeBlocksTable::idCode()), Variant(std::int32_t(6)));
    // An edit that is begun and never updated ends with Close, and it must not keep the DELETE
    // below from going through.
    rs->Edit();
    rs->Close();
    // Removes the row with the highest key. A key worked out as the highest one left plus 1 would
    // be 6 again, so the 7 expected below shows a real counter.
    db->Execute(QStringLiteral("DELETE FROM CodeBlocks WHERE \"id code\" = 6"));
    const auto again = db->OpenRecordset(QStringLiteral("select * from codeblocks"));
    again->AddNew();
    again->setCollect(CodeBlocksTable::description(), Variant("after a deletion"));
    again->Update();
    again->MoveLast();
    // A key is never given out twice, not even after its row was deleted.
    EXPECT_EQ(again->Collect(CodeBlocksTable::idCode()), Variant(std::int32_t(7)));
}
