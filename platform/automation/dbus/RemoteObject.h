#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/automation/dbus/WireVariant.h"

#include <memory>

namespace tw {

class BusLink;

// An object of another process, called over the bus by member name. The members and their
// signatures come from the peer's introspection data (fetched once for each of its interfaces),
// so that a wrong call is refused here with the same errors dispatch raises. Giving the proxy up
// gives the peer back its references.
class RemoteObject final : public DispatchObject
{
public:
    // `link` is the bus's state, which outlives the bus while proxies remain.
    RemoteObject(std::shared_ptr<BusLink> link, ObjectAddress address);
    ~RemoteObject() override;
    RemoteObject(const RemoteObject &) = delete;
    RemoteObject &operator=(const RemoteObject &) = delete;

    const ObjectAddress &address() const { return m_address; }
    // The interface named by the object's path.
    QString interfaceName() const override;
    QStringList memberNames() const override;
    std::vector<MemberInfo> memberInfo() const override;
    Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) override;

    // One more reference received from the peer, to give back with the others.
    void received() { ++m_received; }

private:
    std::shared_ptr<BusLink> m_link;
    ObjectAddress m_address;
    quint32 m_received = 1;
};

} // namespace tw
