/*
 * Carries automation calls between this process and its peers on one D-Bus connection. On the
 * client side, create() and call() build a message, await() runs a nested event loop until the
 * answer comes, and the values pass through fromArgument(), where importFrom() turns addresses
 * into proxies. On the server side, handle() routes an incoming message to introspection, release,
 * creation or dispatch(), and exceptions go back as error replies. Both sides share the export
 * table, the proxy table, the traffic counts per peer and the set of peers that are gone. Since
 * the loop serves other messages during a wait, these tables can change between a request and its
 * answer.
 */
#include "platform/automation/dbus/BusLink.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/dbus/BusNames.h"
#include "platform/automation/dbus/CallSize.h"
#include "platform/automation/dbus/ReceiveLimit.h"
#include "platform/automation/dbus/RemoteObject.h"
#include "platform/automation/dbus/WireErrors.h"
#include "platform/runtime/Logging.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <climits>
#include <csignal>
#include <cstring>
#include <memory>

namespace tw {

namespace {

const QString kFactoryInterface = QStringLiteral("org.tarrowind.Snipvault.ClassFactory");
// Carries only Release, and is offered on exported objects beside the interface of their class.
const QString kObjectInterface = QStringLiteral("org.tarrowind.Snipvault.Object");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The final dot keeps the match to whole name parts: an interface that merely begins with
// "org.freedesktop.DBusX" is not taken for a standard one.
const QString kStandardPrefix = QStringLiteral("org.freedesktop.DBus.");

// The standard interfaces every node has: introspection here, Peer answered by libdbus itself.
// There is no Properties: the properties of a class are methods (see the type library).
const QString kStandardInterfacesXml =
    QStringLiteral("  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
                   "    <method name=\"Introspect\">\n"
                   "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
                   "    </method>\n"
                   "  </interface>\n"
                   "  <interface name=\"org.freedesktop.DBus.Peer\">\n"
                   "    <method name=\"Ping\"/>\n"
                   "    <method name=\"GetMachineId\">\n"
                   "      <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
                   "    </method>\n"
                   "  </interface>\n");
const QString kPeer = QStringLiteral("org.freedesktop.DBus.Peer");
// Ends with a dot so that cutting it off leaves the bare kind:
// "org.freedesktop.DBus.Error.Spawn.ChildExited" becomes "ChildExited" in startFailure().
const QString kSpawnError = QStringLiteral("org.freedesktop.DBus.Error.Spawn.");

// libdbus's "no timeout": a call may show a dialog and wait for the user.
constexpr int kNoTimeout = INT_MAX;

// Joins the parts with a line feed, which can occur neither in a bus name nor in an object path or
// interface name, so two different pairs cannot give the same key. peerGone() also relies on it to
// find the entries of one peer by prefix.
QString key(const QString &busName, const QString &rest)
{
    return busName + u'\n' + rest;
}

PlatformError serverGone(const QString &peer)
{
    return PlatformError(
        Err::RemoteServerUnavailable,
        QStringLiteral("%1 (%2 has left the bus)")
            .arg(PlatformError::standardDescription(Err::RemoteServerUnavailable), peer));
}

// Counts a call in one direction for as long as it runs.
class Counted
{
public:
    explicit Counted(int &count) : m_count(count) { ++m_count; }
    // Counting down in the destructor keeps the balance when the counted call ends by an
    // exception; a count left too high would make isBusy() refuse later calls to that peer.
    ~Counted() { --m_count; }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;

private:
    // Refers into an entry of m_traffic, so that entry must outlive this object; peerGone() leaves
    // m_traffic alone for that reason too.
    int &m_count;
};

// The bus could not start the server of `progId`, or started it and saw it end before it took
// its name: what happened, as the bus reports it, and where the server's messages went.
PlatformError startFailure(const QString &progId, const QDBusError &error)
{
    const QString what = PlatformError::standardDescription(Err::CannotCreateObject);
    const QString where = QStringLiteral(
        "its messages went where the session bus writes its own: under systemd the user "
        "journal (journalctl --user), else the output of the program that started the bus");
    // The status or signal is read from the end of the bus's message: a text ending in "status 3"
    // captures "3". A message that does not end in digits has no match and falls through to the
    // general report at the end.
    const QRegularExpressionMatch number =
        QRegularExpression(QStringLiteral("(-?\\d+)$")).match(error.message());
    // Expects an error name that begins with kSpawnError, which create() has checked before it
    // calls this.
    const QString kind = error.name().mid(kSpawnError.size());
    if (kind == QLatin1String("ChildExited") && number.hasMatch())
        return PlatformError(Err::CannotCreateObject,
                             QStringLiteral("%1: the server of '%2' was started and ended at once "
                                            "with exit status %3; %4")
                                 .arg(what, progId, number.captured(1), where));
    if (kind == QLatin1String("ChildSignaled") && number.hasMatch()) {
        const int signal = number.captured(1).toInt();
        // strsignal() may return null, and its text may be overwritten by a later call, so it is
        // copied into a QString at once.
        const char *name = ::strsignal(signal);
        return PlatformError(Err::CannotCreateObject,
                             QStringLiteral("%1: the server of '%2' was started and ended at once "
                                            "on signal %3 (%4); %5")
                                 .arg(what, progId, QString::number(signal),
                                      name ? QString::fromLocal8Bit(name) : QStringLiteral("?"),
                                      where));
    }
    return PlatformError(Err::CannotCreateObject,
                         QStringLiteral("%1: the server of '%2' could not be started (%3); %4")
                             .arg(what, progId, error.message(), where));
}

} // namespace

// The unique name is kept apart from the connection, because importFrom() and exportFor() compare
// or hand out addresses with it and close() drops the connection.
BusLink::BusLink(const QDBusConnection &connection)
    : m_connection(connection), m_uniqueName(connection.baseService())
{
    WireVariant::registerMetaTypes();
    const char *fault = nullptr;
    if (!keepReading(connection, &fault))
        qCWarning(lcRuntime) << "a message of 63 MiB or more will stop this connection for good:"
                             << fault;
}

// Sends the message and returns the peer's answer. An error reply is returned like any other
// answer, so callers must look at its type; exceptions come only from a closed connection or from
// giving the peer up. Messages from other peers, and from this one, are handled while it waits, so
// a caller must not rely on pointers into the shared tables across this call.
QDBusMessage BusLink::await(const QDBusMessage &message, const QString &peer)
{
    const QDBusPendingCall pending = connection().asyncCall(message, kNoTimeout);
    // A call that could not be sent is finished at once, with the error as its reply, and needs no
    // loop.
    if (pending.isFinished())
        return pending.reply();
    // Waits can nest: a call served inside this loop may itself call out and run a loop of its
    // own. If this answer arrives meanwhile, quit() is noted, but this function returns only after
    // the inner loop has ended.
    QEventLoop loop;
    QDBusPendingCallWatcher answered(pending);
    QObject::connect(&answered, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // After each spell of patience, a ping: a peer busy with a dialog answers it on its bus
    // thread; one that is stopped, stuck or deaf does not.
    QTimer patienceTimer;
    // Single shot, and started again only once a ping has been judged, so one call has at most one
    // ping under way and a ping's watcher is not replaced while its handler runs.
    patienceTimer.setSingleShot(true);
    // The same span serves for the wait and for the ping: with 5 seconds, a peer that answers
    // nothing is asked about after some 10 seconds, 5 of silence and 5 for the ping.
    patienceTimer.setInterval(patience);
    std::unique_ptr<QDBusPendingCallWatcher> ping;
    bool givenUp = false;
    QObject::connect(&patienceTimer, &QTimer::timeout, &loop, [&] {
        // close() may have run during the wait, in which case there is nothing left to ping with.
        if (pending.isFinished() || !m_connection)
            return;
        QDBusMessage pingCall =
            QDBusMessage::createMethodCall(peer, QStringLiteral("/"), kPeer, QStringLiteral("Ping"));
        // The ping is to find out whether the peer is there, so it must not make the bus start a
        // server.
        pingCall.setAutoStartService(false);
        ping = std::make_unique<QDBusPendingCallWatcher>(
            m_connection->asyncCall(pingCall, int(patience.count())));
        QObject::connect(ping.get(), &QDBusPendingCallWatcher::finished, &loop, [&] {
            // Any other error, a timeout of the ping above all, counts as no answer. The two names
            // excepted matter for create(), where the peer is a ProgID that nobody may own until
            // its server is up.
            const QString error = ping->error().name();
            // A name not owned yet belongs to a server the bus is still starting.
            const bool alive = !ping->isError() ||
                               error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                               error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
            // The real answer may have overtaken the ping; then the user is not asked about a peer
            // that has just answered.
            if (pending.isFinished())
                return;
            if (alive || !stillWaiting || stillWaiting(peer)) {
                // Tested again because the answer can arrive while stillWaiting is deciding, if it
                // lets events run.
                if (!pending.isFinished())
                    patienceTimer.start();
                return;
            }
            givenUp = true;
            loop.quit();
        });
    });
    patienceTimer.start();
    // User input is held back, not lost: Qt delivers it once a loop without this flag runs.
    // Timers, repaints and bus messages are served, which the peer's calls back into this process
    // depend on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // An answer that came in while the question was open wins over the decision to give up.
    if (pending.isFinished() || !givenUp)
        return pending.reply();

    // The peer is entered as given up and as gone before peerGivenUp is told, so a handler already
    // sees the final state. Later calls to the same address then fail at the m_gone test in
    // call(). From create() the peer is a ProgID, and create() does not look at m_gone, so the
    // same ProgID can be tried again.
    m_givenUp.insert(peer);
    peerGone(peer);
    if (peerGivenUp)
        peerGivenUp(peer);
    throw PlatformError(
        Err::RemoteServerUnavailable,
        QStringLiteral("%1 (%2 stopped answering and was given up)")
            .arg(PlatformError::standardDescription(Err::RemoteServerUnavailable), peer));
}

void BusLink::close()
{
    // The connection goes first: objects let go by the clearing below may drop proxies in turn,
    // and giveBack() then finds no connection and sends nothing.
    m_connection.reset();
    m_proxies.clear();
    m_exported.clear();
}

// Throws error 462 once close() has run, so code that must stay quiet then, such as giveBack() and
// reply(), tests m_connection itself.
QDBusConnection &BusLink::connection()
{
    if (!m_connection)
        throw PlatformError(
            Err::RemoteServerUnavailable,
            QStringLiteral("%1 (the connection to the bus is closed)")
                .arg(PlatformError::standardDescription(Err::RemoteServerUnavailable)));
    return *m_connection;
}

// Compares calls into the peer with calls from it. One call out gives 1 against 0, so the peer is
// busy. If it calls back while serving that one, the count is 1 against 1 and the code serving the
// callback may call the peer again, which gives 2 against 1: busy once more. isWaitingFor() is
// true in all three states.
bool BusLink::isBusy(const QString &peer) const
{
    const auto found = m_traffic.find(peer);
    return found != m_traffic.end() && found->second.outgoing > found->second.incoming;
}

bool BusLink::isWaitingFor(const QString &peer) const
{
    const auto found = m_traffic.find(peer);
    return found != m_traffic.end() && found->second.outgoing > 0;
}

// ---- client side ----

std::shared_ptr<DispatchObject> BusLink::create(const QString &progId)
{
    // The ProgID doubles as the bus name to call. A name starting with a colon, such as ":1.42",
    // is a connection's unique name; the bus cannot start a server for it, so it is refused here.
    if (!isValidBusName(progId) || progId.startsWith(u':'))
        throw PlatformError(
            Err::CannotCreateObject,
            QStringLiteral("%1: '%2' is not a ProgID")
                .arg(PlatformError::standardDescription(Err::CannotCreateObject), progId));
    // Auto-start stays on, as is the default for a method call, unlike in the other messages built
    // here: this is the one call meant to make the bus start a server.
    QDBusMessage message = QDBusMessage::createMethodCall(
        progId, QStringLiteral("/"), kFactoryInterface, QStringLiteral("CreateObject"));
    message << progId;
    const QDBusMessage answer = await(message, progId);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        // Spawn errors are sorted out first, since they mean that a server is registered but did
        // not come up, while the message further down says that none is registered.
        if (answer.errorName().startsWith(kSpawnError))
            throw startFailure(progId, QDBusError(answer));
        const PlatformError error = creationError(QDBusError(answer));
        if (error.number() == Err::CannotCreateObject)
            throw PlatformError(
                Err::CannotCreateObject,
                QStringLiteral("%1: no server is registered for '%2' (%3)")
                    .arg(PlatformError::standardDescription(Err::CannotCreateObject), progId,
                         answer.errorMessage()));
        throw error;
    }
    if (answer.arguments().size() != 1)
        throw PlatformError(
            Err::AutomationError,
            QStringLiteral("%1 (the server of '%2' answered the creation with %3 "
                           "values instead of one)")
                .arg(PlatformError::standardDescription(Err::AutomationError), progId)
                .arg(answer.arguments().size()));
    const Variant created = fromArgument(answer.arguments().front());
    auto object = std::dynamic_pointer_cast<DispatchObject>(created.toObject());
    if (!object) {
        // With an importAdapter set, the object may arrive wrapped in a typed proxy; callers of
        // create() get the dispatch object behind it.
        if (auto proxy = std::dynamic_pointer_cast<DispatchProxy>(created.toObject()))
            object = proxy->target();
    }
    if (!object)
        throw PlatformError(
            Err::CannotCreateObject,
            QStringLiteral("%1: the server of '%2' gave no object")
                .arg(PlatformError::standardDescription(Err::CannotCreateObject), progId));
    return object;
}

// The result refers into the cache, and peerGone() erases a peer's entries, so it must not be kept
// across a wait. The key holds the interface, not the path: a second object of the same interface
// from the same peer costs no further round trip.
const InterfaceInfo &BusLink::interfaceInfo(const ObjectAddress &address)
{
    const QString interfaceName = ExportedObjects::interfaceOf(address.path);
    const QString cacheKey = key(address.busName, interfaceName);
    if (const auto known = m_interfaces.find(cacheKey); known != m_interfaces.end())
        return known->second;
    if (interfaceName.isEmpty())
        throw PlatformError(Err::ObjectDoesNotSupport,
                            QStringLiteral("%1 (the object %2 of %3 names no interface)")
                                .arg(PlatformError::standardDescription(Err::ObjectDoesNotSupport),
                                     address.path, address.busName));
    QDBusMessage message = QDBusMessage::createMethodCall(
        address.busName, address.path, kIntrospectable, QStringLiteral("Introspect"));
    message.setAutoStartService(false);
    const QDBusMessage answer = await(message, address.busName);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        // The peer may have been marked as gone during the wait, which says more than the error
        // the bus gave.
        if (m_gone.count(address.busName))
            throw serverGone(address.busName);
        throw fromErrorReply(answer);
    }
    const QString xml = answer.arguments().value(0).toString();
    for (InterfaceInfo &info : parseIntrospectionXml(xml)) {
        // emplace() keeps an entry that a call served during the wait may have added under this
        // key, and returns that one.
        if (info.name == interfaceName)
            return m_interfaces.emplace(cacheKey, std::move(info)).first->second;
    }
    throw PlatformError(Err::ObjectDoesNotSupport,
                        QStringLiteral("%1 (%2 describes no interface %3 at %4)")
                            .arg(PlatformError::standardDescription(Err::ObjectDoesNotSupport),
                                 address.busName, interfaceName, address.path));
}

