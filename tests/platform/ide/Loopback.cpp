#include "Loopback.h"

#include "platform/ide/remote/IdeDispatch.h"
#include "platform/ide/remote/IdeProxies.h"

namespace tw::test {

Variant LoopbackLink::invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args)
{
    std::vector<Variant> sent;
    for (const Variant &arg : args)
        sent.push_back(carry(arg));
    return carry(m_remote->invoke(member, kind, sent));
}

Variant carry(const Variant &value)
{
    if (!value.isObject() || !value.toObject())
        return value;
    const ObjectRef object = value.toObject();
    if (const auto *proxy = dynamic_cast<const DispatchProxy *>(object.get())) {
        const auto link = std::dynamic_pointer_cast<LoopbackLink>(proxy->target());
        const auto exposed =
            link ? std::dynamic_pointer_cast<vbide::IdeDispatch>(link->remote()) : nullptr;
        if (exposed)
            return Variant(exposed->wrapped());
    }
    const std::shared_ptr<DispatchObject> exposed = vbide::dispatchFor(object);
    if (!exposed)
        throw PlatformError(Err::TypeMismatch);
    return Variant(
        vbide::proxyFor(exposed->interfaceName(), std::make_shared<LoopbackLink>(exposed)));
}

} // namespace tw::test
