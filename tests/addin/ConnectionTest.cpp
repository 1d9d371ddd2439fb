#include "AddinFixture.h"

#include "support/DatabaseFixtures.h"

#include <QDir>

using namespace tw;
using namespace tw::test;

QString AddinFixture::libraryFolder(const QString &name)
{
    const QString folder = env.root() + QLatin1Char('/') + name + QLatin1Char('/');
    createLibraryFile(DatabaseLocation::databasePath(folder));
    return folder;
}

namespace {

const QStringList kSubMenu = {QStringLiteral("Tarrowind Snipvault>"),
                              QStringLiteral("Insert Code..."), QStringLiteral("CodeBlocks..."),
                              QStringLiteral("Options..."), QStringLiteral("About...")};

} // namespace

TEST_F(AddinFixture, ConnectInstallsTheSubmenuAndDisconnectTakesEverythingDown)
{
    storeFolder(libraryFolder());
    std::weak_ptr<twSnip> alive;
    {
        auto snip = connect();
        alive = snip;
        EXPECT_TRUE(box.shown().empty());
        EXPECT_TRUE(snip->InitOk());
        EXPECT_NE(snip->Db(), nullptr);
        EXPECT_EQ(gVBInst, host.application());
        EXPECT_EQ(host.addInMenu(), kSubMenu);
        EXPECT_EQ(host.connectedHandlers(), 4);
        // No help file beside the program: the installed data folder's.
        EXPECT_EQ(helpFile.path(), QStringLiteral("/opt/share/tarrowind-snipvault/twsnip.hlp"));
        // Each line is complete before the next is added.
        EXPECT_EQ(host.log, (QStringList{
                                QStringLiteral("AddMenu Tarrowind Snipvault"),
                                QStringLiteral("Add Insert Code..."),
                                QStringLiteral("ConnectEvents Insert Code... -> 101"),
                                QStringLiteral("Add CodeBlocks..."),
                                QStringLiteral("ConnectEvents CodeBlocks... -> 102"),
                                QStringLiteral("Add Options..."),
                                QStringLiteral("ConnectEvents Options... -> 103"),
                                QStringLiteral("Add About..."),
                                QStringLiteral("ConnectEvents About... -> 104"),
                            }));
        host.log.clear();
        snip->DisconnectAddIn(0);
        EXPECT_EQ(host.log, (QStringList{
                                QStringLiteral("DisconnectEvents Insert Code... 101"),
                                QStringLiteral("DisconnectEvents CodeBlocks... 102"),
                                QStringLiteral("DisconnectEvents Options... 103"),
                                QStringLiteral("DisconnectEvents About... 104"),
                                QStringLiteral("Remove Tarrowind Snipvault"),
                            }));
        EXPECT_TRUE(host.addInMenu().isEmpty());
        EXPECT_EQ(host.connectedHandlers(), 0);
    }
    EXPECT_TRUE(alive.expired()) << "a handler still holds the connect object";
    gVBInst.reset();
}

TEST_F(AddinFixture, InvalidSettingsLeaveNoMenuAndNoDatabase)
{
    std::weak_ptr<twSnip> alive;
    {
        auto snip = connect(); // nothing stored: the folder is "N/A"
        alive = snip;
        EXPECT_EQ(box.shown(), (std::vector<ScriptedMessageBox::Shown>{
                                   {kAskNewPath, 36, kTitle},
                                   {kSettingsNotValid, 48, kTitle},
                               }));
        EXPECT_FALSE(snip->InitOk());
        EXPECT_EQ(snip->Db(), nullptr);
        EXPECT_EQ(snip->GetSetting(QStringLiteral("db path")), Variant(QStringLiteral("N/A")));
        EXPECT_TRUE(host.addInMenu().isEmpty());
        snip->DisconnectAddIn(0);
        EXPECT_TRUE(host.log.isEmpty());
    }
    EXPECT_TRUE(alive.expired());
}

