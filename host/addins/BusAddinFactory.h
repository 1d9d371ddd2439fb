#pragma once

#include "host/addins/AddinFactory.h"

#include <QDBusConnection>

#include <chrono>
#include <map>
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
    bool wasGivenUp(const DispatchObject &object) const override;
    // How long a call into an add-in waits before the add-in is pinged, and asked about when
    // it does not answer (5 seconds unless set).
    void setPatience(std::chrono::milliseconds patience);

    AutomationBus &bus() { return *m_bus; }

private:
    void reportEnded(const QString &peer);

    QDBusConnection m_connection;
    std::unique_ptr<AutomationBus> m_bus;
    bool m_environmentSent = false;
    std::map<QString, QString> m_progIds; // by the unique name of the add-in's process
};

} // namespace tw::host
