#pragma once

#include "platform/ide/VbIde.h"

namespace tw::host {

class IdeMenuItems;

// The IDE's Add-Ins menu as the add-ins see it.
class IdeMenu final : public vbide::Menu
{
public:
    explicit IdeMenu(std::shared_ptr<IdeMenuItems> items) : m_items(std::move(items)) {}

    std::shared_ptr<vbide::MenuItems> GetMenuItems() override;

private:
    std::shared_ptr<IdeMenuItems> m_items;
};

} // namespace tw::host
