#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/automation/dbus/ExportedObjects.h"
#include "platform/automation/dbus/TypeLibraryXml.h"
#include "platform/automation/dbus/WireVariant.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace tw {

class ClassRegistry;
class RemoteObject;

// The state of automation over one bus connection, shared by the bus object and every proxy it
// made, so that a proxy that outlives the bus fails cleanly instead of reaching freed memory.
// Everything runs on the connection's thread.
class BusLink : public std::enable_shared_from_this<BusLink>
{
public:
    using ExportAdapter = std::function<std::shared_ptr<DispatchObject>(const ObjectRef &object)>;
    using ImportAdapter = std::function<ObjectRef(const QString &interfaceName,
                                                  std::shared_ptr<DispatchObject> remote)>;
    // Told of every peer that comes to hold an object of this process or to own one used here.
    std::function<void(const QString &peer)> watchPeer;
    // Told when the last object held by other processes is given back.
    std::function<void()> lastObjectReleased;
    // Asked when a call has waited `patience` and the peer did not answer a ping within as long
    // either (a peer that shows a dialog still answers pings): true waits on, false gives the
    // peer up; the call ends with 462 and the peer counts as gone. Without it, calls wait on.
    std::function<bool(const QString &peer)> stillWaiting;
    std::chrono::milliseconds patience{5000};
    // Told after a peer was given up.
    std::function<void(const QString &peer)> peerGivenUp;

    explicit BusLink(const QDBusConnection &connection);

    void close(); // the bus is gone: proxies fail with 462 and give nothing back
    bool isOpen() const { return m_connection.has_value(); }
    QDBusConnection &connection();
    const QString &uniqueName() const { return m_uniqueName; }

    ExportAdapter exportAdapter;
    ImportAdapter importAdapter;
    const ClassRegistry *registry = nullptr; // the classes served, when serving

    // Client side.
    std::shared_ptr<DispatchObject> create(const QString &progId);
    Variant call(const ObjectAddress &address, const QString &member, InvokeKind kind,
                 std::vector<Variant> &args);
    const InterfaceInfo &interfaceInfo(const ObjectAddress &address);
    void giveBack(const ObjectAddress &address, quint32 count, const RemoteObject *proxy);
    bool isBusy(const QString &peer) const;
    bool isWaitingFor(const QString &peer) const;
    bool hasLeft(const QString &peer) const { return m_gone.count(peer) != 0; }
    bool wasGivenUp(const QString &peer) const { return m_givenUp.count(peer) != 0; }

    // Server side: answers a call that reached an object of this process.
    void handle(const QDBusMessage &message);
    // The introspection document of `path`: its interfaces, the standard ones and the child
    // nodes on the way to exported objects; empty when nothing lives at or below the path.
    QString introspect(const QString &path) const;
    std::size_t exportedCount() const { return m_exported.size(); }

    // A peer left the bus: it holds nothing, and its objects cannot be called any more.
    void peerGone(const QString &peer);

private:
    struct Proxy
    {
        std::weak_ptr<Object> typed;
        RemoteObject *remote; // alive while `typed` is
    };
    struct Traffic
    {
        int outgoing = 0; // calls from here into the peer, waiting for their reply
        int incoming = 0; // calls from the peer being answered here
    };

    // Sends the call and waits for its answer with the event loop running, without a time
    // limit but with the patience above.
    QDBusMessage await(const QDBusMessage &message, const QString &peer);
    ObjectAddress exportFor(const ObjectRef &object, const QString &peer);
    ObjectRef importFrom(const ObjectAddress &address);
    QList<QVariant> toArguments(const std::vector<Variant> &values, const QString &peer);
    Variant fromArgument(const QVariant &argument);
    void reply(const QDBusMessage &call, const QList<QVariant> &values);
    void createFor(const QDBusMessage &message);
    void dispatch(const QDBusMessage &message, const ExportedObjects::Entry &entry);
    void releaseFrom(const QDBusMessage &message);
    void answerStandard(const QDBusMessage &message);
    const MemberInfo *servedMember(const DispatchObject &object, const QString &wireName);
    void afterRelease(bool hadObjects);

    std::optional<QDBusConnection> m_connection;
    QString m_uniqueName;
    ExportedObjects m_exported;
    std::map<QString, Proxy> m_proxies;            // by bus name + path
    std::map<QString, InterfaceInfo> m_interfaces; // by bus name + interface name
    std::map<QString, Traffic> m_traffic;
    // The members of each class served, by folded wire name.
    std::map<QString, std::map<QString, MemberInfo>> m_servedMembers;
    std::set<QString> m_gone;
    std::set<QString> m_givenUp;
    std::set<QString> m_watched;
};

} // namespace tw