// Refusals come before toArguments(), which exports the objects among the arguments and books
// references for the peer: a call refused earlier leaves none behind. By-reference arguments are
// written back only from a successful answer with the right number of values.
Variant BusLink::call(const ObjectAddress &address, const QString &member, InvokeKind kind,
                      std::vector<Variant> &args)
{
    const QString &peer = address.busName;
    if (m_gone.count(peer))
        throw serverGone(peer);
    // The first use of an interface waits here with the event loop running, so whether the peer is
    // busy is asked only afterwards.
    const InterfaceInfo &info = interfaceInfo(address);
    const MemberInfo *slot = findMember(info.members, member, kind);
    if (!slot)
        throw PlatformError(Err::ObjectDoesNotSupport);
    const MemberInfo target = *slot; // the cache may change while the call runs
    // Too many is refused here; a required one missing is the server's to say, as its
    // dispatch may accept an omitted parameter that the type library declares.
    if (args.size() > target.parameters.size())
        throw PlatformError(Err::WrongArgumentCount);
    checkCallSize(args, QStringLiteral("the call of %1.%2").arg(info.name, target.name));
    if (isBusy(peer))
        throw PlatformError(
            Err::AutomationError,
            QStringLiteral("%1 (%2 is still busy with an earlier call and refused "
                           "this one; try again when it has finished)")
                .arg(PlatformError::standardDescription(Err::AutomationError), info.name));

    QDBusMessage message =
        QDBusMessage::createMethodCall(peer, address.path, info.name, wireMemberName(target));
    message.setAutoStartService(false); // a server that died must not come back empty
    message.setArguments(toArguments(args, peer));
    QDBusMessage answer;
    {
        // The block ends the count before the answer is unpacked, since unpacking may run
        // importAdapter, which should not find the peer busy with a call that is over.
        const Counted running(m_traffic[peer].outgoing);
        answer = await(message, peer);
    }
    if (answer.type() == QDBusMessage::ErrorMessage) {
        // Error 462 can also be about some third process that the peer was using. An error name
        // with this program's own prefix is taken as the peer's own report and passed on; only one
        // without it means that the peer itself cannot be reached.
        const PlatformError error = fromErrorReply(answer);
        // The peer may have left before or after its name's owner change reaches us.
        if (m_gone.count(peer) || (error.number() == Err::RemoteServerUnavailable &&
                                   !answer.errorName().startsWith(errorNamePrefix())))
            throw serverGone(peer);
        throw error;
    }
    const QList<QVariant> values = answer.arguments();
    // The answer holds the return value, if the member has a type, then one value per by-reference
    // parameter in their order, as dispatch() lays them out. A typed member with one by-value and
    // two by-reference parameters gives 1 + 2 = 3.
    int expected = target.type.isEmpty() ? 0 : 1;
    for (const ParameterInfo &p : target.parameters)
        expected += p.byRef ? 1 : 0;
    if (values.size() != expected)
        throw PlatformError(Err::AutomationError,
                            QStringLiteral("%1 (%2.%3 answered with %4 values instead of %5)")
                                .arg(PlatformError::standardDescription(Err::AutomationError),
                                     info.name, target.name)
                                .arg(values.size())
                                .arg(expected));
    int next = 0;
    Variant result;
    if (!target.type.isEmpty())
        result = fromArgument(values.at(next++));
    // The server answers for omitted by-reference parameters as well. With a typed member, three
    // by-reference parameters and one argument passed, values 0 to 3 arrive: 0 is the result, 1
    // goes to args[0], and 2 and 3 are stepped over.
    for (std::size_t i = 0; i < target.parameters.size(); ++i) {
        if (target.parameters[i].byRef && i < args.size())
            args[i] = fromArgument(values.at(next++));
        else if (target.parameters[i].byRef)
            ++next;
    }
    return result;
}

