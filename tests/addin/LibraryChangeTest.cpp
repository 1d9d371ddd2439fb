#include "AddinFixture.h"

#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Recordset.h"
#include "support/DatabaseFixtures.h"
#include "support/ErrorMatchers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tw;
using namespace tw::test;

namespace {

// The Insert Code list as the dialog reads it through Db: "description=id" per entry.
QStringList insertCodeList(dao::Database &db)
{
    QStringList entries;
    const auto rs = db.OpenRecordset(CodeBlockSources::insertCodeList());
    if (rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            entries << QStringLiteral("%1=%2")
                           .arg(rs->Collect(CodeBlocksTable::description()).toText())
                           .arg(rs->Collect(CodeBlocksTable::idCode()).toLong());
        }
    }
    rs->Close();
    return entries;
}

// What the parameters dialog's data control finds for the id: the row's description.
QString parametersRow(twSnip &snip, std::int32_t id)
{
    dao::DataControlModel data;
    data.setDatabaseName(snip.GetSetting(DatabaseLocation::settingsItem()).joinText() +
                         DatabaseLocation::fileName());
    data.setRecordSource(CodeBlockSources::parameters(id));
    data.refresh();
    return data.recordset()->Collect(CodeBlocksTable::description()).toText();
}

// The descriptors of this process that refer to `path`.
int openHandlesOf(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int handles = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            ++handles;
    }
    return handles;
}

class LibraryChange : public AddinFixture
{
protected:
    // A second library whose blocks differ from the starter library's, with the same ids.
    QString otherFolder()
    {
        const QString folder = env.root() + QStringLiteral("/other/");
        createLargeLibrary(DatabaseLocation::databasePath(folder), 3);
        return folder;
    }
    void TearDown() override { gVBInst.reset(); }
};

} // namespace

// After the folder is changed in Options (which stores it and reloads the settings), the list
// comes from the new file, and every block it offers is the one the parameters dialog opens.
TEST_F(LibraryChange, AFolderChangedInOptionsReopensDb)
{
    storeFolder(libraryFolder());
    const QString other = otherFolder();
    auto snip = connect();
    ASSERT_TRUE(snip->Db());

    storeFolder(other);
    snip->LoadSettings();

    ASSERT_TRUE(snip->Db());
    EXPECT_EQ(snip->Db()->Name(), DatabaseLocation::databasePath(other));
    const QStringList list = insertCodeList(*snip->Db());
    EXPECT_EQ(list, (QStringList{QStringLiteral("Block 1=1"), QStringLiteral("Block 2=2"),
                                 QStringLiteral("Block 3=3")}));
    for (const QString &entry : list) {
        const std::int32_t id = entry.section(QLatin1Char('='), 1).toInt();
        EXPECT_EQ(parametersRow(*snip, id), entry.section(QLatin1Char('='), 0, 0));
    }
    EXPECT_TRUE(box.shown().empty());
    snip->DisconnectAddIn(0);
}

// A library deleted while the add-in runs is reported as missing, by name, at the next use; put
// back, it is read again.
TEST_F(LibraryChange, ADeletedLibraryIsMissingNotDamaged)
{
    const QString folder = libraryFolder();
    storeFolder(folder);
    const QString path = DatabaseLocation::databasePath(folder);
    auto snip = connect();
    const QStringList before = insertCodeList(*snip->Db());
    const QByteArray bytes = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    ASSERT_TRUE(QFile::remove(path));

    const auto error = errorOf([&] { insertCodeList(*snip->Db()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3024);
    EXPECT_EQ(error->description(), QStringLiteral("Could not find file '%1'.").arg(path));

    writeFile(path, bytes);
    EXPECT_EQ(insertCodeList(*snip->Db()), before);
    snip->DisconnectAddIn(0);
}

struct ReplaceCase
{
    const char *name;
    bool rename; // renamed over the library (a new file), or copied into it (the same file)
};

class LibraryReplaced : public LibraryChange, public testing::WithParamInterface<ReplaceCase>
{
};

// A library replaced on disk while the add-in runs: the next list and the parameters dialog
// both work on the file now at the path.
TEST_P(LibraryReplaced, TheNextDialogReadsTheNewFile)
{
    const QString folder = libraryFolder();
    storeFolder(folder);
    const QString path = DatabaseLocation::databasePath(folder);
    const QString other = DatabaseLocation::databasePath(otherFolder());
    auto snip = connect();
    insertCodeList(*snip->Db());

    if (GetParam().rename) {
        ASSERT_EQ(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        QFile source(other);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile target(path);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly)); // truncates the same file
        ASSERT_EQ(target.write(source.readAll()), source.size());
    }

    EXPECT_EQ(insertCodeList(*snip->Db()),
              (QStringList{QStringLiteral("Block 1=1"), QStringLiteral("Block 2=2"),
                           QStringLiteral("Block 3=3")}));
    EXPECT_EQ(parametersRow(*snip, 2), QStringLiteral("Block 2"));
    snip->DisconnectAddIn(0);
}

INSTANTIATE_TEST_SUITE_P(Ways, LibraryReplaced,
                         testing::Values(ReplaceCase{"renamed_over", true},
                                         ReplaceCase{"copied_into", false}),
                         [](const testing::TestParamInfo<ReplaceCase> &param) {
                             return std::string(param.param.name);
                         });

// DisconnectAddIn closes the database: Db says so and the file is no longer held.
TEST_F(LibraryChange, DisconnectClosesTheDatabase)
{
    const QString folder = libraryFolder();
    storeFolder(folder);
    const QString path = DatabaseLocation::databasePath(folder);
    auto snip = connect();
    const std::shared_ptr<dao::Database> db = snip->Db();
    ASSERT_TRUE(db);
    insertCodeList(*db);
    EXPECT_TRUE(db->isOpen());
    EXPECT_GT(openHandlesOf(path), 0);

    snip->DisconnectAddIn(0);
    EXPECT_FALSE(db->isOpen());
    EXPECT_TRUE(!snip->Db() || !snip->Db()->isOpen());
    EXPECT_EQ(openHandlesOf(path), 0);
    EXPECT_EQ(errorNumberOf([&] { insertCodeList(*db); }), 3420);
}
