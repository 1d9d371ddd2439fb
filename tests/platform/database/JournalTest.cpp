#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/FolderKind.h"
#include "platform/database/Recordset.h"
#include "platform/database/Transaction.h"
#include "support/DatabaseFixtures.h"
#include "support/ErrorMatchers.h"
#include "support/SqliteFile.h"
#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace tw;
using tw::test::SqliteFile;

namespace {

const QString kWorker = QStringLiteral(TW_LIBRARY_WORKER);

// The journal mode that a file's header records: 1 rollback journal, 2 write-ahead log.
int headerJournalMode(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(20);
    EXPECT_EQ(header.size(), 20);
    EXPECT_EQ(header[18], header[19]);
    return header.size() == 20 ? int(header[18]) : 0;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

int countOf(const QString &path, const QString &where)
{
    return SqliteFile::scalar(path,
                              QStringLiteral("SELECT count(*) FROM CodeBlocks WHERE ") + where)
        .toInt();
}

dao::Workspace networkWorkspace()
{
    return dao::Workspace([](const QString &) { return dao::FolderKind::Network; });
}

// The Insert Code list as the dialog reads it.
int listed(dao::Database &db)
{
    const auto rs = db.OpenRecordset(CodeBlockSources::insertCodeList());
    int rows = 0;
    if (rs->RecordCount() == 0)
        return 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        rs->Collect(CodeBlocksTable::description());
        ++rows;
    }
    return rows;
}

struct Worker
{
    QProcess process;
    QString output;
    bool finish()
    {
        const bool done = process.waitForFinished(120000);
        output = QString::fromLocal8Bit(process.readAll());
        return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

} // namespace

// A new library keeps the rollback journal, and reading a file never changes its journal mode,
// whatever mode it has.
TEST(Journal, NewLibrariesUseTheRollbackJournalAndReadingKeepsEveryMode)
{
    test::TestEnvironment env;
    const QString created = env.root() + QStringLiteral("/new/twsnip32.mdb");
    test::createLibraryFile(created);
    EXPECT_EQ(headerJournalMode(created), 1);

    const QString logged = env.root() + QStringLiteral("/wal/twsnip32.mdb");
    QDir().mkpath(env.root() + QStringLiteral("/wal"));
    SqliteFile::createCodeBlocks(logged, 0);
    ASSERT_EQ(headerJournalMode(logged), 2);

    for (const QString &path : {created, logged}) {
        const int before = headerJournalMode(path);
        const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
        listed(*db);
        db->Close();
        EXPECT_EQ(headerJournalMode(path), before) << path.toStdString();
    }
}

// A folder that the user cannot write: the library opens and reads; a write says that the
// database is read-only, by name, and nothing is left in the folder.
TEST(Journal, AReadOnlyFolderOpensForReading)
{
    TW_RUN_UNPRIVILEGED();
    test::TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/shared");
    const QString path = folder + QStringLiteral("/twsnip32.mdb");
    test::createLibraryFile(path);
    const QStringList entries = folderEntries(folder);
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));

    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    EXPECT_GT(listed(*db), 0);
    const auto rs = db->OpenRecordset(CodeBlockSources::parameters(1));
    const auto error =
        test::errorOf([&] { rs->setCollect(CodeBlocksTable::moduleName(), Variant("Form1")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3027);
    EXPECT_EQ(error->description(),
              QStringLiteral("Cannot update '%1'. The database is read-only.").arg(path));
    db->Close();
    EXPECT_EQ(folderEntries(folder), entries);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A full disk (here: a process that may not make any file grow) still reads the library.
TEST(Journal, AFullDiskStillReads)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/lib/twsnip32.mdb");
    test::createLibraryFile(path);
    const QStringList entries = folderEntries(env.root() + QStringLiteral("/lib"));

    const auto noGrowth = [] {
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        const rlimit limit{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    Worker reader;
    reader.process.setChildProcessModifier(noGrowth);
    reader.process.start(kWorker, {QStringLiteral("read"), path});
    ASSERT_TRUE(reader.finish()) << reader.output.toStdString();
    EXPECT_EQ(reader.output.trimmed(), QStringLiteral("read %1").arg(listed(
                                           *dao::DBEngine::Workspaces(0).OpenDatabase(path))));

    // A write fails by name and leaves the library as it was.
    Worker writer;
    writer.process.setChildProcessModifier(noGrowth);
    writer.process.start(
        kWorker, {QStringLiteral("add"), path, QStringLiteral("1"), QStringLiteral("full")});
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(writer.output.startsWith(QStringLiteral("error 30")))
        << writer.output.toStdString();
    EXPECT_TRUE(writer.output.contains(path)) << writer.output.toStdString();
    EXPECT_EQ(countOf(path, QStringLiteral("description LIKE 'full %'")), 0);
    EXPECT_EQ(folderEntries(env.root() + QStringLiteral("/lib")), entries);
}

struct WritersCase
{
    const char *name;
    bool network;
};

class TwoWriters : public testing::TestWithParam<WritersCase>
{
};

// Two processes (two users, maybe on two machines) write one library at the same time: every
// write that each reports has survived.
TEST_P(TwoWriters, EveryReportedWriteSurvives)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/team/twsnip32.mdb");
    test::createLargeLibrary(path, 10);
    constexpr int kEach = 100;

    Worker a;
    Worker b;
    QStringList mode;
    if (GetParam().network)
        mode << QStringLiteral("network");
    a.process.start(kWorker, QStringList{QStringLiteral("add"), path, QString::number(kEach),
                                         QStringLiteral("A")} +
                                 mode);
    b.process.start(kWorker, QStringList{QStringLiteral("add"), path, QString::number(kEach),
                                         QStringLiteral("B")} +
                                 mode);
    ASSERT_TRUE(a.finish()) << a.output.toStdString();
    ASSERT_TRUE(b.finish()) << b.output.toStdString();

    EXPECT_EQ(countOf(path, QStringLiteral("description LIKE 'A %'")), kEach);
    EXPECT_EQ(countOf(path, QStringLiteral("description LIKE 'B %'")), kEach);
    EXPECT_EQ(countOf(path, QStringLiteral("1")), 10 + 2 * kEach);
    EXPECT_EQ(headerJournalMode(path), 1);
    EXPECT_EQ(folderEntries(env.root() + QStringLiteral("/team")),
              QStringList{QStringLiteral("twsnip32.mdb")});
}

INSTANTIATE_TEST_SUITE_P(Folders, TwoWriters,
                         testing::Values(WritersCase{"local", false}, WritersCase{"network", true}),
                         [](const testing::TestParamInfo<WritersCase> &param) {
                             return std::string(param.param.name);
                         });

// A library left in write-ahead-log mode (as earlier versions made them) in a network folder is
// taken back to the rollback journal when opened for writing, since the log's shared index is
// not shared between machines; then two connections work on it side by side.
TEST(Journal, ANetworkFolderLeavesTheWriteAheadLog)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/share/twsnip32.mdb");
    test::createLargeLibrary(path, 5);
    SqliteFile::run(path, {QStringLiteral("PRAGMA journal_mode=WAL")});
    ASSERT_EQ(headerJournalMode(path), 2);

    const auto db = networkWorkspace().OpenDatabase(path);
    EXPECT_EQ(headerJournalMode(path), 1);
    const auto other = networkWorkspace().OpenDatabase(path);
    const auto row = other->OpenRecordset(CodeBlockSources::parameters(2));
    row->setCollect(CodeBlocksTable::moduleName(), Variant("Module1"));
    row->Update();
    EXPECT_EQ(listed(*db), 5);
    EXPECT_EQ(
        db->OpenRecordset(CodeBlockSources::parameters(2))->Collect(CodeBlocksTable::moduleName()),
        Variant("Module1"));
    db->Close();
    other->Close();
    EXPECT_EQ(folderEntries(env.root() + QStringLiteral("/share")),
              QStringList{QStringLiteral("twsnip32.mdb")});
}

// The add-in's own connections (Db with the Insert Code list half read, the data control of the
// parameters dialog saving a row) never wait for each other: no statement keeps its lock while
// the user looks at a dialog.
TEST(Journal, TheAddinsOwnConnectionsDoNotBlockEachOther)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/lib/twsnip32.mdb");
    test::createLargeLibrary(path, 5000);
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto list = db->OpenRecordset(CodeBlockSources::insertCodeList());
    list->MoveFirst();
    list->Collect(CodeBlocksTable::description());

    dao::DataControlModel parameters;
    parameters.setDatabaseName(path);
    parameters.setRecordSource(CodeBlockSources::parameters(4000));
    parameters.refresh();
    const auto row = parameters.recordset();
    row->setCollect(CodeBlocksTable::moduleName(), Variant("Form1"));
    EXPECT_NO_THROW(row->Update());

    // The data control's open row does not stop Db's next write either.
    const auto other = db->OpenRecordset(CodeBlockSources::parameters(3));
    other->setCollect(CodeBlocksTable::moduleName(), Variant("Form2"));
    EXPECT_NO_THROW(other->Update());
    for (int i = 0; i < 4500; ++i)
        list->MoveNext();
    EXPECT_EQ(list->Collect(CodeBlocksTable::description()), Variant("Block 4501"));
}

TEST(Journal, NetworkFileSystemsAreToldFromLocalOnes)
{
    struct Case
    {
        unsigned long type;
        dao::FolderKind kind;
    };
    const Case cases[] = {
        {0x6969, dao::FolderKind::Network},     {0x517b, dao::FolderKind::Network},
        {0xff534d42, dao::FolderKind::Network}, {0xfe534d42, dao::FolderKind::Network},
        {0x65735546, dao::FolderKind::Network}, {0x01021997, dao::FolderKind::Network},
        {0xef53, dao::FolderKind::Local},       {0x01021994, dao::FolderKind::Local},
        {0x9123683e, dao::FolderKind::Local},   {0x58465342, dao::FolderKind::Local},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dao::folderKindOfType(c.type), c.kind) << std::hex << c.type;
    test::TestEnvironment env;
    EXPECT_EQ(dao::folderKindOf(env.root() + QStringLiteral("/no such folder")),
              dao::FolderKind::Local);
}

// A process killed in the middle of its transaction, or stopped by a full disk, leaves the
// library as it was, and the next reader finds it whole.
TEST(Transactions, AKilledWriterOrAFullDiskLeavesTheLibraryAsItWas)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/twsnip32.mdb");
    test::createLibraryFile(path);
    const int before = countOf(path, QStringLiteral("1"));

