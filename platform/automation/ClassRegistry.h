#pragma once

#include "platform/automation/Dispatch.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tw {

// Creatable classes by ProgID (found without regard to case), as the system's class registry
// offers them to a host.
class ClassRegistry
{
public:
    using Factory = std::function<std::shared_ptr<DispatchObject>()>;

    void registerClass(const QString &progId, Factory factory);
    bool contains(const QString &progId) const;
    // A new object of the class; error 429 when no class has that ProgID.
    std::shared_ptr<DispatchObject> create(const QString &progId) const;

private:
    std::vector<std::pair<QString, Factory>> m_classes;
};

} // namespace tw
