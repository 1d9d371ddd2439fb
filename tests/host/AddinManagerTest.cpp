#include "host/addins/AddinManager.h"
#include "FakeAddin.h"
#include "FakeWorkspace.h"
#include "HostTestFiles.h"
#include "host/addins/AddinList.h"
#include "host/addins/RegistryAddinFactory.h"
#include "host/ide/IdeApplication.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/runtime/MessageBox.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

using test::AddinJournal;
using test::FakeAddin;

const QString kTitle = QStringLiteral("Snipvault IDE");

class AddinManagerTest : public testing::Test
{
protected:
    AddinManagerTest() : app(std::make_shared<IdeApplication>(&menu, workspace, box))
    {
        registerFake(QStringLiteral("Fake.Connect"), {});
        registerFake(QStringLiteral("Fake.FailsToConnect"), {true, true});
        registerFake(QStringLiteral("Fake.FailsToDisconnect"), {false, true});
    }

    void registerFake(const QString &progId, FakeAddin::Script script)
    {
        registry.registerClass(
            progId, [this, script] { return std::make_shared<FakeAddin>(journal, script); });
    }
    void writeVbIni(const QByteArray &text) { tw::test::writeFile(vbIni(), text); }
    QString vbIni() const { return env.windowsFolder() + QStringLiteral("/VB.INI"); }
    QStringList menuCaptions() const
    {
        QStringList list;
        for (const QAction *action : menu.actions())
            list.append(action->text());
        return list;
    }

    tw::test::TestEnvironment env;
    QMenu menu;
    test::FakeWorkspace workspace;
    ScriptedMessageBox box;
    std::shared_ptr<AddinJournal> journal = std::make_shared<AddinJournal>();
    ClassRegistry registry;
    RegistryAddinFactory factory{registry};
    std::shared_ptr<IdeApplication> app;
};

TEST_F(AddinManagerTest, ReadsTheAddinsOfVbIni)
{
    writeVbIni("[Other]\r\nNot.This=1\r\n[Add-Ins32]\r\n; comment\r\nFake.Connect=1\r\n"
               "twSnipvault32.twSnip=0\r\nOdd.Value = yes\r\n[add-ins32]\r\nfake.connect=0\r\n"
               "Late.One=1\r\n");
    const auto entries = AddinList::read();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].progId, QStringLiteral("Fake.Connect"));
    EXPECT_TRUE(entries[0].loadAtStartup);
    EXPECT_FALSE(entries[1].loadAtStartup);
    EXPECT_FALSE(entries[2].loadAtStartup);
    EXPECT_EQ(entries[3].progId, QStringLiteral("Late.One"));
    EXPECT_TRUE(entries[3].loadAtStartup);
}

// The INI layer reads and writes VB.INI in any line ends and in UTF-16; the list reads it
// the same way.
TEST_F(AddinManagerTest, ListsTheAddinsOfVbIniInAnyLineEndsAndEncoding)
{
    const QString text = QStringLiteral("[Add-Ins32]\rFake.Connect=1\rtwSnipvault32.twSnip=0\r"
                                        "[Other]\rNot.This=1\r[ADD-INS32]\rLate.One = 1\r");
    const auto utf16 = [&](QStringConverter::Encoding encoding, const char *mark) {
        return QByteArray(mark) + QByteArray(QStringEncoder(encoding).encode(text));
    };
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"CrOnly", text.toUtf8()},
        {"Utf16LE", utf16(QStringConverter::Utf16LE, "\xFF\xFE")},
        {"Utf16BE", utf16(QStringConverter::Utf16BE, "\xFE\xFF")},
    };
    for (const auto &c : cases) {
        writeVbIni(c.file);
        QString reason;
        const auto entries = AddinList::read(&reason);
        EXPECT_TRUE(reason.isEmpty()) << c.name;
        ASSERT_EQ(entries.size(), 3u) << c.name;
        EXPECT_EQ(entries[0].progId, QStringLiteral("Fake.Connect")) << c.name;
        EXPECT_TRUE(entries[0].loadAtStartup) << c.name;
        EXPECT_EQ(entries[1].progId, QStringLiteral("twSnipvault32.twSnip")) << c.name;
        EXPECT_FALSE(entries[1].loadAtStartup) << c.name;
        EXPECT_EQ(entries[2].progId, QStringLiteral("Late.One")) << c.name;
        EXPECT_TRUE(entries[2].loadAtStartup) << c.name;
    }
}

