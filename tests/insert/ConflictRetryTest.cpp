#include "support/BackendLibrary.h"
#include "InsertFakes.h"
#include "QtPrinters.h"

#include "data/ParameterRows.h"
#include "insert/CodeInsertion.h"
#include "platform/database/BoundField.h"
#include "platform/database/DataControlModel.h"
#include "platform/runtime/MessageBox.h"
#include "platform/system/PathSeparator.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tw::test {
namespace {

using Shown = ScriptedMessageBox::Shown;

const QString kTheirs =
    QStringLiteral("UPDATE codeblocks SET \"last par1 val\" = 'theirs' WHERE \"id code\" = 1");

// The parameters dialog without its widgets, on a library of either backend that another user
// writes too: block 1 ("code <#1#> 1", par1 "p", last value "v1"), its box of par1 bound.
class InsertConflict : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(1);
        // The library setting: the folder of the file, or the server's URI.
        const QString setting =
            GetParam() == Backend::Sqlite ? env.root() + kPathSeparator : lib.name();
        const ParametersSource source =
            parametersSource(Variant(setting), Variant(std::int32_t(1)));
        ASSERT_EQ(source.databaseName, lib.name());
        data.setDatabaseName(source.databaseName);
        data.setRecordSource(source.recordSource);
        box.setDataField(QStringLiteral("last par1 val"));
        data.bind(box);
        data.refresh();
        ASSERT_EQ(box.text(), QStringLiteral("v1"));
    }
    void TearDown() override { data.unbind(box); }

    bool insert() { return CodeInsertion(messages, clipboard, events, nullptr).run(data, false); }
    QVariant stored() const
    {
        return lib.scalar(
            QStringLiteral("SELECT \"last par1 val\" FROM codeblocks WHERE \"id code\" = 1"));
    }
    Shown conflictPrompt() const
    {
        return {QStringLiteral("Error in 'fwLt_insertCode' in module ''\r\nErr: 3197 - Cannot "
                               "save the row 'id code' = 1 of the table 'codeblocks' in '%1': "
                               "another user changed it after it was read here. Read the row "
                               "again, then make your changes again.")
                    .arg(lib.name()),
                50, QStringLiteral("Tarrowind Snipvault 32 for VB4")};
    }

    TestEnvironment env;
    BackendLibrary lib{GetParam(), env};
    ScriptedMessageBox messages;
    PlatformLog platform;
    RecordingClipboard clipboard{platform};
    CountingEvents events{platform};
    dao::BoundField box;
    dao::DataControlModel data;
};

INSTANTIATE_TEST_SUITE_P(Backends, InsertConflict,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

} // namespace

// Another user saved the value after the dialog read it: the common prompt says so, and Retry
// reads the row again (the box shows the other's value) instead of failing on the stale read;
// the insertion then goes on with the row as it is.
TEST_P(InsertConflict, RetryReadsTheRowAgain)
{
    box.setText(QStringLiteral("mine"));
    lib.run({kTheirs});
    messages.answer(MsgAnswer::Retry);
    EXPECT_TRUE(insert());
    EXPECT_EQ(messages.shown(), std::vector<Shown>{conflictPrompt()});
    EXPECT_EQ(box.text(), QStringLiteral("theirs"));
    EXPECT_EQ(stored(), QVariant(QStringLiteral("theirs")));
    EXPECT_EQ(platform.entries, (QStringList{QStringLiteral("clipboard code theirs 1"),
                                             QStringLiteral("events"), QStringLiteral("events")}));
}

// Abort ends the insertion: nothing is inserted, the other's value stays and what was typed is
// still in the box.
TEST_P(InsertConflict, AbortKeepsTheOthersValueAndWhatWasTyped)
{
    box.setText(QStringLiteral("mine"));
    lib.run({kTheirs});
    messages.answer(MsgAnswer::Abort);
    EXPECT_FALSE(insert());
    EXPECT_EQ(messages.shown(), std::vector<Shown>{conflictPrompt()});
    EXPECT_EQ(box.text(), QStringLiteral("mine"));
    EXPECT_EQ(stored(), QVariant(QStringLiteral("theirs")));
    EXPECT_TRUE(platform.entries.isEmpty());
}

} // namespace tw::test
