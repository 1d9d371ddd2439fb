/*
 * Hooks the IDE's objects into an automation bus through two adapters: dispatchFor wraps what
 * leaves this process, and proxyFor types what arrives by its interface name.
 */
#include "platform/ide/remote/IdeOnBus.h"

#include "platform/automation/dbus/AutomationBus.h"
#include "platform/ide/remote/IdeDispatch.h"
#include "platform/ide/remote/IdeProxies.h"

namespace tw::vbide {

void carryIdeObjects(AutomationBus &bus)
{
    bus.setExportAdapter([](const ObjectRef &object) { return dispatchFor(object); });
    bus.setImportAdapter([](const QString &interfaceName, std::shared_ptr<DispatchObject> remote) {
        return proxyFor(interfaceName, std::move(remote));
    });
}

} // namespace tw::vbide
