// The IDE with the add-in in a process of its own, started by a private session bus from the
// service files the add-in's registration writes: loading, the menu, the end of the add-in's
// process, its classes for other clients, and what the IDE does when the add-in dies.
#include "host/IdeProgram.h"
#include "host/addins/AddinManager.h"
#include "host/addins/BusAddinFactory.h"
#include "host/ui/IdeMainWindow.h"
#include "platform/automation/dbus/ActivationEnvironment.h"
#include "platform/automation/dbus/AutomationBus.h"
#include "platform/automation/dbus/RemoteObject.h"
#include "platform/automation/dbus/TypeLibraryXml.h"
#include "platform/automation/dbus/WireVariant.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/MessageBox.h"
#include "support/CaseName.h"
#include "support/DatabaseFixtures.h"
#include "support/ErrorMatchers.h"
#include "support/ProcessRuns.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/types.h>

namespace tw::host {
namespace {

const QString kProgId = QStringLiteral("twSnipvault32.twSnip");
const QString kSubmenu = QStringLiteral("Tarrowind Snipvault");
const QString kInsertCode = QStringLiteral("Insert Code...");

QStringList captions(const QMenu &menu)
{
    QStringList list;
    for (const QAction *action : menu.actions())
        list.append(action->text());
    return list;
}

class AddinProcess : public testing::Test
{
protected:
    AddinProcess()
    {
        test::prepareAddinUser(env.root() + QStringLiteral("/library"));

        QProcess registration;
        registration.start(QStringLiteral(TW_ADDIN_EXECUTABLE), {QStringLiteral("--regserver")});
        registered = registration.waitForFinished(60000) &&
                     registration.exitStatus() == QProcess::NormalExit &&
                     registration.exitCode() == 0;
        EXPECT_TRUE(registered) << registration.readAllStandardError().toStdString();

        factory = std::make_unique<BusAddinFactory>(QDBusConnection::sessionBus());
        program = std::make_unique<IdeProgram>(box, *factory);
        program->start();
    }
    ~AddinProcess() override
    {
        program.reset();
        factory.reset();
    }

    AddinManager &manager() { return program->window().addinManager(); }
    QAction *line(const QString &caption)
    {
        return program->window().addInsMenuAction({kSubmenu, caption});
    }
    static qint64 serverPid()
    {
        const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
            QStringLiteral("twSnipvault32.twSnip"));
        return pid.isValid() ? qint64(pid.value()) : 0;
    }
    // The add-in's unique bus name, which goes with its process.
    static QString serverOwner()
    {
        return QDBusConnection::sessionBus()
            .interface()
            ->serviceOwner(QStringLiteral("twSnipvault32.twSnip"))
            .value();
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &shown : box.shown())
            texts.append(shown.text);
        return texts;
    }

    test::TestEnvironment env;
    ScriptedMessageBox box;
    bool registered = false;
    std::unique_ptr<BusAddinFactory> factory;
    std::unique_ptr<IdeProgram> program;
};

TEST_F(AddinProcess, LoadsTheAddinInItsOwnProcessWhichEndsWhenUnloaded)
{
    ASSERT_TRUE(registered);
    ASSERT_TRUE(manager().load(kProgId)) << shownTexts().join(u'\n').toStdString();
    const qint64 pid = serverPid();
    ASSERT_TRUE(test::processRuns(pid));
    EXPECT_NE(pid, QCoreApplication::applicationPid());
    QAction *submenu = program->window().addInsMenuAction({kSubmenu});
    ASSERT_NE(submenu, nullptr);
    ASSERT_NE(submenu->menu(), nullptr);
    EXPECT_EQ(captions(*submenu->menu()),
              (QStringList{"Insert Code...", "CodeBlocks...", "Options...", "About..."}));

    manager().unload(kProgId);
    EXPECT_EQ(program->window().addInsMenuAction({kSubmenu}), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::processRuns(pid); }, 20000));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'\n').toStdString();
    EXPECT_EQ(factory->bus().exportedCount(), 0u);
}

