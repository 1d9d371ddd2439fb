#include "main/AutomationServer.h"

#include "main/AddinModule.h"
#include "main/ServerRegistration.h"
#include "main/basTwSnipMain.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/dbus/AutomationBus.h"
#include "platform/dialogs/QtMessageBox.h"
#include "platform/ide/remote/IdeOnBus.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/MessageBox.h"
#include "platform/system/DisplayProbe.h"
#include "platform/system/ProgramOptions.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace tw {

namespace {

// A server that no client uses ends after this long.
constexpr int kIdleStartMs = 10000;
constexpr int kBusCheckMs = 1000;

} // namespace

int runAutomationServer(int argc, char **argv)
{
    // The dialogs need widgets; without a display they are made, unseen, on the offscreen
    // platform, and messages go to standard error where someone may read them.
    if (const QByteArray asked = qtPlatformOption(argc, argv); !asked.isEmpty())
        qputenv("QT_QPA_PLATFORM", asked);
    const DisplayChoice display = probeDisplay();
    if (display.windows && !display.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", display.platform);
    if (!display.windows)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("twsnipvault32"));
    // The server has no window of its own: closing its last dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    QtMessageBox screenMessages;
    StderrMessageBox stderrMessages;
    MessageBox &messages = display.windows ? static_cast<MessageBox &>(screenMessages)
                                           : static_cast<MessageBox &>(stderrMessages);
    basTwSnipMain::Main(messages);

    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) {
        std::fprintf(stderr, "twsnipvault32: no session bus to serve on: %s\n",
                     qPrintable(connection.lastError().message()));
        return 1;
    }
    AddinModule addin(messages, QCoreApplication::applicationDirPath());
    ClassRegistry registry;
    addin.registerClasses(registry);
    AutomationBus bus(connection);
    vbide::carryIdeObjects(bus);
    // The last object given back: the names go first, so that a client asking now starts a fresh
    // server; one whose request came in before stays served. Then out of every dialog and
    // nested call at once: the process is done.
    QObject::connect(&bus, &AutomationBus::lastObjectReleased, &app, [&bus] {
        bus.withdraw();
        QTimer::singleShot(0, &bus, [&bus] {
            if (bus.exportedCount() == 0) {
                qCInfo(lcAddin) << "no client holds an object any more; the server ends";
                QCoreApplication::exit(0);
            }
        });
    });
    QString fault;
    if (!bus.serve(registry, ServerRegistration::creatableClasses(), &fault)) {
        std::fprintf(stderr, "twsnipvault32: cannot serve automation clients: %s\n",
                     qPrintable(fault));
        return 1;
    }
    // A bus that went away took every client with it; Qt D-Bus says so only when asked.
    QTimer busCheck;
    QObject::connect(&busCheck, &QTimer::timeout, &app, [&connection] {
        if (!connection.isConnected()) {
            qCInfo(lcAddin) << "the session bus has gone; the server ends";
            QCoreApplication::exit(0);
        }
    });
    busCheck.start(kBusCheckMs);
    QTimer::singleShot(kIdleStartMs, &app, [&bus] {
        if (bus.exportedCount() == 0) {
            qCInfo(lcAddin) << "no automation client came; the server ends";
            QCoreApplication::exit(0);
        }
    });
    return QApplication::exec();
}

} // namespace tw
