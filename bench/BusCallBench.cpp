// One automation call into the add-in's server against the bus's own round trip, side by side in
// one run, on a private bus that starts the real twsnipvault32 on demand (its registration
// included):
//   BM_BarePing                 org.freedesktop.DBus.Peer.Ping to the server's unique name,
//                               waited for in Block mode; libdbus answers it in the server
//                               without reaching the server's code
//   BM_MemberCall               the Count property of a QIexChange, read through AutomationBus
//   BM_MemberCallWithArguments  setSlot(key, value) then getSlot(key): two calls an iteration
// cpu_us is the processor time of a call in the three processes together (this one, the bus
// daemon and the server), every thread counted.
// Two more split the difference between the first two:
//   BM_BarePingWithGui          the ping, waited for as the automation layer waits (the event
//                               loop running, so that the peer can call back)
//   BM_HandMadeMemberCall       the Count get as a hand-made message in Block mode: the server's
//                               side of a member call without the client's layer
#include "AddinProfile.h"

#include "platform/automation/dbus/AutomationBus.h"
#include "platform/automation/dbus/RemoteObject.h"
#include "platform/automation/dbus/TypeLibraryXml.h"
#include "platform/automation/dbus/WireVariant.h"
#include "platform/runtime/PlatformError.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <utility>

using namespace tw;

namespace {

const QString kExchange = QStringLiteral("twSnipvault32.QIexChange");

// A client of the add-in's server, started by the bus for its first object.
struct ExchangeClient
{
    explicit ExchangeClient(const QDBusConnection &connection) : bus(connection)
    {
        exchange = std::dynamic_pointer_cast<RemoteObject>(bus.create(kExchange));
        if (!exchange)
            throw PlatformError(Err::CannotCreateObject,
                                QStringLiteral("%1 came back as no remote object").arg(kExchange));
        exchange->get(QStringLiteral("Count")); // its interface introspected before any timing
        server = exchange->address().busName;
        const qint64 pid = qint64(connection.interface()->servicePid(kExchange).value());
        // The bus daemon gives its own pid for its own name.
        const qint64 daemon = qint64(
            connection.interface()->servicePid(QStringLiteral("org.freedesktop.DBus")).value());
        if (pid <= 0 || daemon <= 0)
            throw PlatformError(Err::AutomationError,
                                QStringLiteral("the bus gives no pid of the server or itself"));
        processes = {QCoreApplication::applicationPid(), pid, daemon};
    }

    AutomationBus bus;
    std::shared_ptr<RemoteObject> exchange;
    QString server;                  // the server's unique name
    std::vector<qint64> processes{}; // this one, the server, the bus daemon
};

// The processor time that the processes have used so far, in microseconds, every thread counted
// (the scheduler's figure in nanoseconds).
double cpuMicroseconds(const std::vector<qint64> &processes)
{
    double total = 0;
    for (const qint64 pid : processes) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
            if (schedstat.open(QIODevice::ReadOnly))
                total += schedstat.readAll().split(' ').value(0).toDouble() / 1e3;
        }
    }
    return total;
}

void expectReply(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw PlatformError(Err::AutomationError, reply.errorMessage());
}

// Makes the call once an iteration; an error ends the benchmark with its description.
void eachIteration(benchmark::State &state, const std::vector<qint64> &processes,
                   const std::function<void()> &call)
{
    const double cpuBefore = cpuMicroseconds(processes);
    for (auto _ : state) {
        try {
            call();
        } catch (...) {
            state.SkipWithError(qPrintable(caughtError().description()));
            break;
        }
    }
    state.counters["cpu_us"] = benchmark::Counter(cpuMicroseconds(processes) - cpuBefore,
                                                  benchmark::Counter::kAvgIterations);
}

void registerBenchmarks(ExchangeClient &client, const QDBusConnection &connection)
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        client.server, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping"));
    const ObjectAddress &at = client.exchange->address();
    const MemberInfo countGet{QStringLiteral("Count"), InvokeKind::PropertyGet, {}, {}};
    QDBusMessage count =
        QDBusMessage::createMethodCall(at.busName, at.path, kExchange, wireMemberName(countGet));
    count.setAutoStartService(false);
    const Variant key(QStringLiteral("Module name"));
    const Variant value(QStringLiteral("basOrders"));

    const std::pair<const char *, std::function<void()>> calls[] = {
        {"BM_BarePing", [=] { expectReply(connection.call(ping, QDBus::Block)); }},
        {"BM_MemberCall", [&client] { client.exchange->get(QStringLiteral("Count")); }},
        {"BM_MemberCallWithArguments",
         [&client, key, value] {
             client.exchange->call(QStringLiteral("setSlot"), {key, value});
             client.exchange->call(QStringLiteral("getSlot"), {key});
         }},
        {"BM_BarePingWithGui", [=] { expectReply(connection.call(ping, QDBus::BlockWithGui)); }},
        {"BM_HandMadeMemberCall", [=] { expectReply(connection.call(count, QDBus::Block)); }},
    };
    for (const auto &[name, call] : calls)
        benchmark::RegisterBenchmark(name, eachIteration, client.processes, call)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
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
    const test::PrivateBus bus(bench::AddinProfile::servicesFolder());
    if (!bus.fault().isEmpty()) {
        std::fprintf(stderr, "no private bus: %s\n", qPrintable(bus.fault()));
        return 1;
    }
    qint64 server = 0;
    try {
        ExchangeClient client(bus.connection());
        server = client.processes[1];
        registerBenchmarks(client, bus.connection());
        benchmark::RunSpecifiedBenchmarks();
    } catch (...) {
        std::fprintf(stderr, "the add-in's server cannot be used: %s\n",
                     qPrintable(caughtError().description()));
        return 1;
    }
    benchmark::Shutdown();
    // Its last object given back, the server ends; it must not outlive the run.
    bench::waitUntil([server] { return !test::processRuns(server); }, 20000);
    if (test::processRuns(server)) {
        std::fprintf(stderr, "the add-in's server (pid %lld) did not end\n",
                     static_cast<long long>(server));
        return 1;
    }
    return 0;
}