void BusLink::giveBack(const ObjectAddress &address, quint32 count, const RemoteObject *proxy)
{
    const auto found = m_proxies.find(key(address.busName, address.path));
    // importFrom() may already have put a newer proxy for the same address here, after the typed
    // one expired. Comparing the pointers keeps an old proxy on its way out from removing its
    // successor's entry.
    if (found != m_proxies.end() && found->second.remote == proxy)
        m_proxies.erase(found);
    if (!m_connection || m_gone.count(address.busName))
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(
        address.busName, address.path, kObjectInterface, QStringLiteral("Release"));
    message.setAutoStartService(false);
    message << count;
    // Sent without waiting for an answer, so giving an object back does not run the event loop.
    if (!m_connection->send(message))
        qCWarning(lcRuntime) << "could not give back" << address.path << "to" << address.busName;
}

// ---- values with objects ----

ObjectAddress BusLink::exportFor(const ObjectRef &object, const QString &peer)
{
    ObjectRef original = object;
    // A typed proxy is taken apart first, so that the object behind it is recognised in the tests
    // that follow.
    if (const auto proxy = std::dynamic_pointer_cast<DispatchProxy>(original))
        original = proxy->target();
    // The receiver gets the owner's address and talks to the owner directly, not by way of this
    // process.
    if (const auto remote = std::dynamic_pointer_cast<RemoteObject>(original))
        return remote->address(); // passed on as the object it stands for
    auto dispatch = std::dynamic_pointer_cast<DispatchObject>(original);
    // An object without an interface name cannot be exported as it is, since importers read the
    // interface out of the path with interfaceOf(); the adapter supplies a dispatch object that
    // has one.
    if ((!dispatch || dispatch->interfaceName().isEmpty()) && exportAdapter)
        dispatch = exportAdapter(original);
    const QString path = m_exported.add(original, dispatch, peer);
    // A peer that dies sends no Release, so it is watched from its first export on, and peerGone()
    // then drops its references. Later exports to it find it in m_watched and do not ask again.
    if (!m_watched.count(peer)) {
        m_watched.insert(peer);
        if (watchPeer)
            watchPeer(peer);
    }
    return {m_uniqueName, path};
}

