#include "platform/database/DBEngine.h"
#include "platform/database/Recordset.h"
#include "support/BackendLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace tw;
using tw::test::Backend;

namespace {

const QString kSource = QStringLiteral("select * from [codeblocks] where [id code] = 1");

class WriteConflict : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(3);
    }

    QString description() const
    {
        return lib
            .scalar(QStringLiteral("SELECT description FROM CodeBlocks WHERE \"id code\" = 1"))
            .toString();
    }

    test::TestEnvironment env;
    test::BackendLibrary lib{GetParam(), env};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, WriteConflict,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         test::BackendCaseName());

// A save of a field that another connection saved after it was read here is refused, naming
// the row and the table; the other's value stays, and the values stay pending until cancelled.
// Read again, the row saves. A field that only the other connection changed is no conflict.
TEST_P(WriteConflict, ASaveOverAnothersChangeIsRefusedNamingTheRow)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    const auto mine = db->OpenRecordset(kSource);
    EXPECT_EQ(mine->Collect(QStringLiteral("description")), Variant("Block 1")); // shown
    lib.run({QStringLiteral("UPDATE CodeBlocks SET description = 'theirs' WHERE \"id code\" = 1")});

    mine->setCollect(QStringLiteral("Par1"), Variant("mine too"));
    mine->setCollect(QStringLiteral("description"), Variant("mine"));
    const auto error = test::errorOf([&] { mine->Update(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3197);
    EXPECT_EQ(error->description(),
              QStringLiteral("Cannot save the row 'id code' = 1 of the table 'codeblocks' in '%1': "
                             "another user changed it after it was read here. Read the row "
                             "again, then make your changes again.")
                  .arg(lib.name()));
    EXPECT_EQ(description(), QStringLiteral("theirs"));
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT par1 FROM CodeBlocks WHERE \"id code\" = 1")),
              QVariant(QStringLiteral("p")));
    EXPECT_EQ(mine->EditMode(), 1);

    mine->CancelUpdate();
    mine->rereadCurrent();
    EXPECT_EQ(mine->Collect(QStringLiteral("description")), Variant("theirs"));
    mine->setCollect(QStringLiteral("description"), Variant("mine after reading"));
    mine->Update();
    EXPECT_EQ(description(), QStringLiteral("mine after reading"));

    const auto other = db->OpenRecordset(kSource);
    EXPECT_EQ(other->Collect(QStringLiteral("par2")), Variant::null()); // shown
    lib.run({QStringLiteral(
        "UPDATE CodeBlocks SET description = 'theirs again' WHERE \"id code\" = 1")});
    other->setCollect(QStringLiteral("par2"), Variant("only mine"));
    other->Update();
    EXPECT_EQ(description(), QStringLiteral("theirs again"));
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT par2 FROM CodeBlocks WHERE \"id code\" = 1")),
              QVariant(QStringLiteral("only mine")));
}

// Two processes save the same row through a data control, each adding its mark to the text it
// shows. Every save that is reported as done is in the row at the end: none overwrote another.
TEST_P(WriteConflict, TwoProcessesSavingOneRowLoseNoSave)
{
    constexpr int saves = 100;
    QProcess first;
    QProcess second;
    const QString worker = QStringLiteral(TW_LIBRARY_WORKER);
    first.setProcessChannelMode(QProcess::MergedChannels);
    second.setProcessChannelMode(QProcess::MergedChannels);
    first.start(worker,
                {QStringLiteral("save"), lib.name(), QString::number(saves), QStringLiteral("A")});
    second.start(worker,
                 {QStringLiteral("save"), lib.name(), QString::number(saves), QStringLiteral("B")});
    for (QProcess *process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(process->readAll());
        EXPECT_EQ(process->exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.startsWith(QStringLiteral("saved %1 conflicts ").arg(saves)))
            << output.toStdString();
    }
    const QStringList marks = description().split(QLatin1Char('|'));
    EXPECT_EQ(marks.size(), 1 + 2 * saves);
    for (const char *tag : {"A", "B"}) {
        for (int i = 1; i <= saves; ++i)
            EXPECT_TRUE(marks.contains(QStringLiteral("%1 %2").arg(QLatin1String(tag)).arg(i)))
                << tag << i;
    }
}
