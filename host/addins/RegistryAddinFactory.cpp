#include "host/addins/RegistryAddinFactory.h"

#include "platform/automation/ClassRegistry.h"

namespace tw::host {

std::shared_ptr<DispatchObject> RegistryAddinFactory::create(const QString &progId)
{
    auto object = m_registry.create(progId);
    if (!object)
        throw PlatformError(Err::CannotCreateObject);
    return object;
}

} // namespace tw::host
