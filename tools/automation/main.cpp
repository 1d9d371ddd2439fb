// twsnip-automation: a command-line automation client. Creates an object by ProgID on the
// session bus (the bus starts its server when needed) and makes member calls on it with
// arguments written as in VB, printing each result on a line of its own.
#include "platform/automation/dbus/ActivationEnvironment.h"
#include "platform/automation/dbus/AutomationBus.h"
#include "platform/runtime/PlatformError.h"
#include "tools/automation/ClientCalls.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kUsage =
    "Usage: twsnip-automation <ProgID> --members\n"
    "       twsnip-automation <ProgID> <Member> [argument...] [-- <Member> [argument...]]...\n"
    "       twsnip-automation --version\n\n"
    "Creates an object of the class <ProgID> (\"twSnipvault32.QIexChange\", "
    "\"twSnipvault32.twSnip\")\n"
    "on the session bus and calls its members in order on that one object; each result goes to\n"
    "a line of its own. A member without arguments that is a property is read; Member=value\n"
    "assigns a property. Arguments are written as in VB: 12 (Integer), 70000 (Long), 1.5 "
    "(Double),\n"
    "12& 12% 1.5# (type characters), True, False, Null, Empty, Nothing, Missing, \"text\" (a "
    "String,\n"
    "\"\" for a quote inside), any other word a String.\n\n"
    "  --members   list the class's members as its type library declares them\n\n"
    "Example:\n"
    "  twsnip-automation twSnipvault32.QIexChange setSlot Name '\"Smith\"' -- getSlot Name Missing "
    "False -- Count\n\n"
    "Exit status: 0 when every call succeeded, 1 when a call failed (the error on standard\n"
    "error), 2 for bad usage.\n";

int fail(const QString &text)
{
    std::fprintf(stderr, "twsnip-automation: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("twsnip-automation %s\n", TW_VERSION);
        return 0;
    }
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QCoreApplication app(argc, argv);
    const QString progId = QString::fromLocal8Bit(argv[1]);
    QStringList words;
    for (int i = 2; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    const bool listMembers = words == QStringList{QStringLiteral("--members")};
    QString fault;
    const std::vector<tw::ClientCall> calls =
        listMembers ? std::vector<tw::ClientCall>{} : tw::parseCalls(words, &fault);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "twsnip-automation: %s\n\n%s", qPrintable(fault), kUsage);
        return 2;
    }

    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected())
        return fail(QStringLiteral("no session bus: %1").arg(connection.lastError().message()));
    // A server the bus starts for us works in this session's display and profile folders.
    const QString refused = tw::updateActivationEnvironment(connection, tw::activationVariables());
    if (!refused.isEmpty())
        std::fprintf(stderr, "twsnip-automation: the bus kept its environment: %s\n",
                     qPrintable(refused));
    tw::AutomationBus bus(connection);
    QString current = progId;
    try {
        const auto object = bus.create(progId);
        if (listMembers) {
            for (const QString &line : tw::describeMembers(*object))
                std::printf("%s\n", qPrintable(line));
            return 0;
        }
        for (const tw::ClientCall &call : calls) {
            current = call.member;
            if (const auto result = tw::runCall(*object, call))
                std::printf("%s\n", qPrintable(*result));
            std::fflush(stdout);
        }
    } catch (...) {
        const tw::PlatformError error = tw::caughtError();
        return fail(QStringLiteral("%1: Error %2 - %3")
                        .arg(current)
                        .arg(error.number())
                        .arg(error.description()));
    }
    return 0;
}
