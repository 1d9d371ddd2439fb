#include "main/TypeLibraryFile.h"

#include "main/AddinModule.h"
#include "main/ServerRegistration.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/dbus/TypeLibraryXml.h"
#include "platform/runtime/MessageBox.h"

#include <QCoreApplication>

namespace tw {

QString typeLibraryXml()
{
    // The classes describe themselves; a module that is never shown makes them.
    StderrMessageBox messages;
    AddinModule addin(messages, QCoreApplication::applicationDirPath());
    ClassRegistry registry;
    addin.registerClasses(registry);
    std::vector<InterfaceInfo> interfaces;
    for (const QString &progId : ServerRegistration::creatableClasses()) {
        const auto object = registry.create(progId);
        interfaces.push_back({object->interfaceName(), object->memberInfo()});
    }
    return introspectionXml(interfaces);
}

} // namespace tw
