#pragma once

#include "platform/automation/Dispatch.h"

#include <memory>

namespace tw::test {

// Stands in for the bus between two processes, inside one: a call to the link reaches the dispatch
// object of the other side, and every object that crosses, either way, is carried as the bus
// carries it (see carry()).
class LoopbackLink final : public DispatchObject
{
public:
    explicit LoopbackLink(std::shared_ptr<DispatchObject> remote) : m_remote(std::move(remote)) {}

    const std::shared_ptr<DispatchObject> &remote() const { return m_remote; }

    QStringList memberNames() const override { return m_remote->memberNames(); }
    std::vector<MemberInfo> memberInfo() const override { return m_remote->memberInfo(); }
    QString interfaceName() const override { return m_remote->interfaceName(); }
    Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) override;

private:
    std::shared_ptr<DispatchObject> m_remote;
};

// `value` as it arrives on the other side: a proxy of an object of that side arrives as the
// object itself; any other IDE object arrives as a typed proxy (proxyFor) over a link to its
// dispatch wrapper (dispatchFor); values that hold no object arrive as they are. Error 13 for an
// object that cannot cross.
Variant carry(const Variant &value);

// An IDE object of one side as the other side sees it; T is the interface (vbide::Menu), not a
// class that implements it.
template <typename T> std::shared_ptr<T> across(const std::shared_ptr<T> &object)
{
    return objectArgument<T>(carry(Variant(ObjectRef(object))));
}

} // namespace tw::test
