#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/LibraryChanges.h"
#include "platform/database/BoundField.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "support/BlockLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/PrivatePostgres.h"
#include "support/QStringPrinter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tw;

namespace {

// A team library on the private cluster with the roles of scripts/team-roles.sql and three
// login roles of the test's own: two readers and an editor.
class TeamLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isValid());
        {
            const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(server.socketUri());
            CodeBlocksTable::create(*db);
            CodeBlockRows::appendBlocks(*db, test::numberedBlocks(1, 3));
            db->Close();
        }
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"),
                    QStringLiteral(TW_SOURCE_DIR "/scripts/team-roles.sql"), QStringLiteral("-d"),
                    server.socketUri()});
        ASSERT_TRUE(psql.waitForFinished(60000));
        ASSERT_EQ(psql.exitCode(), 0) << psql.readAll().toStdString();
        // Roles belong to the whole cluster: each test names its own.
        const QString suffix = server.name().right(12);
        alice = QStringLiteral("alice_") + suffix;
        bob = QStringLiteral("bob_") + suffix;
        editor = QStringLiteral("editor_") + suffix;
        server.run({QStringLiteral("CREATE ROLE %1 LOGIN").arg(alice),
                    QStringLiteral("CREATE ROLE %1 LOGIN").arg(bob),
                    QStringLiteral("CREATE ROLE %1 LOGIN").arg(editor),
                    QStringLiteral("GRANT snipvault_readers TO %1, %2").arg(alice, bob),
                    QStringLiteral("GRANT snipvault_editors TO %1").arg(editor)});
    }

    std::shared_ptr<dao::Database> openAs(const QString &role) const
    {
        return dao::DBEngine::Workspaces(0).OpenDatabase(server.socketUri(role));
    }

    static void fill(dao::Database &db, std::int32_t id, const QString &value)
    {
        CodeBlockRows::RememberedValues values;
        values[0] = CodeBlock::Text(value);
        values[CodeBlock::ParameterCount] = CodeBlock::Text(value + QStringLiteral(".bas"));
        CodeBlockRows::rememberValues(db, id, values);
    }

    static CodeBlock::Text firstValue(dao::Database &db, std::int32_t id)
    {
        return CodeBlockRows::readBlock(db, id).value().lastValues[0];
    }

    // The first column of every row of `sql`, run as `role` on a connection of its own.
    // `bound`: the values of its `?` placeholders. `error`, when given, receives the SQLSTATE of a
    // failure (empty on success) instead of failing the test.
    QVariantList columnAs(const QString &role, const QString &sql, const QVariantList &bound = {},
                          QString *error = nullptr) const
    {
        QVariantList values;
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(server.server().socketDir);
            db.setPort(server.server().port);
            db.setUserName(role);
            db.setDatabaseName(server.name());
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant &value : bound)
                query.addBindValue(value);
            if (query.exec()) {
                while (query.next())
                    values << query.value(0);
                if (error)
                    error->clear();
            } else if (error) {
                *error = query.lastError().nativeErrorCode();
            } else {
                ADD_FAILURE() << sql.toStdString() << ": "
                              << query.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return values;
    }

    // The version of the block's row in the base table: it changes with every write of the row.
    QVariant blockVersion(int id) const
    {
        return server
            .column(
                QStringLiteral("SELECT xmin::text FROM codeblocks_shared WHERE \"id code\" = %1")
                    .arg(id))
            .value(0);
    }

    // The rows of `table`, every user's, counted by the superuser.
    qint64 count(const QString &table) const
    {
        return server.column(QStringLiteral("SELECT count(*) FROM %1").arg(table))
            .value(0)
            .toLongLong();
    }

    QVariant sharedValue(const QString &field, int id) const
    {
        const QVariantList values = server.column(
            QStringLiteral("SELECT \"%1\" FROM codeblocks_shared WHERE \"id code\" = %2")
                .arg(field)
                .arg(id));
        return values.isEmpty() ? QVariant() : values.front();
    }

    test::PostgresTestDatabase server;
    QString alice;
    QString bob;
    QString editor;
};

} // namespace

