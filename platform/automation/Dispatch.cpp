#include "platform/automation/Dispatch.h"

namespace tw {

const MemberInfo *findMember(const std::vector<MemberInfo> &members, const QString &name,
                             InvokeKind kind)
{
    for (const MemberInfo &m : members) {
        if (m.kind == kind && m.name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    }
    return nullptr;
}

void checkArguments(std::vector<Variant> &args, int minArgs, int maxArgs)
{
    if (int(args.size()) > maxArgs)
        throw PlatformError(Err::WrongArgumentCount);
    for (int i = 0; i < minArgs; ++i) {
        if (i >= int(args.size()) || args[std::size_t(i)].isMissing())
            throw PlatformError(Err::ArgumentNotOptional);
    }
    args.resize(std::size_t(maxArgs), Variant::missing());
}

} // namespace tw