// Another client uses the exchange class by ProgID: the slots behave as in one process, and
// Null, Empty and a missing default stay apart on the way.
TEST_F(AddinProcess, AClientUsesTheExchangeAcrossTheProcessBoundary)
{
    ASSERT_TRUE(registered);
    const QString name = QStringLiteral("exchange client");
    qint64 pid = 0;
    {
        QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        // The server started for this client sees this test's profile folders.
        ASSERT_EQ(updateActivationEnvironment(connection, activationVariables()), QString());
        AutomationBus client(connection);
        const auto ex = client.create(QStringLiteral("twSnipvault32.QIexChange"));
        ASSERT_TRUE(ex);
        EXPECT_EQ(ex->interfaceName(), QStringLiteral("twSnipvault32.QIexChange"));
        pid = QDBusConnection::sessionBus()
                  .interface()
                  ->servicePid(QStringLiteral("twSnipvault32.QIexChange"))
                  .value();
        ASSERT_TRUE(test::processRuns(pid));

        ex->call(QStringLiteral("setSlot"), {Variant(QStringLiteral("Null")), Variant::null()});
        ex->call(QStringLiteral("setSlot"), {Variant(QStringLiteral("Empty")), Variant()});
        ex->call(QStringLiteral("setSlot"),
                 {Variant(QStringLiteral("Text")), Variant(QStringLiteral("x"))});
        EXPECT_EQ(ex->get(QStringLiteral("Count")), Variant(std::int32_t(3)));
        const Variant null = ex->call(QStringLiteral("getSlot"), {Variant(QStringLiteral("NULL")),
                                                                  Variant(5), Variant(false)});
        EXPECT_TRUE(null.isNull());
        const Variant empty = ex->call(QStringLiteral("getSlot"), {Variant(QStringLiteral("empty")),
                                                                   Variant(5), Variant(false)});
        EXPECT_TRUE(empty.isEmpty());
        // A missing default gives Empty and stores nothing; a given one is left behind.
        EXPECT_TRUE(ex->call(QStringLiteral("getSlot"),
                             {Variant(QStringLiteral("absent")), Variant::missing()})
                        .isEmpty());
        EXPECT_EQ(ex->get(QStringLiteral("Count")), Variant(std::int32_t(3)));
        EXPECT_EQ(
            ex->call(QStringLiteral("getSlot"), {Variant(QStringLiteral("left")), Variant(7)}),
            Variant(7));
        EXPECT_EQ(ex->get(QStringLiteral("Count")), Variant(std::int32_t(4)));
        // Taken out when read without clearing turned off.
        EXPECT_EQ(
            ex->call(QStringLiteral("getSlot"), {Variant(QStringLiteral("text")), Variant(0)}),
            Variant(QStringLiteral("x")));
        EXPECT_EQ(ex->get(QStringLiteral("Count")), Variant(std::int32_t(3)));
        ex->call(QStringLiteral("EmptySlot"), {Variant(std::int16_t(1))});
        ex->call(QStringLiteral("EmptySlot"), {Variant(QStringLiteral("not there"))});
        EXPECT_EQ(ex->get(QStringLiteral("Count")), Variant(std::int32_t(2)));
        ex->call(QStringLiteral("MakeEmpty"));
        EXPECT_EQ(ex->get(QStringLiteral("Count")), Variant(std::int32_t(0)));
        EXPECT_EQ(test::errorNumberOf([&] { ex->call(QStringLiteral("NoSuchMember")); }), 438);
    }
    // The client gone, nothing holds an object of the server: it ends.
    QDBusConnection::disconnectFromBus(name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::processRuns(pid); }, 20000));
}

