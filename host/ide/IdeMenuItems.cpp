#include "host/ide/IdeMenuItems.h"

#include "host/ide/IdeMenuLine.h"
#include "host/ide/IdeSubMenu.h"
#include "platform/runtime/PlatformError.h"

#include <QMenu>

#include <algorithm>

namespace tw::host {

IdeMenuItems::IdeMenuItems(QMenu *menu, std::shared_ptr<IdeLink> link)
    : m_menu(menu), m_link(std::move(link))
{}

std::shared_ptr<vbide::SubMenu> IdeMenuItems::AddMenu(const QString &caption)
{
    if (!m_menu)
        throw PlatformError(Err::InvalidCall);
    auto *menu = new QMenu(caption, m_menu);
    m_menu->addMenu(menu);
    auto subMenu = std::make_shared<IdeSubMenu>(menu, m_link);
    m_items.push_back({subMenu, subMenu.get()});
    return subMenu;
}

std::shared_ptr<vbide::MenuLine> IdeMenuItems::Add(const QString &caption)
{
    if (!m_menu)
        throw PlatformError(Err::InvalidCall);
    auto line = IdeMenuLine::create(m_menu->addAction(caption), m_link);
    m_items.push_back({line, line.get()});
    return line;
}

void IdeMenuItems::Remove(const std::shared_ptr<vbide::MenuItem> &item)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&](const Item &i) { return i.object == item; });
    if (!item || found == m_items.end())
        throw PlatformError(Err::InvalidCall);
    take(found);
}

void IdeMenuItems::take(std::vector<Item>::iterator item)
{
    IdeMenuEntry *entry = item->entry;
    const std::shared_ptr<vbide::MenuItem> keep = item->object;
    m_items.erase(item);
    entry->detach();
    if (QAction *action = entry->action()) {
        if (m_menu)
            m_menu->removeAction(action);
        // Later: the removal may come from a handler running inside this action's click.
        if (auto *menu = action->menu())
            menu->deleteLater();
        else
            action->deleteLater();
    }
}

std::vector<std::shared_ptr<vbide::MenuItem>> IdeMenuItems::items() const
{
    std::vector<std::shared_ptr<vbide::MenuItem>> result;
    for (const Item &item : m_items)
        result.push_back(item.object);
    return result;
}

void IdeMenuItems::removeRemaining(const std::vector<std::shared_ptr<vbide::MenuItem>> &items)
{
    for (const auto &object : items) {
        const auto found = std::find_if(m_items.begin(), m_items.end(),
                                        [&](const Item &i) { return i.object == object; });
        if (found != m_items.end())
            take(found);
    }
}

void IdeMenuItems::detachAll()
{
    for (const Item &item : m_items)
        item.entry->detach();
}

} // namespace tw::host
