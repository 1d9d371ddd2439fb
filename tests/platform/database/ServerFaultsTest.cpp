#include "support/BackendLibrary.h"
#include "OwnCluster.h"
#include "data/LibraryChanges.h"
#include "data/TeamSchema.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/ErrorPrompt.h"
#include "support/ErrorMatchers.h"
#include "support/PrivatePostgres.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tw;

namespace {

const QString kSource = QStringLiteral("select * from [codeblocks] where [id code] = 1");

QString field(const test::OwnCluster &cluster, const QString &name, int key = 1)
{
    return cluster
        .scalar(
            QStringLiteral("library"),
            QStringLiteral("SELECT %1 FROM codeblocks WHERE \"id code\" = %2").arg(name).arg(key))
        .toString();
}

// A session of another user that holds block 1 (its row of the blocks' base table, SELECT ...
// FOR UPDATE) until released.
class RowHolder
{
public:
    RowHolder(const test::PostgresServer &server, const QString &database)
        : m_name(QStringLiteral("tw-holder-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(server.socketDir);
        db.setPort(server.port);
        db.setUserName(server.role);
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        for (const char *sql :
             {"BEGIN", "SELECT 1 FROM codeblocks_shared WHERE \"id code\" = 1 FOR UPDATE"}) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QString::fromUtf8(sql)))
                << query.lastError().text().toStdString();
        }
    }
    ~RowHolder()
    {
        release();
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    RowHolder(const RowHolder &) = delete;
    RowHolder &operator=(const RowHolder &) = delete;

    void release()
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }

private:
    QString m_name;
};

// A small tmpfs of the test's own, which the cluster's user may write; unmounted when it goes,
// also when the test fails. Mounting needs root, as CI runs.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size) : m_dir(QStringLiteral("/tmp/twdisk-XXXXXX"))
    {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::ExeOther);
        m_mounted = command({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                             QStringLiteral("-o"), QStringLiteral("size=%1,mode=0755").arg(size),
                             QStringLiteral("tmpfs"), m_dir.path()});
        if (m_mounted) {
            QDir(m_dir.path()).mkdir(QStringLiteral("space"));
            command({QStringLiteral("chown"), test::OwnCluster::serverUser(), folder()});
        }
    }
    ~SmallDisk()
    {
        if (m_mounted)
            command({QStringLiteral("umount"), QStringLiteral("-l"), m_dir.path()});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const noexcept { return m_mounted; }
    // An empty folder on it that the server's user owns (a tablespace's place).
    QString folder() const { return m_dir.filePath(QStringLiteral("space")); }

    // Takes every byte that is left; gives it back with free().
    void fill()
    {
        QFile filler(fillerPath());
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // The last partial block: a byte at a time, until none fits.
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
    }
    void free() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_dir.filePath(QStringLiteral("filler")); }
    static bool command(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(arguments.front(), arguments.mid(1));
        const bool done = process.waitForFinished(60000) && process.exitCode() == 0;
        EXPECT_TRUE(done) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                          << process.readAll().toStdString();
        return done;
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Text that does not compress: it must take its size on disk.
QString noise(int length)
{
    QString text(length, Qt::Uninitialized);
    for (QChar &c : text)
        c = QChar(u'a' + char16_t(QRandomGenerator::global()->bounded(26)));
    return text;
}

class ServerFaults : public testing::Test
{
protected:
    test::TestEnvironment env;
    test::OwnCluster cluster;
};

} // namespace