ObjectRef BusLink::importFrom(const ObjectAddress &address)
{
    // An object of this process that comes home turns back into the original, not into a proxy
    // that would call this process over the bus.
    if (address.busName == m_uniqueName) {
        const ExportedObjects::Entry *entry = m_exported.find(address.path);
        if (!entry)
            throw PlatformError(
                Err::AutomationError,
                QStringLiteral("%1 (this process has no object %2 any more)")
                    .arg(PlatformError::standardDescription(Err::AutomationError), address.path));
        return entry->original;
    }
    const QString cacheKey = key(address.busName, address.path);
    if (const auto known = m_proxies.find(cacheKey); known != m_proxies.end()) {
        if (ObjectRef typed = known->second.typed.lock()) {
            // Every transfer books another reference at the owner, so the proxy counts each
            // arrival too; giveBack() later returns the whole number at once.
            known->second.remote->received();
            return typed;
        }
        m_proxies.erase(known);
    }
    // Comes after the search: a proxy still in use is handed out even if its peer is gone, but no
    // new one is made for such a peer.
    if (m_gone.count(address.busName))
        throw serverGone(address.busName);
    // shared_from_this() requires that the link itself is held by a shared_ptr.
    auto remote = std::make_shared<RemoteObject>(shared_from_this(), address);
    ObjectRef typed;
    if (importAdapter)
        typed = importAdapter(ExportedObjects::interfaceOf(address.path), remote);
    if (!typed)
        typed = remote;
    // The table holds the typed object weakly and the remote one as a plain pointer. An
    // importAdapter must therefore return an object that keeps `remote` alive, because received()
    // is called through that pointer for as long as the typed object can be locked.
    m_proxies[cacheKey] = {typed, remote.get()};
    if (!m_watched.count(address.busName)) {
        m_watched.insert(address.busName);
        if (watchPeer)
            watchPeer(address.busName);
    }
    return typed;
}