TEST_F(AddinFixture, ADatabaseThatWillNotOpenIsPromptedThenReported)
{
    const QString folder = env.root() + QStringLiteral("/bad/");
    writeFile(DatabaseLocation::databasePath(folder), "this is not a database");
    storeFolder(folder);
    box.answer(MsgAnswer::Retry).answer(MsgAnswer::Abort);
    auto snip = connect();
    ASSERT_EQ(box.shown().size(), 3u);
    EXPECT_TRUE(box.shown()[0].text.startsWith(
        QStringLiteral("Error in 'fwInit_data' in module 'twSnip'\r\nErr: ")));
    EXPECT_TRUE(box.shown()[0].text.contains(DatabaseLocation::databasePath(folder)))
        << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].style, 50);
    EXPECT_EQ(box.shown()[0].title, kAppTitle);
    EXPECT_EQ(box.shown()[1], box.shown()[0]);
    EXPECT_EQ(box.shown()[2],
              (ScriptedMessageBox::Shown{QStringLiteral("Cannot initialize Tarrowind Snipvault"),
                                         16, kTitle}));
    EXPECT_TRUE(snip->InitOk());
    EXPECT_EQ(snip->Db(), nullptr);
    EXPECT_TRUE(host.addInMenu().isEmpty());
}

TEST_F(AddinFixture, RetryOpensTheDatabaseOnceTheFileIsInPlace)
{
    const QString folder = env.root() + QStringLiteral("/late/");
    const QString path = DatabaseLocation::databasePath(folder);
    writeFile(path, "not yet a database");
    storeFolder(folder);
    box.answer(MsgAnswer::Retry);
    box.onShow = [&](const auto &) {
        QFile::remove(path);
        createLibraryFile(path);
    };
    auto snip = connect();
    EXPECT_EQ(box.shown().size(), 1u);
    EXPECT_NE(snip->Db(), nullptr);
    EXPECT_EQ(host.addInMenu().size(), 5);
    snip->DisconnectAddIn(0);
    gVBInst.reset();
}

TEST_F(AddinFixture, AMenuFailingHalfWayIsReportedAndFullyRemovedAtDisconnect)
{
    storeFolder(libraryFolder());
    host.failing.insert(QStringLiteral("Add:Options..."));
    std::weak_ptr<twSnip> alive;
    {
        auto snip = connect();
        alive = snip;
        EXPECT_EQ(box.shown(), (std::vector<ScriptedMessageBox::Shown>{
                                   {QStringLiteral("The IDE refused the operation Add:Options..."),
                                    0, kAppTitle}}));
        EXPECT_EQ(host.connectedHandlers(), 2);
        host.log.clear();
        snip->DisconnectAddIn(0);
        EXPECT_EQ(host.log, (QStringList{
                                QStringLiteral("DisconnectEvents Insert Code... 101"),
                                QStringLiteral("DisconnectEvents CodeBlocks... 102"),
                                QStringLiteral("Remove Tarrowind Snipvault"),
                            }));
        EXPECT_EQ(host.connectedHandlers(), 0);
        EXPECT_TRUE(host.addInMenu().isEmpty());
    }
    EXPECT_TRUE(alive.expired());
    gVBInst.reset();
}

TEST_F(AddinFixture, ALineWhoseCookieIsZeroIsStillDisconnected)
{
    storeFolder(libraryFolder());
    host.nextCookie = 0;
    auto snip = connect();
    ASSERT_EQ(host.connectedHandlers(), 4);
    host.log.clear();
    snip->DisconnectAddIn(0);
    EXPECT_EQ(host.log.first(), QStringLiteral("DisconnectEvents Insert Code... 0"));
    EXPECT_EQ(host.connectedHandlers(), 0);
    gVBInst.reset();
}

TEST_F(AddinFixture, HelpFileBesideTheProgramKeepsItsSeparatorElseTheInstalledOne)
{
    const QString root = env.root();
    QDir().mkpath(root + QStringLiteral("/build"));
    writeFile(root + QStringLiteral("/build/twsnip.hlp"), "help");
    // The separator is always added, even to a folder that ends in one.
    EXPECT_EQ(twSnip::helpFilePath(root + QStringLiteral("/build/")),
              root + QStringLiteral("/build//twsnip.hlp"));
    EXPECT_EQ(twSnip::helpFilePath(root + QStringLiteral("/build")),
              root + QStringLiteral("/build/twsnip.hlp"));
    EXPECT_EQ(twSnip::helpFilePath(root + QStringLiteral("/usr/bin")),
              root + QStringLiteral("/usr/share/tarrowind-snipvault/twsnip.hlp"));
}