// The server is not running: the message names it and gives libpq's reason as sentences.
TEST_F(ServerFaults, AServerThatIsDownIsNamedWithItsReason)
{
    ASSERT_TRUE(cluster.isRunning());
    cluster.halt();
    const test::PostgresServer &server = cluster.server();
    const QString tcp =
        QStringLiteral("postgresql://postgres@127.0.0.1:%1/library").arg(server.port);
    const QString socket = cluster.uri(QStringLiteral("library"));
    const struct
    {
        QString uri;
        QString description;
    } cases[] = {
        {tcp, QStringLiteral("Cannot reach the PostgreSQL server at 127.0.0.1:%1 for '%2': "
                             "Connection refused. Is the server running on that host and "
                             "accepting TCP/IP connections?")
                  .arg(server.port)
                  .arg(tcp)},
        {socket, QStringLiteral("Cannot reach the PostgreSQL server at the socket folder %1 (port "
                                "%2) for '%3': No such file or directory. Is the server running "
                                "locally and accepting connections on that socket?")
                     .arg(server.socketDir)
                     .arg(server.port)
                     .arg(socket)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        const auto error = test::errorOf([&] { dao::DBEngine::Workspaces(0).OpenDatabase(c.uri); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), 3043);
        EXPECT_EQ(error->description(), c.description);
    }
}

// The database stays open across restarts of the server: a new recordset, a statement, and
// the recordset and the prepared insert of before each restart go on without a word.
TEST_F(ServerFaults, TheNextUseAfterARestartReconnectsWithoutAWord)
{
    ASSERT_TRUE(cluster.isRunning());
    const QString uri = cluster.createLibrary(QStringLiteral("library"), 3);
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
    const auto before = db->OpenRecordset(QStringLiteral("select * from [codeblocks]"));
    EXPECT_EQ(before->Collect(QStringLiteral("description")), Variant("Block 1"));
    before->AddNew();
    before->setCollect(QStringLiteral("description"), Variant("added before"));
    before->Update();

    cluster.restart();
    EXPECT_EQ(db->OpenRecordset(kSource)->Collect(QStringLiteral("description")),
              Variant("Block 1"));

    cluster.restart();
    db->Execute(QStringLiteral("UPDATE [codeblocks] SET [par2] = 'after' WHERE [id code] = 2"));
    EXPECT_EQ(field(cluster, QStringLiteral("par2"), 2), QStringLiteral("after"));

    cluster.restart();
    before->MoveLast();
    EXPECT_EQ(before->Collect(QStringLiteral("description")), Variant("added before"));
    before->AddNew();
    before->setCollect(QStringLiteral("description"), Variant("added after"));
    before->Update();
    EXPECT_EQ(cluster.scalar(QStringLiteral("library"),
                             QStringLiteral("SELECT count(*) FROM codeblocks WHERE description "
                                            "LIKE 'added %'")),
              QVariant(2));
}

// A listener's session replaced after a restart listens again, and its reader is told that
// changes may have gone unheard meanwhile.
TEST_F(ServerFaults, AListenerIsToldOfARestartAndListensAgain)
{
    ASSERT_TRUE(cluster.isRunning());
    const QString uri = cluster.createLibrary(QStringLiteral("library"), 3);
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
    LibraryChanges changes(*db);
    ASSERT_TRUE(changes.isTold());

    cluster.restart();
    EXPECT_EQ(db->OpenRecordset(kSource)->Collect(QStringLiteral("description")), Variant("Block 1"));
    EXPECT_TRUE(changes.changed());

    dao::DBEngine::Workspaces(0).OpenDatabase(uri)->Execute(
        QStringLiteral("UPDATE [codeblocks] SET description = 'Changed' WHERE [id code] = 1"));
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    while (!told && waited.elapsed() < 5000) {
        told = changes.changed();
        QThread::msleep(10);
    }
    EXPECT_TRUE(told);
}

// A transaction goes with the session: every use says so until it is rolled back, and nothing
// of it was saved; then the next use reconnects.
TEST_F(ServerFaults, ATransactionDoesNotOutliveARestart)
{
    ASSERT_TRUE(cluster.isRunning());
    const QString uri = cluster.createLibrary(QStringLiteral("library"), 1);
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
    db->BeginTrans();
    db->Execute(QStringLiteral("UPDATE [codeblocks] SET [par2] = 'pending' WHERE [id code] = 1"));
    cluster.restart();

    const QString server = QStringLiteral("the PostgreSQL server at the socket folder %1 (port %2)")
                               .arg(cluster.server().socketDir)
                               .arg(cluster.server().port);
    const auto cut = test::errorOf([&] {
        db->Execute(QStringLiteral("UPDATE [codeblocks] SET [par3] = 'x' WHERE [id code] = 1"));
    });
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->number(), 3043);
    EXPECT_TRUE(cut->description().startsWith(
        QStringLiteral("The connection to %1 for '%2' was lost: ").arg(server, uri)))
        << cut->description().toStdString();
    const auto gone = test::errorOf([&] { db->OpenRecordset(kSource); });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->number(), 3043);
    EXPECT_EQ(gone->description(),
              QStringLiteral("The connection to %1 for '%2' was lost during a transaction; none "
                             "of its changes were saved.")
                  .arg(server, uri));

    db->Rollback();
    EXPECT_EQ(db->OpenRecordset(kSource)->Collect(QStringLiteral("par2")), Variant::null());
}

