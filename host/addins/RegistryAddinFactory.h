#pragma once

#include "host/addins/AddinFactory.h"

namespace tw {
class ClassRegistry;
}

namespace tw::host {

// Creates add-ins in this process from the classes registered in a class registry.
class RegistryAddinFactory final : public AddinFactory
{
public:
    explicit RegistryAddinFactory(const ClassRegistry &registry) : m_registry(registry) {}

    std::shared_ptr<DispatchObject> create(const QString &progId) override;

private:
    const ClassRegistry &m_registry;
};

} // namespace tw::host
