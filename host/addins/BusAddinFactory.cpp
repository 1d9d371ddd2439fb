#include "host/addins/BusAddinFactory.h"

#include "platform/automation/dbus/ActivationEnvironment.h"
#include "platform/automation/dbus/AutomationBus.h"
#include "platform/automation/dbus/RemoteObject.h"
#include "platform/ide/remote/IdeOnBus.h"
#include "platform/runtime/Logging.h"

#include <QDBusError>

#include <QTimer>

namespace tw::host {

BusAddinFactory::BusAddinFactory(const QDBusConnection &connection)
    : m_connection(connection), m_bus(std::make_unique<AutomationBus>(connection))
{
    vbide::carryIdeObjects(*m_bus);
    QObject::connect(
        m_bus.get(), &AutomationBus::peerVanished, m_bus.get(),
        [this](const QString &peer) { reportEnded(peer); }, Qt::QueuedConnection);
    setPatience(std::chrono::seconds(5));
}

void BusAddinFactory::setPatience(std::chrono::milliseconds patience)
{
    m_bus->setPatience(patience, [this](const QString &peer) {
        const auto found = m_progIds.find(peer);
        return keepWaiting(found == m_progIds.end() ? peer : found->second);
    });
}

// After the call that was waiting for the add-in has ended with its own error, so that the user
// reads first what failed, then that the add-in was unloaded.
void BusAddinFactory::reportEnded(const QString &peer)
{
    if (m_bus->isWaitingFor(peer)) {
        QTimer::singleShot(10, m_bus.get(), [this, peer] { reportEnded(peer); });
        return;
    }
    addinEnded();
}

BusAddinFactory::~BusAddinFactory() = default;

std::shared_ptr<DispatchObject> BusAddinFactory::create(const QString &progId)
{
    if (!m_connection.isConnected())
        throw PlatformError(Err::CannotCreateObject,
                            QStringLiteral("%1: there is no session bus (%2)")
                                .arg(PlatformError::standardDescription(Err::CannotCreateObject),
                                     m_connection.lastError().message()));
    // A server started by the bus gets the bus's environment: without this session's display
    // it could not show a dialog.
    if (!m_environmentSent) {
        const QString refused = updateActivationEnvironment(m_connection, activationVariables());
        if (!refused.isEmpty())
            qCWarning(lcAddin) << "the bus kept its activation environment:" << refused;
        m_environmentSent = true;
    }
    auto object = m_bus->create(progId);
    if (const auto *remote = dynamic_cast<const RemoteObject *>(object.get()))
        m_progIds[remote->address().busName] = progId;
    return object;
}

bool BusAddinFactory::isRunning(const DispatchObject &object) const
{
    const auto *remote = dynamic_cast<const RemoteObject *>(&object);
    return !remote || !m_bus->hasLeft(remote->address().busName);
}

bool BusAddinFactory::wasGivenUp(const DispatchObject &object) const
{
    const auto *remote = dynamic_cast<const RemoteObject *>(&object);
    return remote && m_bus->wasGivenUp(remote->address().busName);
}

} // namespace tw::host