TEST_F(AddinManagerTest, LoadConnectsWithTheApplicationAndUnloadDisconnectsAndReleases)
{
    AddinManager manager(factory, box, app);
    ASSERT_TRUE(manager.load(QStringLiteral("Fake.Connect")));
    EXPECT_EQ(journal->calls, QStringList{"ConnectAddIn"});
    EXPECT_EQ(menuCaptions(), QStringList{"Fake"});
    menu.actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(journal->clicks, 1);

    manager.unload(QStringLiteral("fake.connect"));
    EXPECT_EQ(journal->calls, (QStringList{"ConnectAddIn", "DisconnectAddIn(0)", "released"}));
    EXPECT_TRUE(menuCaptions().isEmpty());
    EXPECT_TRUE(manager.loaded().isEmpty());
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(AddinManagerTest, FailuresAreReportedWithTheProgIdAndLeaveNothingBehind)
{
    AddinManager manager(factory, box, app);
    EXPECT_FALSE(manager.load(QStringLiteral("No.Such")));
    EXPECT_FALSE(manager.load(QStringLiteral("Fake.FailsToConnect")));
    ASSERT_TRUE(manager.load(QStringLiteral("Fake.FailsToDisconnect")));
    manager.unload(QStringLiteral("Fake.FailsToDisconnect"));

    ASSERT_EQ(box.shown().size(), 3u);
    EXPECT_EQ(box.shown()[0],
              (ScriptedMessageBox::Shown{
                  QStringLiteral("The add-in 'No.Such' could not be loaded:\r\nError 429 - "
                                 "ActiveX component can't create object: no class is registered "
                                 "as 'No.Such'"),
                  48, kTitle}));
    EXPECT_EQ(box.shown()[1],
              (ScriptedMessageBox::Shown{
                  QStringLiteral("The add-in 'Fake.FailsToConnect' could not be connected:\r\n"
                                 "Error 5 - Invalid procedure call or argument"),
                  48, kTitle}));
    EXPECT_EQ(box.shown()[2],
              (ScriptedMessageBox::Shown{
                  QStringLiteral("The add-in 'Fake.FailsToDisconnect' reported an error while it "
                                 "was unloaded:\r\nError 5 - Invalid procedure call or argument"),
                  48, kTitle}));
    // Both failed add-ins were asked to disconnect, released, and their menus taken away by
    // the IDE, although their own DisconnectAddIn failed.
    EXPECT_EQ(journal->calls, (QStringList{"ConnectAddIn", "DisconnectAddIn(0)", "released",
                                           "ConnectAddIn", "DisconnectAddIn(0)", "released"}));
    EXPECT_TRUE(menuCaptions().isEmpty());
    EXPECT_TRUE(manager.loaded().isEmpty());
}

TEST_F(AddinManagerTest, ChoicesAreRememberedInVbIniAndLoadedAtTheNextStart)
{
    const QByteArray before = "; the IDE's settings\r\n[Add-Ins32]\r\nFake.Connect=0\r\n"
                              "No.Such=0\r\n";
    writeVbIni(before);
    {
        AddinManager manager(factory, box, app);
        manager.apply({{QStringLiteral("Fake.Connect"), true}, {QStringLiteral("No.Such"), true}});
        EXPECT_EQ(manager.loaded(), QStringList{"Fake.Connect"});
        // Only the add-in that loaded is marked; the other keeps its line as it was.
        EXPECT_EQ(test::readBytes(vbIni()), "; the IDE's settings\r\n[Add-Ins32]\r\n"
                                            "Fake.Connect=1\r\nNo.Such=0\r\n");
        EXPECT_EQ(box.shown().size(), 1u);
        // Closing the IDE unloads it.
    }
    EXPECT_EQ(journal->calls, (QStringList{"ConnectAddIn", "DisconnectAddIn(0)", "released"}));

    journal->calls.clear();
    AddinManager next(factory, box, app);
    next.loadStartupAddins();
    EXPECT_EQ(next.loaded(), QStringList{"Fake.Connect"});
    const auto states = next.states();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0].loaded && states[0].loadAtStartup);
    EXPECT_FALSE(states[1].loaded || states[1].loadAtStartup);

    next.apply({{QStringLiteral("Fake.Connect"), false}, {QStringLiteral("No.Such"), false}});
    EXPECT_EQ(test::readBytes(vbIni()), before);
    EXPECT_EQ(journal->calls, (QStringList{"ConnectAddIn", "DisconnectAddIn(0)", "released"}));
}

TEST_F(AddinManagerTest, StartupReportsAnAddinThatCannotBeCreatedAndLoadsTheOthers)
{
    writeVbIni("[Add-Ins32]\r\nNo.Such=1\r\nFake.Connect=1\r\n");
    AddinManager manager(factory, box, app);
    manager.loadStartupAddins();
    EXPECT_EQ(manager.loaded(), QStringList{"Fake.Connect"});
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("The add-in 'No.Such' could not be loaded:"));
    // VB.INI is left as the user made it.
    EXPECT_EQ(test::readBytes(vbIni()), "[Add-Ins32]\r\nNo.Such=1\r\nFake.Connect=1\r\n");
}

} // namespace
} // namespace tw::host
