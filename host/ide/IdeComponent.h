#pragma once

#include "platform/ide/VbIde.h"

namespace tw::vbsource {
class SourceComponent;
}

namespace tw::host {

struct IdeLink;

// A component of the project as the add-ins see it.
class IdeComponent final : public vbide::Component
{
public:
    IdeComponent(std::weak_ptr<vbsource::SourceComponent> component, std::shared_ptr<IdeLink> link);

    // Inserts the file's text after the component's declarations and shows it in the code
    // window. Errors: 53 the file is missing, 75 it cannot be read, 91 the component is gone.
    void InsertFile(const QString &fileName) override;

private:
    std::weak_ptr<vbsource::SourceComponent> m_component;
    std::shared_ptr<IdeLink> m_link;
};

} // namespace tw::host
