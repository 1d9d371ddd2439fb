#include "AddinFixture.h"

#include "platform/database/Database.h"
#include "platform/runtime/PlatformError.h"
#include "support/BackendLibrary.h"
#include "support/QStringPrinter.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>

using namespace tw;
using namespace tw::test;

namespace {

using Shown = ScriptedMessageBox::Shown;
const Shown kAsk{kAskNewPath, 36, kTitle};
const Shown kNotValid{kSettingsNotValid, 48, kTitle};

} // namespace

class LocationCheck : public AddinFixture
{
protected:
    // What the Options dialog does on Ok: store the folder and reload the settings.
    FakeDialogs::Action okWith(const QString &folder)
    {
        return [this, folder](const std::shared_ptr<twSnip> &snip) {
            storeFolder(folder);
            snip->LoadSettings();
        };
    }
    static void cancel(const std::shared_ptr<twSnip> &) {}
};

TEST_F(LocationCheck, YesThenCancelAsksAgainUntilNo)
{
    box.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes).answer(MsgAnswer::No);
    dialogs.then(cancel).then(cancel);
    auto snip = connect();
    EXPECT_EQ(box.shown(), (std::vector<Shown>{kAsk, kAsk, kAsk, kNotValid}));
    EXPECT_EQ(dialogs.calls,
              (QStringList{QStringLiteral("display 3"), QStringLiteral("display 3")}));
    EXPECT_FALSE(snip->InitOk());
}

TEST_F(LocationCheck, YesThenOkWithAWrongFolderNestsTheCheck)
{
    box.answer(MsgAnswer::Yes).answer(MsgAnswer::No).answer(MsgAnswer::No);
    dialogs.then(okWith(env.root() + QStringLiteral("/empty/")));
    auto snip = connect();
    EXPECT_EQ(box.shown(), (std::vector<Shown>{kAsk, kAsk, kNotValid, kAsk, kNotValid}));
    EXPECT_FALSE(snip->InitOk());
    EXPECT_EQ(snip->GetSetting(QStringLiteral("db path")),
              Variant(env.root() + QStringLiteral("/empty/")));
}

TEST_F(LocationCheck, YesThenOkWithTheRightFolderConnects)
{
    const QString folder = libraryFolder();
    box.answer(MsgAnswer::Yes);
    dialogs.then(okWith(folder));
    auto snip = connect();
    EXPECT_EQ(box.shown(), (std::vector<Shown>{kAsk}));
    EXPECT_TRUE(snip->InitOk());
    EXPECT_NE(snip->Db(), nullptr);
    snip->DisconnectAddIn(0);
    gVBInst.reset();
}

TEST_F(LocationCheck, AFolderWithoutItsTrailingSeparatorFails)
{
    QString folder = libraryFolder();
    folder.chop(1);
    storeFolder(folder);
    auto snip = std::make_shared<twSnip>(services);
    snip->LoadSettings();
    EXPECT_FALSE(snip->InitOk());
    EXPECT_EQ(box.shown(), (std::vector<Shown>{kAsk, kNotValid}));
}

TEST_F(LocationCheck, SettingsAreFoundWithoutRegardToCaseAndReturnedAsStored)
{
    SettingsStore::write(QStringLiteral("Tarrowind Snipvault"), u"Settings", u"dbpath",
                         u"/some where/odd [chars] 'quoted'/");
    auto snip = std::make_shared<twSnip>(services);
    snip->LoadSettings();
    EXPECT_EQ(snip->GetSetting(QStringLiteral("db path")),
              Variant(QStringLiteral("/some where/odd [chars] 'quoted'/")));
    EXPECT_EQ(snip->GetSetting(QStringLiteral("DB PATH")),
              Variant(QStringLiteral("/some where/odd [chars] 'quoted'/")));
    try {
        snip->GetSetting(QStringLiteral("dbPath"));
        ADD_FAILURE() << "no error for an unknown key";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.description(),
                  QStringLiteral("Invalid procedure call or argument: there is no setting "
                                 "'dbPath'"));
    }
}

TEST_F(LocationCheck, ADamagedSettingsFileCountsAsNoSetting)
{
    writeFile(SettingsStore::filePath(QStringLiteral("Tarrowind Snipvault")),
              QByteArray("\x00\xff garbage\n[Settings\ndbPath\n", 28));
    auto snip = std::make_shared<twSnip>(services);
    snip->LoadSettings();
    EXPECT_EQ(snip->GetSetting(QStringLiteral("db path")), Variant(QStringLiteral("N/A")));
    EXPECT_EQ(box.shown(), (std::vector<Shown>{kAsk, kNotValid}));
}

// A settings file that is there but cannot be read is named with the reason, once; the user is
// not asked for a new folder, which would replace the file.
class UnreadableSettingsFile : public LocationCheck
{
protected:
    void expectNamedAtConnection(const QString &reason)
    {
        auto snip = connect();
        const QString file = SettingsStore::filePath(QStringLiteral("Tarrowind Snipvault"));
        EXPECT_EQ(box.shown(),
                  (std::vector<Shown>{{QStringLiteral("Cannot read the settings file '") + file +
                                           QStringLiteral("': ") + reason,
                                       0, kAppTitle}}));
        EXPECT_FALSE(snip->InitOk());
        EXPECT_TRUE(dialogs.calls.isEmpty());
        EXPECT_TRUE(host.addInMenu().isEmpty());
        snip->DisconnectAddIn(0);
    }
};