// Each user who fills a block finds the values they typed last; one who never filled it finds the
// block's own. Filling writes nothing of the block itself.
TEST_F(TeamLibrary, EachUserFindsTheValuesTheyTypedLast)
{
    const auto mine = openAs(alice);
    const auto theirs = openAs(bob);
    fill(*mine, 1, QStringLiteral("alice's"));
    EXPECT_EQ(firstValue(*mine, 1), QStringLiteral("alice's"));
    EXPECT_EQ(firstValue(*theirs, 1), QStringLiteral("v1"));
    const QVariant version = blockVersion(1);

    fill(*theirs, 1, QStringLiteral("bob's"));
    fill(*mine, 1, QStringLiteral("alice's again"));
    EXPECT_EQ(firstValue(*mine, 1), QStringLiteral("alice's again"));
    EXPECT_EQ(CodeBlockRows::readBlock(*mine, 1)->moduleName, QStringLiteral("alice's again.bas"));
    EXPECT_EQ(firstValue(*theirs, 1), QStringLiteral("bob's"));
    EXPECT_EQ(firstValue(*theirs, 2), QStringLiteral("v2"));

    EXPECT_EQ(sharedValue(CodeBlocksTable::lastParVal(1), 1), QVariant(QStringLiteral("v1")));
    EXPECT_TRUE(sharedValue(CodeBlocksTable::moduleName(), 1).isNull());
    EXPECT_EQ(blockVersion(1), version);
}

// The parameters dialog's boxes, bound to the row's fields through its data control, save a
// reader's values as their own.
TEST_F(TeamLibrary, TheParametersDialogsBoxesSaveAReadersOwnValues)
{
    dao::DataControlModel model;
    dao::BoundField value(CodeBlocksTable::lastParVal(1));
    dao::BoundField module(CodeBlocksTable::moduleName());
    model.bind(value);
    model.bind(module);
    model.setDatabaseName(server.socketUri(alice));
    model.setRecordSource(CodeBlockSources::parameters(2));
    model.refresh();
    EXPECT_EQ(value.text(), QStringLiteral("v2"));
    value.setText(QStringLiteral("typed"));
    module.setText(QStringLiteral("modTyped"));
    model.updateRecord();
    model.release();
    model.unbind(value);
    model.unbind(module);

    const std::optional<CodeBlock> mine = CodeBlockRows::readBlock(*openAs(alice), 2);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->lastValues[0], QStringLiteral("typed"));
    EXPECT_EQ(mine->moduleName, QStringLiteral("modTyped"));
    EXPECT_EQ(firstValue(*openAs(bob), 2), QStringLiteral("v2"));
}

// A reader may fill but not change a block: the save is refused with the engine's permission
// error naming the library, and nothing of the row changes, for them or anybody.
TEST_F(TeamLibrary, AReadersChangeOfABlockIsRefusedAndChangesNothing)
{
    const auto db = openAs(alice);
    const auto rows = db->OpenRecordset(CodeBlockSources::parameters(1));
    rows->setCollect(CodeBlocksTable::description(), Variant("mine"));
    rows->setCollect(CodeBlocksTable::lastParVal(1), Variant("typed"));
    const auto error = test::errorOf([&] { rows->Update(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3027);
    EXPECT_EQ(error->description(),
              QStringLiteral("Cannot update '%1'. The database is read-only for you: permission "
                             "denied for table codeblocks_shared.")
                  .arg(server.socketUri(alice)));
    rows->CancelUpdate();
    EXPECT_EQ(sharedValue(CodeBlocksTable::description(), 1), QVariant(QStringLiteral("Block 1")));
    EXPECT_EQ(firstValue(*db, 1), QStringLiteral("v1"));

    const auto editorRows = db->OpenRecordset(CodeBlockSources::editor());
    EXPECT_EQ(test::raisedErrorNumber([&] {
                  editorRows->AddNew();
                  editorRows->setCollect(CodeBlocksTable::description(), Variant("new"));
                  editorRows->Update();
              }),
              3027);
    editorRows->CancelUpdate();
    EXPECT_EQ(count(QStringLiteral("codeblocks_shared")), 3);
}

// An editor changes, adds and deletes blocks, and every user sees the change; a block added with
// its own key (a copied library) keeps it, and the next added block gets a larger one.
TEST_F(TeamLibrary, AnEditorsChangesReachEveryUser)
{
    const auto db = openAs(editor);
    const auto rows = db->OpenRecordset(CodeBlockSources::parameters(2));
    rows->setCollect(CodeBlocksTable::description(), Variant("Changed"));
    rows->Update();
    EXPECT_EQ(CodeBlockRows::readBlock(*openAs(bob), 2)->description, QStringLiteral("Changed"));

    db->Execute(QStringLiteral("INSERT INTO CodeBlocks ([id code], description, env) VALUES "
                               "(40, 'Copied', 1)"));
    CodeBlock added;
    added.description = QStringLiteral("Added");
    const auto editorRows = db->OpenRecordset(CodeBlockSources::editor());
    EXPECT_EQ(CodeBlockRows::appendBlock(*editorRows, added), 41);

    fill(*openAs(alice), 3, QStringLiteral("alice's"));
    db->Execute(QStringLiteral("DELETE FROM CodeBlocks WHERE [id code] = 3"));
    std::vector<std::int32_t> keys;
    for (const CodeBlockEntry &entry : CodeBlockRows::listEntries(*openAs(alice)))
        keys.push_back(entry.id);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 2, 40, 41}));
    EXPECT_EQ(count(QStringLiteral("codeblocks_remembered")), 0);
}

