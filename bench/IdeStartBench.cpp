// The IDE's start until the add-in is connected, as the IDE reports it ("ready after N ms" of
// twsnip-ide --quit-when-ready), with the add-in in its own process (the bus starts its server:
// activation included) and in the IDE's process (--in-process), ten starts each, on a virtual X
// server and a private session bus of this program's own. BM_ServerActivation is the activation
// alone: a client's request for the connect class until it has the object. The profile is a user's
// after the first use: an empty library and the setting naming it, VB.INI loading the add-in at
// start-up, the server registered (--regserver).
//
// Each start of the add-in in its own process starts a new server: before the IDE starts, no
// process serves the add-in's class and the one that served the last start has ended. The median
// and the max are the figures; to_ready_ms also counts the IDE's process start and loading.
#include "AddinProfile.h"

#include "platform/automation/dbus/AutomationBus.h"
#include "platform/runtime/PlatformError.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tw;

namespace {

const QString kProgId = QStringLiteral("twSnipvault32.twSnip");
constexpr int kStarts = 10;
constexpr int kWaitMs = 60000; // generous: the machine may be loaded

// A virtual X server on the first free display, which it reports when it is ready. It does not
// reset when its last client leaves: a desktop's X server always has clients, and a reset (with
// its keymap compiled anew) would fall into the next start.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        const QDeadlineTimer deadline(kWaitMs);
        while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            m_server.waitForReadyRead(100);
        if (m_server.canReadLine())
            m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(kWaitMs);
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":N", empty when the server did not start.
    const QString &name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

struct Start
{
    QString fault;        // empty for a start that went as it should
    double ms = 0;        // the figure: "ready after", or the activation
    double toReadyMs = 0; // from the IDE's process start to its line
    qint64 serverPid = 0;
};

// One start of the IDE, until its process and the add-in's server have ended.
Start startIde(const test::PrivateBus &bus, bool inProcess)
{
    Start start;
    QDBusConnection connection = bus.connection();
    if (connection.interface()->isServiceRegistered(kProgId))
        return {QStringLiteral("a server of %1 runs before the IDE starts").arg(kProgId)};
    // The server's pid, read as soon as it owns its name: it serves until the IDE quits.
    QDBusServiceWatcher watcher(kProgId, connection, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &watcher, [&] {
        start.serverPid = qint64(connection.interface()->servicePid(kProgId).value());
    });

    QProcess ide;
    ide.setProcessEnvironment(bus.environment());
    ide.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--quit-when-ready")};
    if (inProcess)
        arguments.append(QStringLiteral("--in-process"));
    QElapsedTimer clock;
    QByteArray output;
    QObject::connect(&ide, &QProcess::readyReadStandardOutput, &ide, [&] {
        if (output.isEmpty() && ide.canReadLine()) {
            start.toReadyMs = double(clock.nsecsElapsed()) / 1e6;
            output = ide.readLine();
        }
    });
    clock.start();
    ide.start(QStringLiteral(TW_IDE_EXECUTABLE), arguments);
    if (!bench::waitUntil([&] { return ide.state() == QProcess::NotRunning; }, kWaitMs)) {
        ide.kill();
        ide.waitForFinished(kWaitMs);
        return {QStringLiteral("the IDE did not quit within %1 s").arg(kWaitMs / 1000)};
    }
    output += ide.readAllStandardOutput();

    // The server ends once the IDE has let go of the add-in.
    bench::waitUntil([&] { return !test::processRuns(start.serverPid); }, kWaitMs);

    static const QRegularExpression ready(
        QStringLiteral("ready after (\\d+) ms; add-ins loaded: (.*)\n"));
    const QRegularExpressionMatch match = ready.match(QString::fromLocal8Bit(output));
    if (ide.exitStatus() != QProcess::NormalExit || ide.exitCode() != 0 || !match.hasMatch())
        start.fault = QStringLiteral("the IDE ended with status %1 and printed: %2")
                          .arg(ide.exitCode())
                          .arg(QString::fromLocal8Bit(output));
    else if (match.captured(2) != kProgId)
        start.fault =
            QStringLiteral("the IDE loaded \"%1\" instead of %2").arg(match.captured(2), kProgId);
    else if (inProcess != (start.serverPid == 0))
        start.fault = inProcess ? QStringLiteral("a server was started for an add-in in process")
                                : QStringLiteral("no server was started, or its pid was not read");
    else if (test::processRuns(start.serverPid))
        start.fault =
            QStringLiteral("the add-in's server (pid %1) did not end").arg(start.serverPid);
    start.ms = match.captured(1).toDouble();
    return start;
}

// The activation alone: from a client's request for an object of the add-in's connect class to
// the object, the bus starting a server (under X, as for the IDE).
Start activateServer(const test::PrivateBus &bus)
{
    Start start;
    QDBusConnection connection = bus.connection();
    if (connection.interface()->isServiceRegistered(kProgId))
        return {QStringLiteral("a server of %1 runs before the request").arg(kProgId)};
    try {
        AutomationBus client(connection);
        QElapsedTimer clock;
        clock.start();
        const auto addin = client.create(kProgId);
        start.ms = double(clock.nsecsElapsed()) / 1e6;
        start.serverPid = qint64(connection.interface()->servicePid(kProgId).value());
    } catch (...) {
        return {caughtError().description()};
    }
    // Given back its only object, the server ends.
    if (!bench::waitUntil([&] { return !test::processRuns(start.serverPid); }, kWaitMs))
        start.fault =
            QStringLiteral("the add-in's server (pid %1) did not end").arg(start.serverPid);
    return start;
}

// `run` once an iteration, kStarts times, reported as median and max.
void registerRuns(const char *name, const std::function<Start()> &run)
{
    benchmark::RegisterBenchmark(name,
                                 [run](benchmark::State &s) {
                                     for (auto _ : s) {
                                         const Start start = run();
                                         if (!start.fault.isEmpty()) {
                                             s.SkipWithError(qPrintable(start.fault));
                                             break;
                                         }
                                         s.SetIterationTime(start.ms / 1e3);
                                         if (start.toReadyMs > 0)
                                             s.counters["to_ready_ms"] = start.toReadyMs;
                                     }
                                 })
        ->Iterations(1)
        ->Repetitions(kStarts)
        ->ComputeStatistics(
            "max",
            [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly()
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::AddinProfile profile;
    const QString registration = profile.registerServer(QStringLiteral(TW_ADDIN_EXECUTABLE));
    if (!registration.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(registration));
        return 1;
    }
    const VirtualDisplay display;
    if (display.name().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start (Debian package xvfb)\n");
        return 1;
    }
    // The IDE and the servers that the bus starts show their windows there.
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("WAYLAND_DISPLAY");
    const test::PrivateBus bus(bench::AddinProfile::servicesFolder());
    if (!bus.fault().isEmpty()) {
        std::fprintf(stderr, "no private bus: %s\n", qPrintable(bus.fault()));
        return 1;
    }
    registerRuns("BM_IdeStart/addin_process", [&bus] { return startIde(bus, false); });
    registerRuns("BM_IdeStart/in_process", [&bus] { return startIde(bus, true); });
    registerRuns("BM_ServerActivation", [&bus] { return activateServer(bus); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
