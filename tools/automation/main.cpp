// twsnip-automation: a command-line automation client. Creates an object by ProgID on the
// session bus (the bus starts its server when needed) and makes member calls on it with
// arguments written as in VB, printing each result on a line of its own.
#include "platform/automation/dbus/ActivationEnvironment.h"
#include "platform/automation/dbus/AutomationBus.h"
#include "platform/runtime/PlatformError.h"
#include "platform/system/ProgramOptions.h"
#include "tools/automation/ClientCalls.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <cstdio>
#include <optional>

namespace {

constexpr const char *kProgram = "twsnip-automation";

// The exit statuses listed here are those main returns, so the two change together. main prints
// the text with fputs, where the % of "12%" needs no escape.
constexpr const char *kHelp =
    "Usage: twsnip-automation PROGID --members\n"
    "       twsnip-automation PROGID MEMBER [ARGUMENT...] [-- MEMBER [ARGUMENT...]]...\n\n"
    "Calls the members of an automation object from a script: creates an object of the class\n"
    "PROGID (\"twSnipvault32.QIexChange\", \"twSnipvault32.twSnip\") on the D-Bus session bus,\n"
    "which starts its server when needed, and calls its members in order on that one object;\n"
    "each result goes to a line of its own. A member without arguments that is a property is\n"
    "read; MEMBER=VALUE assigns a property. Arguments are written as in VB: 12 (Integer), 70000\n"
    "(Long), 1.5 (Double), 12& 12% 1.5# (type characters), True, False, Null, Empty, Nothing,\n"
    "Missing, \"text\" (a String, \"\" for a quote inside), any other word a String.\n\n"
    "  --members   list the class's members as its type library declares them\n"
    "  --help      show this help\n"
    "  --version   show the version\n\n"
    "Example:\n"
    "  twsnip-automation twSnipvault32.QIexChange setSlot Name '\"Smith\"' -- getSlot Name "
    "Missing False -- Count\n\n"
    "Exit status: 0 when every call succeeded, 1 when a call failed (the error on standard\n"
    "error), 2 for bad usage.\n\n"
    "Files:\n"
    "  ${XDG_DATA_HOME:-$HOME/.local/share}/dbus-1/services/PROGID.service\n"
    "      the registration through which the session bus starts the server of PROGID\n"
    "  share/dbus-1/interfaces/twSnipvault32.xml\n"
    "      the type library of the Tarrowind Snipvault classes\n\n"
    "Environment:\n"
    "  DBUS_SESSION_BUS_ADDRESS   the session bus to create the object on\n"
    "A server that the bus starts gets DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, QT_QPA_PLATFORM,\n"
    "XDG_RUNTIME_DIR, XDG_CONFIG_HOME, XDG_DATA_HOME, HOME, WINDIR, TEMP, TMP, TMPDIR, LANG and\n"
    "LC_ALL from this program, those of them that are set.\n\n"
    "See man twsnip-automation.\n";

// Returns the exit status instead of ending the process, so that main can return it and its local
// objects are still destroyed.
int fail(const QString &text)
{
    std::fprintf(stderr, "twsnip-automation: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The checks down to the one for a missing member need no application object and no bus, so
    // help and usage errors work without a session.
    const tw::ProgramOptions program(kProgram, kHelp);
    if (argc < 2) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    if (const std::optional<int> status = program.answer(argv[1]))
        return *status;
    // A PROGID cannot begin with '-': what answer() did not take is reported as an unknown option.
    if (argv[1][0] == '-')
        return program.unknownOption(argv[1]);
    if (argc < 3)
        return program.usageError(QStringLiteral("no member to call on %1: give one, or --members")
                                      .arg(QString::fromLocal8Bit(argv[1])));
    // Qt's D-Bus classes need the application object, so it is made before the connection. It
    // keeps a reference to argc, which has to outlive it.
    const QCoreApplication app(argc, argv);
    const QString progId = QString::fromLocal8Bit(argv[1]);
    QStringList words;
    for (int i = 2; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    // Holds only when "--members" is the single word. With more words after it, it goes to
    // parseCalls, which refuses it because a member name begins with a letter.
    const bool listMembers = words == QStringList{QStringLiteral("--members")};
    QString fault;
    // The whole line is parsed before the bus is touched, so a mistake in the third call stops the
    // first one too.
    const std::vector<tw::ClientCall> calls =
        listMembers ? std::vector<tw::ClientCall>{} : tw::parseCalls(words, &fault);
    if (!fault.isEmpty()) {
        return program.usageError(fault);
    }

    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected())
        return fail(QStringLiteral("no session bus: %1").arg(connection.lastError().message()));
    // A server the bus starts for us works in this session's display and profile folders.
    const QString refused = tw::updateActivationEnvironment(connection, tw::activationVariables());
    // A refusal is only a warning and the calls go on. The update has to come before bus.create,
    // which may start the server with the environment the bus has by then.
    if (!refused.isEmpty())
        std::fprintf(stderr, "twsnip-automation: the bus kept its environment: %s\n",
                     qPrintable(refused));
    tw::AutomationBus bus(connection);
    // What an error message names: the PROGID while the object is created or listed, then the
    // member being called, as in "setSlot: Error 6 - ...".
    QString current = progId;
    try {
        // One object serves all the calls, so what one call sets is there for the next. It lives
        // inside the try block and is released before the handler reports an error.
        const auto object = bus.create(progId);
        if (listMembers) {
            for (const QString &line : tw::describeMembers(*object))
                std::printf("%s\n", qPrintable(line));
            return 0;
        }
        // The first call that raises ends the loop; results already printed stay, and later calls
        // are not made.
        for (const tw::ClientCall &call : calls) {
            current = call.member;
            // A member without a result prints no line, while a result that is an empty text still
            // prints an empty one.
            if (const auto result = tw::runCall(*object, call))
                std::printf("%s\n", qPrintable(*result));
            // Output to a pipe is buffered, so without the flush a reading script would get a
            // result late, perhaps after the error message of a later call.
            std::fflush(stdout);
        }
    } catch (...) {
        // caughtError takes no argument and works on the exception being handled, so it belongs
        // inside this handler.
        const tw::PlatformError error = tw::caughtError();
        return fail(QStringLiteral("%1: Error %2 - %3")
                        .arg(current)
                        .arg(error.number())
                        .arg(error.description()));
    }
    return 0;
}