// The session ends while a save waits (for another user's lock): the save fails saying so,
// nothing of the row is saved, and the same save goes through on a new session.
TEST_F(ServerFaults, ASaveCutShortIsReportedAndSavesWholeWhenRetried)
{
    ASSERT_TRUE(cluster.isRunning());
    cluster.createLibrary(QStringLiteral("library"), 1);
    // A long lock timeout (through the URI's options): the session is ended before it passes.
    const QString uri = cluster.uri(QStringLiteral("library"),
                                    QStringLiteral("&application_name=tw_saver&options=-c%20lock_"
                                                   "timeout%3D60s"));
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(uri)->OpenRecordset(kSource);
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 1")); // shown
    rs->setCollect(QStringLiteral("description"), Variant("mine"));
    rs->setCollect(QStringLiteral("par1"), Variant("mine too"));

    auto holder = std::make_unique<RowHolder>(cluster.server(), QStringLiteral("library"));
    std::atomic<bool> ended = false;
    std::thread administrator([&] {
        // Ends the saver's session once it waits for the lock (bounded: the save fails anyway
        // when it is not ended, with the lock timeout).
        for (int tries = 0; tries < 2500 && !ended; ++tries) {
            ended = cluster
                        .scalar(QStringLiteral("postgres"),
                                QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM "
                                               "pg_stat_activity WHERE application_name = "
                                               "'tw_saver' AND wait_event_type = 'Lock'"))
                        .toInt() > 0;
            if (!ended)
                QThread::msleep(20);
        }
    });
    const auto error = test::errorOf([&] { rs->Update(); });
    administrator.join();
    holder.reset();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3043);
    EXPECT_TRUE(error->description().startsWith(
        QStringLiteral("The connection to the PostgreSQL server at the socket folder %1 (port %2) "
                       "for '%3' was lost: terminating connection due to administrator command")
            .arg(cluster.server().socketDir)
            .arg(cluster.server().port)
            .arg(uri)))
        << error->description().toStdString();
    EXPECT_EQ(field(cluster, QStringLiteral("description")), QStringLiteral("Block 1"));
    EXPECT_EQ(field(cluster, QStringLiteral("par1")), QStringLiteral("p"));

    rs->Update();
    EXPECT_EQ(field(cluster, QStringLiteral("description")), QStringLiteral("mine"));
    EXPECT_EQ(field(cluster, QStringLiteral("par1")), QStringLiteral("mine too"));
}

// The server is down when the user saves: the common error prompt names the library and says
// that the connection was lost; Retry once the server is back saves the row.
TEST_F(ServerFaults, RetryOfASaveWorksOnceTheServerIsBack)
{
    ASSERT_TRUE(cluster.isRunning());
    const QString uri = cluster.createLibrary(QStringLiteral("library"), 1);
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(uri)->OpenRecordset(kSource);
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 1")); // shown
    cluster.halt();
    rs->setCollect(QStringLiteral("description"), Variant("mine"));

    ScriptedMessageBox box;
    box.answer(MsgAnswer::Retry);
    box.onShow = [&](const ScriptedMessageBox::Shown &) { cluster.resume(); };
    const ErrorPrompt prompt(box, QStringLiteral("Save"), QStringLiteral("Editor"));
    EXPECT_TRUE(prompt.attempt([&] { rs->Update(); }));

    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text,
              QStringLiteral("Error in 'Save' in module 'Editor'\r\nErr: 3043 - The connection to "
                             "the PostgreSQL server at the socket folder %1 (port %2) for '%3' was "
                             "lost and could not be made again: No such file or directory. Is the "
                             "server running locally and accepting connections on that socket?")
                  .arg(cluster.server().socketDir)
                  .arg(cluster.server().port)
                  .arg(uri));
    EXPECT_EQ(field(cluster, QStringLiteral("description")), QStringLiteral("mine"));
}

