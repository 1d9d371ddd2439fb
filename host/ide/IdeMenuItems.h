#pragma once

#include "platform/ide/VbIde.h"

#include <QPointer>

#include <vector>

class QMenu;

namespace tw::host {

class IdeMenuEntry;
struct IdeLink;

// The item collection of a menu: the submenus and lines that add-ins added to it, after the
// items the IDE put there itself.
class IdeMenuItems final : public vbide::MenuItems
{
public:
    IdeMenuItems(QMenu *menu, std::shared_ptr<IdeLink> link);

    std::shared_ptr<vbide::SubMenu> AddMenu(const QString &caption) override;
    std::shared_ptr<vbide::MenuLine> Add(const QString &caption) override;
    // Error 5 for an item that is not in this collection.
    void Remove(const std::shared_ptr<vbide::MenuItem> &item) override;

    // The items that add-ins added, in menu order.
    std::vector<std::shared_ptr<vbide::MenuItem>> items() const;
    // Removes those of `items` that are still in the collection.
    void removeRemaining(const std::vector<std::shared_ptr<vbide::MenuItem>> &items);
    // Lets go of every handler connected below this collection.
    void detachAll();

private:
    struct Item
    {
        std::shared_ptr<vbide::MenuItem> object;
        IdeMenuEntry *entry;
    };
    void take(std::vector<Item>::iterator item);

    QPointer<QMenu> m_menu;
    std::shared_ptr<IdeLink> m_link;
    std::vector<Item> m_items;
};

} // namespace tw::host