    Worker killed;
    killed.process.start(kWorker, {QStringLiteral("import"), path, QStringLiteral("500"),
                                   QStringLiteral("killed"), QStringLiteral("hold")});
    ASSERT_TRUE(killed.process.waitForReadyRead(120000));
    EXPECT_EQ(killed.process.readLine().trimmed(), QByteArray("written"));
    killed.process.kill();
    killed.process.waitForFinished(120000);
    EXPECT_EQ(countOf(path, QStringLiteral("1")), before);
    EXPECT_EQ(listed(*dao::DBEngine::Workspaces(0).OpenDatabase(path)), before);

    Worker full;
    full.process.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    full.process.start(
        kWorker, {QStringLiteral("import"), path, QStringLiteral("500"), QStringLiteral("full")});
    EXPECT_FALSE(full.finish());
    EXPECT_TRUE(full.output.startsWith(QStringLiteral("error 30"))) << full.output.toStdString();
    EXPECT_TRUE(full.output.contains(path)) << full.output.toStdString();
    EXPECT_EQ(countOf(path, QStringLiteral("1")), before);

    Worker whole;
    whole.process.start(
        kWorker, {QStringLiteral("import"), path, QStringLiteral("500"), QStringLiteral("whole")});
    EXPECT_TRUE(whole.finish()) << whole.output.toStdString();
    EXPECT_EQ(countOf(path, QStringLiteral("description LIKE 'whole %'")), 500);
}
