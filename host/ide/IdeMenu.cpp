#include "host/ide/IdeMenu.h"

#include "host/ide/IdeMenuItems.h"

namespace tw::host {

std::shared_ptr<vbide::MenuItems> IdeMenu::GetMenuItems()
{
    return m_items;
}

} // namespace tw::host
