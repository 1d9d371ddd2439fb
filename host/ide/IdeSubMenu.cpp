#include "host/ide/IdeSubMenu.h"

#include "host/ide/IdeMenuItems.h"

#include <QMenu>

namespace tw::host {

IdeSubMenu::IdeSubMenu(QMenu *menu, std::shared_ptr<IdeLink> link)
    : m_menu(menu), m_items(std::make_shared<IdeMenuItems>(menu, std::move(link)))
{}

QString IdeSubMenu::Caption() const
{
    return m_menu ? m_menu->title() : QString();
}

std::shared_ptr<vbide::MenuItems> IdeSubMenu::GetMenuItems()
{
    return m_items;
}

QAction *IdeSubMenu::action() const
{
    return m_menu ? m_menu->menuAction() : nullptr;
}

void IdeSubMenu::detach()
{
    m_items->detachAll();
}

} // namespace tw::host
