#include "host/ide/IdeSelectedComponents.h"

#include "host/ide/IdeComponent.h"
#include "platform/runtime/PlatformError.h"

namespace tw::host {

IdeSelectedComponents::IdeSelectedComponents(
    const std::vector<std::shared_ptr<vbsource::SourceComponent>> &components,
    std::shared_ptr<IdeLink> link)
    : m_components(components.begin(), components.end()), m_link(std::move(link))
{}

std::int32_t IdeSelectedComponents::Count() const
{
    return std::int32_t(m_components.size());
}

std::shared_ptr<vbide::Component> IdeSelectedComponents::Item(std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= m_components.size())
        throw PlatformError(Err::SubscriptOutOfRange);
    return std::make_shared<IdeComponent>(m_components[std::size_t(index)], m_link);
}

} // namespace tw::host