// The type library shipped beside the executable is what the server publishes for each class.
// The classes come one after the other from servers that end between them: one that has just
// given up its last object must not take a new request for an object it can no longer serve.
TEST_F(AddinProcess, TheShippedTypeLibraryIsWhatTheServerPublishes)
{
    ASSERT_TRUE(registered);
    QFile file(QStringLiteral(TW_TYPE_LIBRARY));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TW_TYPE_LIBRARY;
    const std::vector<InterfaceInfo> shipped =
        parseIntrospectionXml(QString::fromUtf8(file.readAll()));
    ASSERT_EQ(shipped.size(), 2u);
    for (const InterfaceInfo &info : shipped) {
        const auto object = factory->bus().create(info.name);
        ASSERT_TRUE(object) << info.name.toStdString();
        EXPECT_EQ(object->interfaceName(), info.name);
        EXPECT_EQ(object->memberInfo(), info.members) << info.name.toStdString();
    }
}

TEST_F(AddinProcess, AnUnknownProgIdIsToldAndNothingIsLeftRunning)
{
    ASSERT_TRUE(registered);
    EXPECT_FALSE(manager().load(QStringLiteral("twSnipvault32.NoSuchClass")));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text,
              QStringLiteral("The add-in 'twSnipvault32.NoSuchClass' could not be loaded:\r\n"
                             "Error 429 - ActiveX component can't create object: no server is "
                             "registered for 'twSnipvault32.NoSuchClass' (The name "
                             "twSnipvault32.NoSuchClass was not provided by any .service files)"));
    EXPECT_EQ(serverPid(), 0);
}

// The add-in killed while the IDE waits for a click's command: the click ends with the error of
// an unavailable server, a second click meanwhile was refused, the add-in is unloaded, and it
// loads again.
TEST_F(AddinProcess, TheAddinKilledDuringACallLeavesTheIdeUsable)
{
    ASSERT_TRUE(registered);
    ASSERT_TRUE(manager().load(kProgId));
    const qint64 pid = serverPid();
    ASSERT_TRUE(test::processRuns(pid));
    const QString unique = serverOwner();
    QAction *insertCode = line(kInsertCode);
    ASSERT_NE(insertCode, nullptr);
    // While the add-in shows its dialog (unseen here), the IDE stays responsive: a second click
    // is refused, then the add-in dies.
    QTimer::singleShot(300, [&] {
        insertCode->trigger();
        ::kill(pid_t(pid), SIGKILL);
    });
    insertCode->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.shown().size() >= 3; }, 20000))
        << shownTexts().join(u'\n').toStdString();
    EXPECT_EQ(shownTexts(),
              (QStringList{
                  QStringLiteral("The add-in command 'Insert Code...' ended with an error:\r\n"
                                 "Error 440 - Automation error (VBIDE.MenuEventSink is still busy "
                                 "with an earlier call and refused this one; try again when it has "
                                 "finished)"),
                  QStringLiteral("The add-in command 'Insert Code...' ended with an error:\r\n"
                                 "Error 462 - The remote server machine does not exist or is "
                                 "unavailable (%1 has left the bus)")
                      .arg(unique),
                  QStringLiteral("The add-in 'twSnipvault32.twSnip' has ended unexpectedly and was "
                                 "unloaded; load it again with the Add-In Manager."),
              }));
    EXPECT_TRUE(manager().loaded().isEmpty());
    EXPECT_EQ(program->window().addInsMenuAction({kSubmenu}), nullptr);

    box.clear();
    ASSERT_TRUE(manager().load(kProgId)) << shownTexts().join(u'\n').toStdString();
    const qint64 again = serverPid();
    EXPECT_TRUE(test::processRuns(again));
    EXPECT_NE(again, pid);
    EXPECT_NE(line(kInsertCode), nullptr);
    manager().unload(kProgId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::processRuns(again); }, 20000));
}

