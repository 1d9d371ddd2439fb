#include "platform/database/DBEngine.h"
#include "platform/database/Recordset.h"
#include "support/BackendLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/PrivatePostgres.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tw;
using tw::test::Backend;

namespace {

const QString kSource = QStringLiteral("select * from [codeblocks] where [id code] = 1");

// A library on the private cluster, for what only a server does: roles, connections, databases.
class PostgresOnly : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(3);
    }

    test::TestEnvironment env;
    test::BackendLibrary lib{Backend::Postgres, env};
};

} // namespace

// The server cannot be reached: the message names it and gives libpq's reason.
TEST_F(PostgresOnly, AServerThatCannotBeReachedIsNamedWithItsReason)
{
    const QString uri = QStringLiteral("postgresql://postgres@127.0.0.1:1/library");
    const auto error = test::errorOf([&] { dao::DBEngine::Workspaces(0).OpenDatabase(uri); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3043);
    EXPECT_EQ(error->description(),
              QStringLiteral("Cannot reach the PostgreSQL server at 127.0.0.1:1 for "
                             "'postgresql://postgres@127.0.0.1:1/library': Connection refused. Is "
                             "the server running on that host and accepting TCP/IP connections?"));
}

TEST_F(PostgresOnly, AMissingDatabaseOrRoleIsToldWithTheServersReason)
{
    const test::PostgresServer &server = lib.postgres().server();
    struct Case
    {
        QString uri;
        int number;
        QString description;
    };
    const QString tcp = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3");
    const QString port = QString::number(server.port);
    const Case cases[] = {
        {tcp.arg(server.role, port, QStringLiteral("nosuch")), 3024,
         QStringLiteral("Could not find the database '%1' on the PostgreSQL server at "
                        "127.0.0.1:%2: database \"nosuch\" does not exist.")
             .arg(tcp.arg(server.role, port, QStringLiteral("nosuch")), port)},
        {tcp.arg(QStringLiteral("nobody_here"), port, QStringLiteral("postgres")), 3051,
         QStringLiteral("The PostgreSQL server at 127.0.0.1:%2 refused to open '%1': role "
                        "\"nobody_here\" does not exist.")
             .arg(tcp.arg(QStringLiteral("nobody_here"), port, QStringLiteral("postgres")), port)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        const auto error = test::errorOf([&] { dao::DBEngine::Workspaces(0).OpenDatabase(c.uri); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), c.number);
        EXPECT_EQ(error->description(), c.description);
    }
}

// The database over TCP, and a TLS setting of the URI reaching the driver: this server has no
// TLS, so a URI that requires it is refused for that reason.
TEST_F(PostgresOnly, TcpAndTheUrisTlsSettingsReachTheDriver)
{
    const auto rs =
        dao::DBEngine::Workspaces(0).OpenDatabase(lib.postgres().tcpUri())->OpenRecordset(kSource);
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 1"));

    const QString required = lib.postgres().tcpUri() + QStringLiteral("?sslmode=require");
    const auto error = test::errorOf([&] { dao::DBEngine::Workspaces(0).OpenDatabase(required); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3043);
    EXPECT_EQ(error->description(),
              QStringLiteral("Cannot reach the PostgreSQL server at 127.0.0.1:%1 for '%2': server "
                             "does not support SSL, but SSL was required.")
                  .arg(lib.postgres().server().port)
                  .arg(required));
}

TEST_F(PostgresOnly, APasswordInTheUriIsRefusedBeforeAnyConnection)
{
    const auto error = test::errorOf([&] {
        dao::DBEngine::Workspaces(0).OpenDatabase(
            QStringLiteral("postgresql://postgres:hunter2@127.0.0.1/library"));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3044);
    EXPECT_FALSE(error->description().contains(QLatin1String("hunter2")));
    EXPECT_TRUE(error->description().startsWith(
        QLatin1String("The PostgreSQL connection URI 'postgresql://postgres:***@127.0.0.1/library' "
                      "carries a password;")));
}

// The server ends the session between the read and the save (an administrator) while no
// transaction is open: the save goes through on a new session, without a word.
TEST_F(PostgresOnly, ASessionEndedBeforeASaveIsReplacedWithoutAWord)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    const auto rs = db->OpenRecordset(kSource);
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 1")); // shown
    lib.run({QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                            "datname = current_database() AND pid <> pg_backend_pid()")});
    rs->setCollect(QStringLiteral("description"), Variant("saved"));
    rs->Update();
    EXPECT_EQ(
        lib.scalar(QStringLiteral("SELECT description FROM codeblocks WHERE \"id code\" = 1")),
        QVariant(QStringLiteral("saved")));
}

// A role that may only read: rows read, a save is refused as read-only and changes nothing.
TEST_F(PostgresOnly, ARoleThatMayOnlyReadGetsReadOnly)
{
    lib.run({QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                            "'tw_reader') THEN CREATE ROLE tw_reader LOGIN; END IF; END $$"),
             // The library's table is a view over the blocks and the remembered values.
             QStringLiteral("GRANT SELECT ON codeblocks, codeblocks_shared, codeblocks_remembered "
                            "TO tw_reader")});
    const QString reader = lib.postgres().socketUri(QStringLiteral("tw_reader"));
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(reader)->OpenRecordset(kSource);
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 1"));
    rs->setCollect(QStringLiteral("description"), Variant("mine"));
    const auto error = test::errorOf([&] { rs->Update(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3027);
    EXPECT_EQ(error->description(),
              QStringLiteral("Cannot update '%1'. The database is read-only for you: permission "
                             "denied for view codeblocks.")
                  .arg(reader))
        << error->description().toStdString();
    EXPECT_EQ(
        lib.scalar(QStringLiteral("SELECT description FROM codeblocks WHERE \"id code\" = 1")),
        QVariant(QStringLiteral("Block 1")));
}

TEST_F(PostgresOnly, AUniqueRuleOfTheTableRefusesADuplicate)
{
    // On the blocks' own table: the library's table is a view over it.
    lib.run(
        {QStringLiteral("CREATE UNIQUE INDEX one_description ON codeblocks_shared (description)")});
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name())->OpenRecordset(kSource);
    rs->setCollect(QStringLiteral("description"), Variant("Block 2"));
    const auto error = test::errorOf([&] { rs->Update(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3022);
    EXPECT_EQ(error->description(),
              QStringLiteral("The changes were refused by a rule of the table: duplicate key value "
                             "violates unique constraint \"one_description\" DETAIL: Key "
                             "(description)=(Block 2) already exists."))
        << error->description().toStdString();
}

// CreateDatabase with a URI makes the database on its server; an existing one is left alone.
TEST_F(PostgresOnly, CreatingADatabaseThatExistsLeavesItAsItWas)
{
    const test::PostgresServer &server = lib.postgres().server();
    const QString name = lib.postgres().name() + QStringLiteral("_new");
    const QString uri = QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
                            .arg(name, server.socketDir)
                            .arg(server.port)
                            .arg(server.role);
    {
        const auto db = dao::DBEngine::Workspaces(0).CreateDatabase(uri);
        db->Execute(QStringLiteral("CREATE TABLE [Made] ([id code] INTEGER PRIMARY KEY, a TEXT)"));
        db->Close();
    }
    const auto error = test::errorOf([&] { dao::DBEngine::Workspaces(0).CreateDatabase(uri); });
    lib.postgres().dropOther(name);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3204);
    EXPECT_EQ(error->description(),
              QStringLiteral("The database '%1' already exists; it was left as it was.").arg(uri));
}
