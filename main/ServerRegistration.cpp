#include "main/ServerRegistration.h"

#include "platform/automation/dbus/ServiceFiles.h"

namespace tw::ServerRegistration {

QStringList creatableClasses()
{
    return {QStringLiteral("twSnipvault32.twSnip"), QStringLiteral("twSnipvault32.QIexChange")};
}

QStringList registerServer(const QString &executablePath)
{
    QStringList written;
    for (const QString &progId : creatableClasses())
        written.append(ServiceFiles::writeServiceFile(progId, executablePath,
                                                      {QString::fromLatin1(kServerArgument)}));
    return written;
}

QStringList unregisterServer()
{
    QStringList removed;
    for (const QString &progId : creatableClasses()) {
        if (ServiceFiles::removeServiceFile(progId))
            removed.append(ServiceFiles::filePath(progId));
    }
    return removed;
}

} // namespace tw::ServerRegistration
