/*
 * Gives the class registry a factory for each public class. The connect object's factory holds the
 * services by reference, so they must outlive every use of it.
 */
#include "addin/AddinRegistry.h"

#include "addin/twSnip.h"
#include "data/QIexChange.h"
#include "platform/automation/ClassRegistry.h"

namespace tw {

void registerAddinClasses(ClassRegistry &registry, AddinServices &services)
{
    registry.registerClass(QStringLiteral("twSnipvault32.twSnip"),
                           [&services] { return std::make_shared<twSnip>(services); });
    registry.registerClass(QStringLiteral("twSnipvault32.QIexChange"),
                           [] { return std::make_shared<QIexChange>(); });
}

} // namespace tw
