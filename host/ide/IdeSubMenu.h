#pragma once

#include "host/ide/IdeMenuEntry.h"
#include "platform/ide/VbIde.h"

#include <QPointer>

class QMenu;

namespace tw::host {

class IdeMenuItems;
struct IdeLink;

// A submenu that an add-in added to the Add-Ins menu.
class IdeSubMenu final : public vbide::SubMenu, public IdeMenuEntry
{
public:
    IdeSubMenu(QMenu *menu, std::shared_ptr<IdeLink> link);

    QString Caption() const override;
    // The same collection at every call.
    std::shared_ptr<vbide::MenuItems> GetMenuItems() override;

    QAction *action() const override;
    void detach() override;

private:
    QPointer<QMenu> m_menu;
    std::shared_ptr<IdeMenuItems> m_items;
};

} // namespace tw::host