QList<QVariant> BusLink::toArguments(const std::vector<Variant> &values, const QString &peer)
{
    QList<QVariant> arguments;
    arguments.reserve(qsizetype(values.size()));
    const ObjectExporter exporter = [&](const ObjectRef &o) { return exportFor(o, peer); };
    for (const Variant &value : values)
        arguments.append(toWire(value, exporter).toArgument());
    return arguments;
}

Variant BusLink::fromArgument(const QVariant &argument)
{
    return fromWire(WireVariant::fromArgument(argument),
                    [this](const ObjectAddress &a) { return importFrom(a); });
}

// ---- server side ----

void BusLink::reply(const QDBusMessage &call, const QList<QVariant> &values)
{
    // The connection may have been closed while the call ran, and a caller may have marked its
    // message as wanting no reply.
    if (m_connection && call.isReplyRequired())
        m_connection->send(call.createReply(values));
}

// The order of the tests matters: the standard interfaces and Release are valid on an object's
// path but are not members of its class, so they must be taken out before the path is looked up
// and dispatch() compares the interface.
void BusLink::handle(const QDBusMessage &message)
{
    const QString &peer = message.service();
    try {
        if (message.interface().startsWith(kStandardPrefix)) {
            answerStandard(message);
            return;
        }
        if (message.interface() == kObjectInterface &&
            message.member() == QLatin1String("Release")) {
            releaseFrom(message);
            return;
        }
        if (message.path() == QLatin1String("/")) {
            if (message.member() == QLatin1String("CreateObject") &&
                (message.interface().isEmpty() || message.interface() == kFactoryInterface)) {
                createFor(message);
                return;
            }
            throw PlatformError(
                Err::ObjectDoesNotSupport,
                QStringLiteral("%1 (the root object has no member '%2')")
                    .arg(PlatformError::standardDescription(Err::ObjectDoesNotSupport),
                         message.member()));
        }
        const ExportedObjects::Entry *entry = m_exported.find(message.path());
        if (!entry) {
            if (m_connection && message.isReplyRequired())
                m_connection->send(message.createErrorReply(
                    QDBusError::UnknownObject,
                    QStringLiteral("There is no object %1 in this process (released, or never "
                                   "created)")
                        .arg(message.path())));
            return;
        }
        // Counted against the outgoing calls in isBusy(), so that code run by this call may call
        // back into the peer that is waiting for it.
        const Counted serving(m_traffic[peer].incoming);
        // The member called may run the event loop, and a Release served there can remove the
        // entry. The copy holds the object until the call has returned.
        const ExportedObjects::Entry held = *entry; // the table may change while the call runs
        dispatch(message, held);
    } catch (...) {
        if (m_connection && message.isReplyRequired())
            m_connection->send(errorReply(message, caughtError()));
    }
}

