#include "platform/database/DBEngine.h"
#include "platform/database/Recordset.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"
#include "support/SqliteFile.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>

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

namespace {

struct GoneCase
{
    const char *name;
    bool another; // another file renamed over the path, else the file deleted
    int number;
    const char *description;
};

class FileGoneFromItsPath : public WriteFailure, public testing::WithParamInterface<GoneCase>
{
};

} // namespace

// A writer keeps its recordset while the library at the path is replaced or deleted: its save
// would reach only the file it opened, which no one opens any more. It is refused with what
// happened to which file (not "read-only"), the new file is left as it is, and the values stay
// pending, so that the user can cancel them and open the library again.
TEST_P(FileGoneFromItsPath, IsNotWrittenAndTheErrorSaysWhatHappened)
{
    // The rollback journal of new libraries: nothing beside the file that the new one would take.
    const QString toRollbackJournal = QStringLiteral("PRAGMA journal_mode=DELETE");
    SqliteFile::run(path, {toRollbackJournal});
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(kSource);
    rs->setCollect(QStringLiteral("code"), Variant("mine"));
    if (GetParam().another) {
        const QString other = env.root() + QStringLiteral("/new.mdb");
        SqliteFile::createCodeBlocks(other, 1);
        SqliteFile::run(
            other, {toRollbackJournal, QStringLiteral("UPDATE CodeBlocks SET code = 'theirs'")});
        ASSERT_EQ(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
            0);
    } else {
        ASSERT_TRUE(QFile::remove(path));
    }

    const auto error = errorOf([&] { rs->Update(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), GetParam().number);
    EXPECT_EQ(error->description(), QString::fromUtf8(GetParam().description).arg(path));
    EXPECT_EQ(rs->EditMode(), 1);
    if (GetParam().another)
        EXPECT_EQ(storedCode(), QStringLiteral("theirs"));
    else
        EXPECT_FALSE(QFile::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileGoneFromItsPath,
    testing::Values(GoneCase{"replaced", true, 3197,
                             "Cannot save the changes to '%1'. Another file has taken its place "
                             "since it was opened; open it again to work on that file."},
                    GoneCase{"deleted", false, 3024, "Could not find file '%1'."}),
    [](const testing::TestParamInfo<GoneCase> &param) { return std::string(param.param.name); });