TEST_F(UnreadableSettingsFile, AFolderInPlaceOfTheFile)
{
    QDir().mkpath(SettingsStore::filePath(QStringLiteral("Tarrowind Snipvault")));
    expectNamedAtConnection(QStringLiteral("it is a folder"));
}

TEST_F(UnreadableSettingsFile, AFileWithoutReadPermission)
{
    TW_RUN_UNPRIVILEGED();
    const QString file = SettingsStore::filePath(QStringLiteral("Tarrowind Snipvault"));
    storeFolder(libraryFolder());
    QFile::setPermissions(file, QFile::WriteOwner | QFile::WriteUser);
    expectNamedAtConnection(QStringLiteral("Permission denied"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// A library on a PostgreSQL server is checked by connecting to it. A server that cannot be
// reached, or that refuses, is named with its own reason in place of the folder's sentence.
class ServerLocationCheck : public LocationCheck
{
protected:
    ServerLocationCheck() { library.createBlocks(); }

    // The prompt for a setting that fails the check, answered with No.
    void expectRefusedAtConnection(const QString &setting, const QString &reason)
    {
        storeFolder(setting);
        box.answer(MsgAnswer::No);
        auto snip = connect();
        ASSERT_EQ(box.shown().size(), 2u);
        EXPECT_EQ(box.shown()[0].text,
                  reason + QStringLiteral(" Do you want to select a new path?"));
        EXPECT_EQ(box.shown()[0].style, 36);
        EXPECT_EQ(box.shown()[0].title, kTitle);
        EXPECT_EQ(box.shown()[1], kNotValid);
        EXPECT_FALSE(snip->InitOk());
        EXPECT_EQ(snip->Db(), nullptr);
        EXPECT_TRUE(host.addInMenu().isEmpty());
        snip->DisconnectAddIn(0);
    }
    QString socketUri(const QString &database, const QString &socketDir) const
    {
        return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
            .arg(database, socketDir)
            .arg(server().port)
            .arg(server().role);
    }
    const PostgresServer &server() const { return library.postgres().server(); }

    BackendLibrary library{Backend::Postgres, env};
};

TEST_F(ServerLocationCheck, AServerThatTakesTheConnectionPasses)
{
    storeFolder(library.setting());
    auto snip = connect();
    EXPECT_TRUE(box.shown().empty());
    EXPECT_TRUE(snip->InitOk());
    ASSERT_NE(snip->Db(), nullptr);
    EXPECT_EQ(snip->Db()->Name(), library.name());
    snip->DisconnectAddIn(0);
    gVBInst.reset();
}

TEST_F(ServerLocationCheck, ADatabaseTheServerDoesNotHave)
{
    const QString uri = socketUri(QStringLiteral("no_such_library"), server().socketDir);
    expectRefusedAtConnection(
        uri, QStringLiteral("Could not find the database '%1' on the PostgreSQL server at the "
                            "socket folder %2 (port %3): database \"no_such_library\" does not "
                            "exist.")
                 .arg(uri, server().socketDir)
                 .arg(server().port));
}

TEST_F(ServerLocationCheck, AServerThatCannotBeReached)
{
    const QString nowhere = env.root() + QStringLiteral("/no-server");
    QDir().mkpath(nowhere);
    const QString uri = socketUri(library.postgres().name(), nowhere);
    storeFolder(uri);
    box.answer(MsgAnswer::No);
    auto snip = connect();
    // The reason between is libpq's own words.
    ASSERT_EQ(box.shown().size(), 2u);
    const QString text = box.shown()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot reach the PostgreSQL server at the socket "
                                               "folder %1 (port %2) for '%3': ")
                                    .arg(nowhere)
                                    .arg(server().port)
                                    .arg(uri)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("No such file or directory"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("? Do you want to select a new path?")))
        << text.toStdString();
    EXPECT_EQ(box.shown()[0].style, 36);
    EXPECT_EQ(box.shown()[1], kNotValid);
    EXPECT_FALSE(snip->InitOk());
    snip->DisconnectAddIn(0);
}

// A URI that carries a password (written into the settings file by hand) is refused before any
// connection, and the prompt does not repeat the password.
TEST_F(ServerLocationCheck, AUriWithAPassword)
{
    expectRefusedAtConnection(
        QStringLiteral("postgresql://someone:s3cret@127.0.0.1:1/library"),
        QStringLiteral("The PostgreSQL connection URI 'postgresql://someone:***@127.0.0.1:1/"
                       "library' carries a password; a password does not belong in a database "
                       "name, where it would be stored and shown. Put it in ~/.pgpass (or the "
                       "file that PGPASSFILE names) or in a service file (pg_service.conf, used "
                       "with ?service=NAME), or use peer, certificate or GSSAPI authentication."));
}

// Yes opens the Options dialog; a server that takes the connection there ends the loop.
TEST_F(ServerLocationCheck, YesThenOkWithAReachableServerConnects)
{
    storeFolder(socketUri(QStringLiteral("no_such_library"), server().socketDir));
    box.answer(MsgAnswer::Yes);
    dialogs.then(okWith(library.setting()));
    auto snip = connect();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown().front().style, 36);
    EXPECT_TRUE(snip->InitOk());
    EXPECT_NE(snip->Db(), nullptr);
    EXPECT_EQ(snip->GetSetting(QStringLiteral("db path")), Variant(library.setting()));
    snip->DisconnectAddIn(0);
    gVBInst.reset();
}