void BusLink::createFor(const QDBusMessage &message)
{
    const QString progId = message.arguments().value(0).toString();
    if (message.signature() != QLatin1String("s"))
        throw PlatformError(
            Err::InvalidCall,
            QStringLiteral("%1 (CreateObject takes one string, the ProgID, not "
                           "'%2')")
                .arg(PlatformError::standardDescription(Err::InvalidCall), message.signature()));
    // The name the message was sent to does not matter, only the ProgID in it, so each request is
    // checked against the registry.
    if (!registry || !registry->contains(progId))
        throw PlatformError(
            Err::CannotCreateObject,
            QStringLiteral("%1: this server has no class '%2'")
                .arg(PlatformError::standardDescription(Err::CannotCreateObject), progId));
    const Variant created(ObjectRef(registry->create(progId)));
    // Converting the result exports it for the caller; that entry in the table keeps the new
    // object alive once this function has returned.
    reply(message, toArguments({created}, message.service()));
}

void BusLink::dispatch(const QDBusMessage &message, const ExportedObjects::Entry &entry)
{
    const std::shared_ptr<DispatchObject> &object = entry.dispatch;
    const QString interfaceName = object->interfaceName();
    // D-Bus lets a method call leave out its interface; such a call is matched by member name
    // alone.
    if (!message.interface().isEmpty() && message.interface() != interfaceName) {
        if (m_connection && message.isReplyRequired())
            m_connection->send(message.createErrorReply(
                QDBusError::UnknownInterface,
                QStringLiteral("The object %1 is a %2, not a %3")
                    .arg(message.path(), interfaceName, message.interface())));
        return;
    }
    const MemberInfo *slot = servedMember(*object, message.member());
    if (!slot) {
        if (m_connection && message.isReplyRequired())
            m_connection->send(message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("%1 has no member '%2'").arg(interfaceName, message.member())));
        return;
    }
    std::vector<Variant> args;
    for (const QVariant &argument : message.arguments())
        args.push_back(fromArgument(argument));
    checkCallSize(args, QStringLiteral("the call of %1.%2").arg(interfaceName, slot->name));
    // invoke() changes `args` in place, and the by-reference results are collected from there
    // afterwards.
    Variant result = object->invoke(slot->name, slot->kind, args);

    std::vector<Variant> outs;
    if (!slot->type.isEmpty())
        outs.push_back(std::move(result));
    for (std::size_t i = 0; i < slot->parameters.size(); ++i) {
        // An omitted parameter still gets a place in the answer, since call() counts one value for
        // each by-reference parameter of the type library.
        if (slot->parameters[i].byRef)
            outs.push_back(i < args.size() ? args[i] : Variant::missing());
    }
    reply(message, toArguments(outs, message.service()));
}