// One call carrying 70 MB of text, sent as any client may send it: the server refuses it with
// the limit named and goes on answering everyone (before, after one message of 63 MiB or more its
// connection never read again: no ping, no call, and every CreateObject for its names hung).
TEST_F(AddinProcess, TheServerRefusesAnOversizedCallAndGoesOnAnswering)
{
    ASSERT_TRUE(registered);
    const QString progId = QStringLiteral("twSnipvault32.QIexChange");
    const auto ex = std::dynamic_pointer_cast<RemoteObject>(factory->bus().create(progId));
    ASSERT_TRUE(ex);
    const ObjectAddress address = ex->address();
    const qint64 pid = QDBusConnection::sessionBus().interface()->servicePid(progId).value();

    const auto wire = [](const QString &text) {
        return toWire(Variant(text),
                      [](const ObjectRef &) -> ObjectAddress {
                          throw PlatformError(Err::TypeMismatch);
                      })
            .toArgument();
    };
    QDBusMessage big = QDBusMessage::createMethodCall(address.busName, address.path, progId,
                                                      QStringLiteral("setSlot"));
    big.setAutoStartService(false);
    big.setArguments({wire(QStringLiteral("big")), wire(QString(70000000, u'x'))});
    const QDBusMessage refused = QDBusConnection::sessionBus().call(big, QDBus::Block, 120000);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.tarrowind.Snipvault.Error.Err5"));
    EXPECT_EQ(refused.errorMessage(),
              QStringLiteral("Invalid procedure call or argument (the call of "
                             "twSnipvault32.QIexChange.setSlot carries 70000003 bytes of text; a "
                             "call may carry at most 33554432 bytes, 32 MiB)"));

    QDBusMessage ping = QDBusMessage::createMethodCall(address.busName, QStringLiteral("/"),
                                                       QStringLiteral("org.freedesktop.DBus.Peer"),
                                                       QStringLiteral("Ping"));
    ping.setAutoStartService(false);
    const QDBusMessage pong = QDBusConnection::sessionBus().call(ping, QDBus::Block, 10000);
    EXPECT_EQ(pong.type(), QDBusMessage::ReplyMessage) << pong.errorMessage().toStdString();
    EXPECT_EQ(ex->get(QStringLiteral("Count")), Variant(std::int32_t(0)));
    // The proxy refuses as much before sending.
    EXPECT_EQ(test::errorNumberOf([&] {
                  ex->call(QStringLiteral("setSlot"),
                           {Variant(QStringLiteral("big")), Variant(QString(40000000, u'x'))});
              }),
              Err::InvalidCall);
    // Another client is served by the same process.
    const auto other = factory->bus().create(progId);
    ASSERT_TRUE(other);
    EXPECT_EQ(QDBusConnection::sessionBus().interface()->servicePid(progId).value(), uint(pid));
}

// The add-in stopped (as a hung process is): the click's call waits with the IDE's event loop
// running, and once the add-in has not answered a ping either the user is asked; waiting on asks
// again later, and No unloads the add-in.
TEST_F(AddinProcess, AnAddinThatStopsAnsweringIsOfferedForUnloading)
{
    ASSERT_TRUE(registered);
    factory->setPatience(std::chrono::milliseconds(500));
    ASSERT_TRUE(manager().load(kProgId)) << shownTexts().join(u'\n').toStdString();
    const qint64 pid = serverPid();
    ASSERT_TRUE(test::processRuns(pid));
    const QString unique = serverOwner();
    QAction *insertCode = line(kInsertCode);
    ASSERT_NE(insertCode, nullptr);
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);

    box.answer(MsgAnswer::Yes).answer(MsgAnswer::No);
    bool loopRan = false;
    QTimer::singleShot(100, [&] { loopRan = true; });
    insertCode->trigger();
    EXPECT_TRUE(loopRan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.shown().size() >= 4; }, 20000))
        << shownTexts().join(u'\n').toStdString();
    const QString question =
        QStringLiteral("The add-in 'twSnipvault32.twSnip' is not answering.\r\n"
                       "Do you want to wait for it? Choose No to unload it.");
    EXPECT_EQ(shownTexts(),
              (QStringList{
                  question,
                  question,
                  QStringLiteral("The add-in command 'Insert Code...' ended with an error:\r\n"
                                 "Error 462 - The remote server machine does not exist or is "
                                 "unavailable (%1 stopped answering and was given up)")
                      .arg(unique),
                  QStringLiteral("The add-in 'twSnipvault32.twSnip' stopped answering and was "
                                 "unloaded; load it again with the Add-In Manager."),
              }));
    EXPECT_EQ(box.shown()[0].style, MsgStyle::YesNo + MsgStyle::Question);
    EXPECT_EQ(box.shown()[0].title, QStringLiteral("Snipvault IDE"));
    EXPECT_TRUE(manager().loaded().isEmpty());
    EXPECT_EQ(program->window().addInsMenuAction({kSubmenu}), nullptr);

    ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::processRuns(pid); }, 20000));
}

