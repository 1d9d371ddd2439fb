#include "platform/automation/ClassRegistry.h"

#include "platform/runtime/PlatformError.h"

namespace tw {

void ClassRegistry::registerClass(const QString &progId, Factory factory)
{
    for (auto &entry : m_classes) {
        if (entry.first.compare(progId, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(factory);
            return;
        }
    }
    m_classes.emplace_back(progId, std::move(factory));
}

bool ClassRegistry::contains(const QString &progId) const
{
    for (const auto &entry : m_classes) {
        if (entry.first.compare(progId, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::shared_ptr<DispatchObject> ClassRegistry::create(const QString &progId) const
{
    for (const auto &entry : m_classes) {
        if (entry.first.compare(progId, Qt::CaseInsensitive) == 0)
            return entry.second();
    }
    throw PlatformError(Err::CannotCreateObject,
                        QStringLiteral("ActiveX component can't create object: no class is "
                                       "registered as '%1'")
                            .arg(progId));
}

} // namespace tw
