#pragma once

#include "host/addins/AddinFactory.h"

#include <QDBusConnection>

#include <memory>

namespace tw {
class AutomationBus;
}

namespace tw::host {

// Creates add-ins in their own processes over the session bus: the bus starts the server
// registered for the ProgID, with this session's display and profile folders. The IDE's objects
// travel to the add-in by reference and its calls come back to this process.
class BusAddinFactory final : public AddinFactory
{
public:
    explicit BusAddinFactory(const QDBusConnection &connection);
    ~BusAddinFactory() override;

    std::shared_ptr<DispatchObject> create(const QString &progId) override;
    bool isRunning(const DispatchObject &object) const override;

    AutomationBus &bus() { return *m_bus; }

private:
    void reportEnded(const QString &peer);

    QDBusConnection m_connection;
    std::unique_ptr<AutomationBus> m_bus;
    bool m_environmentSent = false;
};

} // namespace tw::host
