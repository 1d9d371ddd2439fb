#include "SqliteFile.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Recordset.h"
#include "support/ErrorMatchers.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tw;
using tw::test::errorOf;
using tw::test::SqliteFile;

namespace {

const QString kSource = QStringLiteral("select * from [codeblocks] where [id code] = 1");

class WriteFailure : public testing::Test
{
protected:
    void SetUp() override
    {
        path = env.root() + QStringLiteral("/twsnip32.mdb");
        SqliteFile::createCodeBlocks(path, 3);
    }

    QString storedCode() const
    {
        return SqliteFile::scalar(
                   path, QStringLiteral("SELECT code FROM CodeBlocks WHERE \"id code\" = 1"))
            .toString();
    }

    test::TestEnvironment env;
    QString path;
};

} // namespace

// The disk fills up while a row is saved: the row keeps its old values, the error says what
// happened to which file, and the values stay pending for another try.
TEST_F(WriteFailure, ADiskThatIsFullLeavesTheRowAsItWas)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto pages = db->OpenRecordset(QStringLiteral("PRAGMA page_count"));
    db->Execute(QStringLiteral("PRAGMA max_page_count = %1")
                    .arg(pages->Collect(QStringLiteral("page_count")).toLong()));
    const auto rs = db->OpenRecordset(kSource);
    rs->setCollect(QStringLiteral("code"), Variant(QString(32767, QLatin1Char('y'))));

    const auto error = errorOf([&] { rs->Update(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3026);
    EXPECT_EQ(error->description(),
              QStringLiteral("Not enough space on disk to save the changes to '%1'.").arg(path));
    EXPECT_EQ(storedCode(), QStringLiteral("code <#1#> 1"));
    EXPECT_EQ(rs->EditMode(), 1);

    rs->CancelUpdate();
    rs->setCollect(QStringLiteral("code"), Variant("short"));
    rs->Update();
    EXPECT_EQ(storedCode(), QStringLiteral("short"));
}

// A file marked read-only opens for reading, also for root; a write says why it cannot be done.
TEST_F(WriteFailure, AReadOnlyFileIsReadButNotWritten)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(kSource);
    EXPECT_EQ(rs->Collect(QStringLiteral("code")), Variant("code <#1#> 1"));
    const auto error = errorOf([&] { rs->setCollect(QStringLiteral("code"), Variant("changed")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3027);
    EXPECT_EQ(error->description(),
              QStringLiteral("Cannot update '%1'. The database is read-only.").arg(path));
    rs->Close();
    EXPECT_EQ(storedCode(), QStringLiteral("code <#1#> 1"));
}

// Another program keeps a write open longer than the engine waits: the save fails with the
// lock error and the row stays; once the lock is gone the same save goes through.
TEST_F(WriteFailure, ARowLockedLongerThanTheWaitIsReportedAndCanBeRetried)
{
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(kSource);
    rs->setCollect(QStringLiteral("code"), Variant("mine"));
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(path);
        ASSERT_TRUE(other.open());
        QSqlQuery query(other);
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(query.exec(
            QStringLiteral("UPDATE CodeBlocks SET par1 = 'theirs' WHERE \"id code\" = 1")));

        const auto error = errorOf([&] { rs->Update(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), 3260);
        EXPECT_TRUE(error->description().contains(path));

        ASSERT_TRUE(query.exec(QStringLiteral("COMMIT")));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    rs->Update();
    EXPECT_EQ(storedCode(), QStringLiteral("mine"));
    EXPECT_EQ(SqliteFile::scalar(
                  path, QStringLiteral("SELECT par1 FROM CodeBlocks WHERE \"id code\" = 1")),
              QVariant(QStringLiteral("theirs")));
}

TEST_F(WriteFailure, ARowDeletedMeanwhileIsNotWrittenAgain)
{
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(kSource);
    rs->setCollect(QStringLiteral("code"), Variant("late"));
    SqliteFile::run(path, {QStringLiteral("DELETE FROM CodeBlocks WHERE \"id code\" = 1")});
    EXPECT_EQ(test::errorNumberOf([&] { rs->Update(); }), 3167);
    EXPECT_EQ(SqliteFile::scalar(path, QStringLiteral("SELECT count(*) FROM CodeBlocks")).toInt(),
              2);
}