const MemberInfo *BusLink::servedMember(const DispatchObject &object, const QString &wireName)
{
    // Every object of a class has the class's members: their wire names are worked out once.
    const QString interfaceName = object.interfaceName();
    auto table = m_servedMembers.find(interfaceName);
    if (table == m_servedMembers.end()) {
        std::map<QString, MemberInfo> byWireName;
        for (MemberInfo &member : object.memberInfo())
            byWireName.emplace(wireMemberName(member).toCaseFolded(), std::move(member));
        table = m_servedMembers.emplace(interfaceName, std::move(byWireName)).first;
    }
    const auto found = table->second.find(wireName.toCaseFolded());
    return found == table->second.end() ? nullptr : &found->second;
}

void BusLink::releaseFrom(const QDBusMessage &message)
{
    if (message.signature() != QLatin1String("u"))
        throw PlatformError(
            Err::InvalidCall,
            QStringLiteral("%1 (Release takes one count of the references given back, of D-Bus "
                           "type 'u', not '%2')")
                .arg(PlatformError::standardDescription(Err::InvalidCall), message.signature()));
    const quint32 count = message.arguments().value(0).toUInt();
    // Noted before the release, so that afterRelease() reports only the step from some objects to
    // none. A Release that finds the table already empty does not raise lastObjectReleased again.
    const bool hadObjects = !m_exported.empty();
    // The sender's name goes along, so a peer gives back references booked for itself and not
    // those of another holder.
    m_exported.release(message.path(), message.service(), count);
    afterRelease(hadObjects);
    reply(message, {});
}

