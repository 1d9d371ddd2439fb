#pragma once

#include "platform/ide/VbIde.h"

#include <vector>

namespace tw::vbsource {
class SourceComponent;
}

namespace tw::host {

struct IdeLink;

// The components selected in the project window when the add-in asked, in the window's order:
// item 0 is the selected component nearest the top of the list.
class IdeSelectedComponents final : public vbide::SelectedComponents
{
public:
    IdeSelectedComponents(const std::vector<std::shared_ptr<vbsource::SourceComponent>> &components,
                          std::shared_ptr<IdeLink> link);

    std::int32_t Count() const override;
    // Error 9 for an index outside 0 to Count - 1.
    std::shared_ptr<vbide::Component> Item(std::int32_t index) override;

private:
    std::vector<std::weak_ptr<vbsource::SourceComponent>> m_components;
    std::shared_ptr<IdeLink> m_link;
};

} // namespace tw::host