// Whether `changes` is told of a change within `ms` milliseconds (the server tells listeners a
// moment after the commit).
bool toldWithin(LibraryChanges &changes, int ms)
{
    QElapsedTimer waited;
    waited.start();
    do {
        if (changes.changed())
            return true;
        QThread::msleep(10);
    } while (waited.elapsed() < ms);
    return false;
}

// A user's connection is told of blocks that anybody changes and of the user's own remembered
// values, written on another connection; not of another user's values.
TEST_F(TeamLibrary, AUserIsToldOfTheChangesTheyWouldSee)
{
    const auto mine = openAs(alice);
    LibraryChanges changes(*mine);
    ASSERT_TRUE(changes.isTold());
    EXPECT_FALSE(changes.changed());

    fill(*openAs(bob), 1, QStringLiteral("bob's"));
    EXPECT_FALSE(toldWithin(changes, 300));
    fill(*openAs(alice), 1, QStringLiteral("alice's"));
    EXPECT_TRUE(toldWithin(changes, 5000));
    EXPECT_FALSE(changes.changed()); // told once

    openAs(editor)->Execute(QStringLiteral("UPDATE CodeBlocks SET description = 'Changed' WHERE [id code] = 2"));
    EXPECT_TRUE(toldWithin(changes, 5000));
    mine->Close();
}

// Row-level security keeps each user to their own remembered values, also in SQL written by hand
// on the table itself.
TEST_F(TeamLibrary, NoUserReadsOrChangesAnothersRememberedValues)
{
    fill(*openAs(alice), 1, QStringLiteral("alice's"));
    fill(*openAs(bob), 1, QStringLiteral("bob's"));
    const QString table = QStringLiteral("codeblocks_remembered");
    EXPECT_EQ(columnAs(bob, QStringLiteral("SELECT \"last par1 val\" FROM %1").arg(table)),
              QVariantList{QStringLiteral("bob's")});
    EXPECT_EQ(columnAs(bob,
                       QStringLiteral("UPDATE %1 SET \"last par1 val\" = 'x' WHERE user_name = ? "
                                      "RETURNING 1")
                           .arg(table),
                       {alice}),
              QVariantList());
    EXPECT_EQ(columnAs(bob,
                       QStringLiteral("DELETE FROM %1 WHERE user_name = ? RETURNING 1").arg(table),
                       {alice}),
              QVariantList());
    QString error;
    columnAs(bob, QStringLiteral("UPDATE %1 SET user_name = ? RETURNING 1").arg(table), {alice},
             &error);
    EXPECT_EQ(error, QStringLiteral("42501"));
    columnAs(bob,
             QStringLiteral("INSERT INTO %1 (\"id code\", user_name) VALUES (2, ?)").arg(table),
             {alice}, &error);
    EXPECT_EQ(error, QStringLiteral("42501"));
    EXPECT_EQ(firstValue(*openAs(alice), 1), QStringLiteral("alice's"));
    EXPECT_EQ(firstValue(*openAs(alice), 2), QStringLiteral("v2"));
}

// Two users fill the same block at once, over and over, in two processes: no fill fails, and each
// ends with the values they typed last.
TEST_F(TeamLibrary, TwoUsersFillingOneBlockAtOnceNeverFail)
{
    constexpr int fills = 100;
    QProcess first;
    QProcess second;
    const QString worker = QStringLiteral(TW_LIBRARY_WORKER);
    const auto start = [&](QProcess &process, const QString &role, const char *tag) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(worker, {QStringLiteral("fill"), server.socketUri(role), QStringLiteral("1"),
                               QString::number(fills), QLatin1String(tag)});
    };
    start(first, alice, "A");
    start(second, bob, "B");
    for (QProcess *process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(process->readAll());
        EXPECT_EQ(process->exitCode(), 0) << output.toStdString();
        EXPECT_EQ(output, QStringLiteral("filled %1\n").arg(fills));
    }
    EXPECT_EQ(firstValue(*openAs(alice), 1), QStringLiteral("A %1").arg(fills));
    EXPECT_EQ(firstValue(*openAs(bob), 1), QStringLiteral("B %1").arg(fills));
    EXPECT_EQ(sharedValue(CodeBlocksTable::lastParVal(1), 1), QVariant(QStringLiteral("v1")));
}
