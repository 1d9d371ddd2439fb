#include "AddinFixture.h"

#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Recordset.h"
#include "platform/dialogs/HelpFile.h"
#include "support/BackendLibrary.h"
#include "support/BlockLibrary.h"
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
    data.setDatabaseName(DatabaseLocation::databasePath(
        snip.GetSetting(DatabaseLocation::settingsItem()).joinText()));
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

// The library changed to one on either backend.
class LibraryChangeTo : public LibraryChange, public testing::WithParamInterface<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(other.isReady());
        other.createBlocks(numberedBlocks(1, 3));
    }
    BackendLibrary other{GetParam(), env};
};

INSTANTIATE_TEST_SUITE_P(Backends, LibraryChangeTo,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

// After the library is changed in Options (which stores it and reloads the settings), the list
// comes from the new one, and every block it offers is the one the parameters dialog opens.
TEST_P(LibraryChangeTo, ALibraryChangedInOptionsReopensDb)
{
    storeFolder(libraryFolder());
    auto snip = connect();
    ASSERT_TRUE(snip->Db());

    storeFolder(other.setting());
    snip->LoadSettings();

    ASSERT_TRUE(snip->Db());
    EXPECT_EQ(snip->Db()->Name(), other.name());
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

// A new folder whose library will not open: the prompt says why; after Abort there is no Db, and
// choosing a folder again does not bring one back, since only a Db that is open follows the
// folder: the Insert Code list needs the add-in loaded again.
TEST_F(LibraryChange, ALibraryThatWillNotOpenLeavesNoDbUntilTheAddinIsLoadedAgain)
{
    const QString folder = libraryFolder();
    storeFolder(folder);
    auto snip = connect();
    const QString bad = env.root() + QStringLiteral("/bad/");
    writeFile(DatabaseLocation::databasePath(bad), "this is not a database");

    storeFolder(bad);
    box.answer(MsgAnswer::Abort);
    snip->LoadSettings();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith(
        QStringLiteral("Error in 'fwInit_data' in module 'twSnip'\r\nErr: ")));
    EXPECT_EQ(snip->Db(), nullptr);

    storeFolder(folder);
    snip->LoadSettings();
    EXPECT_EQ(snip->Db(), nullptr);
    EXPECT_EQ(box.shown().size(), 1u);
    snip->DisconnectAddIn(0);

    auto again = connect();
    ASSERT_TRUE(again->Db());
    EXPECT_EQ(again->Db()->Name(), DatabaseLocation::databasePath(folder));
    again->DisconnectAddIn(0);
}

// The Options topic of the help that ships says what the two tests above show.
TEST_F(LibraryChange, TheOptionsHelpSaysWhatAChangedFolderDoes)
{
    const auto read = HelpFile(QStringLiteral(TW_HELP_FILE_SOURCE)).read();
    ASSERT_TRUE(std::holds_alternative<HelpDocument>(read));
    const HelpTopic *options = std::get<HelpDocument>(read).topic(1044);
    ASSERT_NE(options, nullptr);
    const QString body = options->body.simplified();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<p>A new folder takes effect as soon as you press <b>Ok</b>: the add-in closes the "
        "library it had open and opens the one in the new folder, so <a href=\"topic:1041\">"
        "Insert Code</a>, <a href=\"topic:1042\">Code Pars</a> and <a href=\"topic:1043\">"
        "CodeBlocks</a> all show the blocks of the new library the next time they open. If that "
        "library cannot be opened, a message says why: <b>Retry</b> tries again. After "
        "<b>Abort</b> or <b>Ignore</b>, Insert Code shows an error message instead of its list, "
        "even if you choose a folder again, until you unload the add-in and load it again in the "
        "Add-In Manager.</p>")))
        << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("until you load the add-in again")))
        << body.toStdString();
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