void BusLink::afterRelease(bool hadObjects)
{
    if (hadObjects && m_exported.empty() && lastObjectReleased)
        lastObjectReleased();
}

void BusLink::peerGone(const QString &peer)
{
    // Must come before the exports are released: objects freed by that may hold proxies of this
    // very peer, and giveBack() then sends nothing to a name that is gone.
    m_gone.insert(peer);
    m_watched.erase(peer);
    // m_traffic stays: a call into the peer may still wait for its error, counted there.
    for (auto it = m_interfaces.begin(); it != m_interfaces.end();) {
        // The line feed ends the name, so the departure of ":1.5" does not also erase what is
        // cached for ":1.50".
        if (it->first.startsWith(peer + u'\n'))
            it = m_interfaces.erase(it);
        else
            ++it;
    }
    const bool hadObjects = !m_exported.empty();
    m_exported.releasePeer(peer);
    afterRelease(hadObjects);
}

void BusLink::answerStandard(const QDBusMessage &message)
{
    if (!m_connection || !message.isReplyRequired())
        return;
    if (message.interface() != kIntrospectable) {
        const QString why =
            message.interface() == kProperties
                ? QStringLiteral(": the properties of its class are methods (a Property Get "
                                 "under its own name, Let and Set as let_<name> and set_<name>)")
                : QString();
        m_connection->send(message.createErrorReply(
            QDBusError::UnknownInterface, QStringLiteral("The object %1 has no interface %2%3")
                                              .arg(message.path(), message.interface(), why)));
        return;
    }
    if (message.member() != QLatin1String("Introspect")) {
        m_connection->send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("%1 has no member '%2'").arg(kIntrospectable, message.member())));
        return;
    }
    const QString xml = introspect(message.path());
    // An empty text is how introspect() says that nothing lives at the path.
    if (xml.isEmpty()) {
        m_connection->send(message.createErrorReply(
            QDBusError::UnknownObject,
            QStringLiteral("There is no object %1 in this process (released, or never created)")
                .arg(message.path())));
        return;
    }
    m_connection->send(message.createReply(xml));
}

// Describes three kinds of node: the root with the class factory, an exported object with its own
// interface and Release, and a path in between that only has children. The root is described even
// when it has neither registry nor children; any other path with no interfaces and no children
// gives an empty string.
QString BusLink::introspect(const QString &path) const
{
    QString interfaces;
    if (path == QLatin1String("/") && registry) {
        interfaces = QStringLiteral("  <interface name=\"%1\">\n"
                                    "    <method name=\"CreateObject\">\n"
                                    "      <arg name=\"progId\" type=\"s\" direction=\"in\"/>\n"
                                    "      <arg name=\"object\" type=\"%2\" direction=\"out\"/>\n"
                                    "    </method>\n"
                                    "  </interface>\n")
                         .arg(kFactoryInterface, WireVariant::signature());
    } else if (const ExportedObjects::Entry *entry = m_exported.find(path)) {
        try {
            interfaces =
                interfaceXml({entry->dispatch->interfaceName(), entry->dispatch->memberInfo()}) +
                QStringLiteral("  <interface name=\"%1\">\n"
                               "    <method name=\"Release\">\n"
                               "      <arg name=\"count\" type=\"u\" direction=\"in\"/>\n"
                               "    </method>\n"
                               "  </interface>\n")
                    .arg(kObjectInterface);
        } catch (...) {
            qCWarning(lcRuntime) << "no type information for" << path
                                 << caughtError().description();
        }
    }
    const QStringList children = m_exported.childNodes(path);
    if (path != QLatin1String("/") && interfaces.isEmpty() && children.isEmpty())
        return {};
    QString xml = QStringLiteral(
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
        "<node>\n");
    xml += interfaces + kStandardInterfacesXml;
    // Children are named relative to this node, which lets a bus browser walk from the root down
    // to the objects.
    for (const QString &child : children)
        xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(child);
    xml += QStringLiteral("</node>\n");
    return xml;
}

} // namespace tw
