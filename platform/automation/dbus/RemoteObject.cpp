/*
 * Stands in for a peer's object by passing each request, with the stored address, to the shared
 * BusLink.
 */
#include "platform/automation/dbus/RemoteObject.h"

#include "platform/automation/dbus/BusLink.h"
#include "platform/automation/dbus/ExportedObjects.h"

namespace tw {

RemoteObject::RemoteObject(std::shared_ptr<BusLink> link, ObjectAddress address)
    : m_link(std::move(link)), m_address(std::move(address))
{}

RemoteObject::~RemoteObject()
{
    // The count starts at 1 and grows with received(), so a proxy whose object arrived three times
    // gives back 3 at once.
    m_link->giveBack(m_address, m_received, this);
}

QString RemoteObject::interfaceName() const
{
    return ExportedObjects::interfaceOf(m_address.path);
}

std::vector<MemberInfo> RemoteObject::memberInfo() const
{
    return m_link->interfaceInfo(m_address).members;
}

QStringList RemoteObject::memberNames() const
{
    QStringList names;
    for (const MemberInfo &member : memberInfo()) {
        // A name listed for several members is kept once, at its first position.
        if (!names.contains(member.name))
            names.append(member.name);
    }
    return names;
}

Variant RemoteObject::invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args)
{
    return m_link->call(m_address, member, kind, args);
}

} // namespace tw