// Each box runs an event loop of its own for a while, as a real one does while the user reads it.
void readForAWhile()
{
    QEventLoop reading;
    QTimer::singleShot(300, &reading, &QEventLoop::quit);
    reading.exec();
}

// The add-in killed while each of its commands runs, the command chosen in its submenu by
// keyboard as a user does: the click shows its error, and only once the click has returned is
// the add-in unloaded and its submenu deleted (before, the submenu was deleted under the menu's
// own key handling, still on the stack).
class AddinKilledInACommand : public AddinProcess, public testing::WithParamInterface<QString>
{
};

TEST_P(AddinKilledInACommand, TheSubmenuGoesOnlyAfterTheClickHasReturned)
{
    ASSERT_TRUE(registered);
    ASSERT_TRUE(manager().load(kProgId)) << shownTexts().join(u'\n').toStdString();
    const qint64 pid = serverPid();
    ASSERT_TRUE(test::processRuns(pid));
    const QString unique = serverOwner();
    const QAction *submenuAction = program->window().addInsMenuAction({kSubmenu});
    ASSERT_NE(submenuAction, nullptr);
    const QPointer<QMenu> submenu = submenuAction->menu();
    ASSERT_FALSE(submenu.isNull());
    QAction *command = line(GetParam());
    ASSERT_NE(command, nullptr);

    bool clickReturned = false;
    std::vector<bool> submenuAfterBox;
    std::vector<bool> clickReturnedAtBox;
    box.onShow = [&](const ScriptedMessageBox::Shown &) {
        clickReturnedAtBox.push_back(clickReturned);
        readForAWhile();
        submenuAfterBox.push_back(!submenu.isNull());
    };
    // The add-in shows the command's dialog (unseen here) and dies while it is open.
    QTimer::singleShot(300, [&] { ::kill(pid_t(pid), SIGKILL); });
    submenu->popup(QPoint(0, 0));
    submenu->setActiveAction(command);
    QTest::keyClick(submenu.data(), Qt::Key_Return);
    clickReturned = true;

    ASSERT_TRUE(QTest::qWaitFor([&] { return box.shown().size() >= 2; }, 20000))
        << shownTexts().join(u'\n').toStdString();
    EXPECT_EQ(shownTexts(),
              (QStringList{
                  QStringLiteral("The add-in command '%1' ended with an error:\r\n"
                                 "Error 462 - The remote server machine does not exist or is "
                                 "unavailable (%2 has left the bus)")
                      .arg(GetParam(), unique),
                  QStringLiteral("The add-in 'twSnipvault32.twSnip' has ended unexpectedly and was "
                                 "unloaded; load it again with the Add-In Manager."),
              }));
    EXPECT_EQ(clickReturnedAtBox, (std::vector<bool>{false, true}));
    ASSERT_FALSE(submenuAfterBox.empty());
    EXPECT_TRUE(submenuAfterBox.front()) << "the submenu was deleted under the click";
    EXPECT_TRUE(QTest::qWaitFor([&] { return submenu.isNull(); }, 5000));
    EXPECT_TRUE(manager().loaded().isEmpty());
    EXPECT_EQ(program->window().addInsMenuAction({kSubmenu}), nullptr);
    box.onShow = nullptr;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, AddinKilledInACommand,
                         testing::Values(kInsertCode, QStringLiteral("CodeBlocks..."),
                                         QStringLiteral("Options..."), QStringLiteral("About...")),
                         [](const testing::TestParamInfo<QString> &param) {
                             return test::caseName(param.param.toStdString());
                         });

} // namespace
} // namespace tw::host
