#include "platform/automation/dbus/AutomationBus.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/dbus/BusLink.h"

#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>

namespace tw {

// Every object path of this process reaches the link.
class AutomationBus::Served final : public QDBusVirtualObject
{
public:
    explicit Served(std::shared_ptr<BusLink> link) : m_link(std::move(link)) {}

    // Never asked: the link answers Introspect itself, so that the document lists the child
    // nodes and no Properties interface that would not work.
    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        m_link->handle(message); // Peer's Ping is libdbus's own and never arrives here
        return true;
    }

private:
    std::shared_ptr<BusLink> m_link;
};

AutomationBus::AutomationBus(const QDBusConnection &connection, QObject *parent)
    : QObject(parent), m_link(std::make_shared<BusLink>(connection)),
      m_served(std::make_unique<Served>(m_link))
{
    // One subscription, made before any peer is known, hears every peer that leaves: watching
    // peer by peer would block on Qt D-Bus's own thread from inside a call being served.
    m_link->connection().connect(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
        SLOT(nameOwnerChanged(QString, QString, QString)));
    m_link->watchPeer = [this](const QString &peer) { m_watched.insert(peer); };
    m_link->lastObjectReleased = [this] { emit lastObjectReleased(); };
    m_link->peerGivenUp = [this](const QString &peer) {
        m_watched.erase(peer);
        emit peerVanished(peer);
    };
    m_link->connection().registerVirtualObject(QStringLiteral("/"), m_served.get(),
                                               QDBusConnection::SubPath);
}

AutomationBus::~AutomationBus()
{
    if (m_link->isOpen())
        m_link->connection().unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    m_link->watchPeer = nullptr;
    m_link->lastObjectReleased = nullptr;
    m_link->peerGivenUp = nullptr;
    m_link->stillWaiting = nullptr;
    m_link->close();
}

void AutomationBus::setExportAdapter(ExportAdapter adapter)
{
    m_link->exportAdapter = std::move(adapter);
}

void AutomationBus::setImportAdapter(ImportAdapter adapter)
{
    m_link->importAdapter = std::move(adapter);
}

void AutomationBus::setPatience(std::chrono::milliseconds patience,
                                std::function<bool(const QString &peer)> stillWaiting)
{
    m_link->patience = patience;
    m_link->stillWaiting = std::move(stillWaiting);
}

QString AutomationBus::uniqueName() const
{
    return m_link->uniqueName();
}

std::shared_ptr<DispatchObject> AutomationBus::create(const QString &progId)
{
    return m_link->create(progId);
}

bool AutomationBus::serve(const ClassRegistry &registry, const QStringList &progIds, QString *fault)
{
    m_link->registry = &registry;
    QDBusConnectionInterface *bus = m_link->connection().interface();
    for (const QString &progId : progIds) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus->registerService(progId, QDBusConnectionInterface::DontQueueService,
                                 QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
            if (fault)
                *fault =
                    reply.isValid()
                        ? QStringLiteral("the bus name %1 is owned by another process").arg(progId)
                        : QStringLiteral("the bus name %1 could not be taken: %2")
                              .arg(progId, reply.error().message());
            return false;
        }
        m_servedNames.append(progId);
    }
    return true;
}

void AutomationBus::withdraw()
{
    QDBusConnectionInterface *bus = m_link->connection().interface();
    for (const QString &progId : std::as_const(m_servedNames))
        bus->unregisterService(progId);
    m_servedNames.clear();
}

std::size_t AutomationBus::exportedCount() const
{
    return m_link->exportedCount();
}

bool AutomationBus::hasLeft(const QString &peer) const
{
    return m_link->hasLeft(peer);
}

bool AutomationBus::wasGivenUp(const QString &peer) const
{
    return m_link->wasGivenUp(peer);
}

bool AutomationBus::isBusy(const QString &peer) const
{
    return m_link->isBusy(peer);
}

bool AutomationBus::isWaitingFor(const QString &peer) const
{
    return m_link->isWaitingFor(peer);
}

const InterfaceInfo &AutomationBus::interfaceInfo(const ObjectAddress &address)
{
    return m_link->interfaceInfo(address);
}

void AutomationBus::nameOwnerChanged(const QString &name, const QString &oldOwner,
                                     const QString &newOwner)
{
    if (!newOwner.isEmpty() || oldOwner.isEmpty() || !m_watched.erase(name))
        return;
    m_link->peerGone(name);
    emit peerVanished(name);
}

} // namespace tw
