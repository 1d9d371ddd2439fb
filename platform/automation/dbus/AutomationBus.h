#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/automation/dbus/TypeLibraryXml.h"
#include "platform/automation/dbus/WireVariant.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

namespace tw {

class BusLink;
class ClassRegistry;

// Automation between processes over one D-Bus connection, in both directions: objects of this
// process are exported when they are passed to another process and kept alive while it holds
// them; objects of other processes arrive as proxies whose calls go over the bus. Calls wait with
// the event loop running (so that the peer's calls back into this process are served and windows
// repaint) and without a time limit, since a call may show a dialog. A second call into a peer
// that is still busy with one from this process is refused, as calls into a busy server are.
//
// Objects are created by ProgID from a server that owns the ProgID as its bus name (the bus
// starts a registered server on demand); a server serves its class registry under its names.
//
// Typed objects (the IDE's C++ interfaces) travel through adapters: `exportAdapter` gives a
// dispatch object for a typed one, `importAdapter` a typed proxy for a remote dispatch object.
class AutomationBus : public QObject
{
    Q_OBJECT

public:
    using ExportAdapter = std::function<std::shared_ptr<DispatchObject>(const ObjectRef &object)>;
    using ImportAdapter = std::function<ObjectRef(const QString &interfaceName,
                                                  std::shared_ptr<DispatchObject> remote)>;

    explicit AutomationBus(const QDBusConnection &connection, QObject *parent = nullptr);
    ~AutomationBus() override;
    AutomationBus(const AutomationBus &) = delete;
    AutomationBus &operator=(const AutomationBus &) = delete;

    void setExportAdapter(ExportAdapter adapter);
    void setImportAdapter(ImportAdapter adapter);
    // A call that has waited `patience` (5 seconds unless set) pings its peer; a peer that does
    // not answer the ping within as long either is `stillWaiting` asked about: true waits on,
    // false gives the peer up (the call ends with 462, the peer counts as gone and
    // peerVanished is told). Without the handler, calls wait on for good.
    void setPatience(std::chrono::milliseconds patience,
                     std::function<bool(const QString &peer)> stillWaiting);

    // This process's unique name on the bus.
    QString uniqueName() const;
    // A new object of the class `progId` from the server that owns that name, started by the bus
    // if need be: error 429 when no server is registered or it cannot be started.
    std::shared_ptr<DispatchObject> create(const QString &progId);

    // Serves the classes of `registry` under each ProgID of `progIds` as a bus name; false (with
    // the reason in `fault`) when a name is owned by another process.
    bool serve(const ClassRegistry &registry, const QStringList &progIds, QString *fault);
    // Gives up the names that serve(): a client that asks for one of the classes from now on
    // gets a fresh server. The objects held stay reachable.
    void withdraw();
    // Objects of this process that other processes hold.
    std::size_t exportedCount() const;
    // Whether the peer has left the bus since this process used or served it.
    bool hasLeft(const QString &peer) const;
    // Whether this process gave the peer up because it stopped answering.
    bool wasGivenUp(const QString &peer) const;
    // Whether a call into the peer is in flight that is not serving a call of the peer's.
    bool isBusy(const QString &peer) const;
    // Whether any call into the peer waits for its answer.
    bool isWaitingFor(const QString &peer) const;
    // The interface's type information of an object of a peer (introspected once per peer and
    // interface).
    const InterfaceInfo &interfaceInfo(const ObjectAddress &address);

signals:
    // The last object that other processes held was released, or its holder left the bus.
    void lastObjectReleased();
    // A peer whose objects this process uses, or who holds objects of this process, left the bus
    // or was given up.
    void peerVanished(const QString &uniqueName);

private slots:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    class Served;

    std::shared_ptr<BusLink> m_link;
    std::unique_ptr<Served> m_served;
    std::set<QString> m_watched; // peers that hold or own objects
    QStringList m_servedNames;
};

} // namespace tw