// A full disk on the server: the save fails with the disk-full error naming the server, nothing
// of it is stored, and once there is room again the same save goes through.
TEST(ServerFaultsOnAFullDisk, ASaveFailsWholeAndWorksOnceThereIsRoom)
{
    test::TestEnvironment env;
    SmallDisk disk(QStringLiteral("2m"));
    ASSERT_TRUE(disk.isMounted());
    test::OwnCluster server; // stops before the disk goes
    ASSERT_TRUE(server.isRunning());
    const QString uri = server.createLibrary(QStringLiteral("library"), 1);
    server.run(QStringLiteral("library"),
               {QStringLiteral("CREATE TABLESPACE small LOCATION '%1'").arg(disk.folder()),
                QStringLiteral("ALTER TABLE %1 SET TABLESPACE small").arg(TeamSchema::blocksTable()),
                QStringLiteral("ALTER TABLE %1 SET TABLESPACE small").arg(TeamSchema::rememberedTable())});
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(uri)->OpenRecordset(kSource);
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 1")); // shown
    disk.fill();

    const QString code = noise(1024 * 1024);
    rs->setCollect(QStringLiteral("code"), Variant(code));
    rs->setCollect(QStringLiteral("description"), Variant("big"));
    const auto error = test::errorOf([&] { rs->Update(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3026);
    EXPECT_TRUE(error->description().startsWith(
        QStringLiteral("Not enough space on the PostgreSQL server at the socket folder %1 (port "
                       "%2) to save the changes to '%3'; nothing was saved: ")
            .arg(server.server().socketDir)
            .arg(server.server().port)
            .arg(uri)))
        << error->description().toStdString();
    EXPECT_TRUE(error->description().contains(QLatin1String("No space left on device")));
    EXPECT_EQ(field(server, QStringLiteral("description")), QStringLiteral("Block 1"));
    EXPECT_EQ(field(server, QStringLiteral("code")), QStringLiteral("code <#1#> 1"));

    disk.free();
    rs->Update();
    EXPECT_EQ(field(server, QStringLiteral("description")), QStringLiteral("big"));
    const QString saved = field(server, QStringLiteral("code"));
    EXPECT_EQ(saved.size(), code.size());
    EXPECT_TRUE(saved == code);
}

namespace {

// On the run's cluster: what only needs another session, not a server that goes away.
class LockedRow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(1);
    }

    test::TestEnvironment env;
    test::BackendLibrary lib{test::Backend::Postgres, env};
};

} // namespace

// A save of a row that another user holds waits only for the lock timeout, then fails with the
// locked error naming the library; nothing is saved, and once the row is let go the save works.
TEST_F(LockedRow, ASaveWaitsForTheLockTimeoutThenSaysAnotherUserHoldsTheRow)
{
    const QString uri = lib.name() + QStringLiteral("&options=-c%20lock_timeout%3D100ms");
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(uri)->OpenRecordset(kSource);
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 1")); // shown
    rs->setCollect(QStringLiteral("description"), Variant("mine"));
    RowHolder holder(lib.postgres().server(), lib.postgres().name());
    const auto error = test::errorOf([&] { rs->Update(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3260);
    EXPECT_EQ(error->description(),
              QStringLiteral("Could not update '%1'; another user holds the row: canceling "
                             "statement due to lock timeout.")
                  .arg(uri));
    holder.release();
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT description FROM codeblocks")),
              QVariant(QStringLiteral("Block 1")));
    rs->Update();
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT description FROM codeblocks")),
              QVariant(QStringLiteral("mine")));
}

// The engine's lock timeout holds where nothing else sets one; the URI's options and the
// server's settings (here the database's) win.
TEST_F(LockedRow, TheLockTimeoutHasADefaultThatSettingsOverride)
{
    const QString setting = QStringLiteral("select current_setting('lock_timeout') as [t]");
    const auto timeoutOf = [&](const QString &uri) {
        const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
        return db->OpenRecordset(setting)->Collect(QStringLiteral("t"));
    };
    EXPECT_EQ(timeoutOf(lib.name()), Variant("5s"));
    EXPECT_EQ(timeoutOf(lib.name() + QStringLiteral("&options=-c%20lock_timeout%3D250ms")),
              Variant("250ms"));
    lib.run(
        {QStringLiteral("ALTER DATABASE %1 SET lock_timeout = '2s'").arg(lib.postgres().name())});
    EXPECT_EQ(timeoutOf(lib.name()), Variant("2s"));
}
