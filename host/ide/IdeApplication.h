#pragma once

#include "platform/ide/VbIde.h"

class QMenu;

namespace tw {
class MessageBox;
}

namespace tw::host {

class IdeMenu;
class IdeMenuItems;
class IdeWorkspace;
struct IdeLink;

// The IDE's application object, handed to every add-in's ConnectAddIn.
class IdeApplication final : public vbide::Application
{
public:
    // `addInsMenu` is the window's Add-Ins menu; add-ins' items go after what it holds now.
    IdeApplication(QMenu *addInsMenu, IdeWorkspace &workspace, MessageBox &messages);
    ~IdeApplication() override;

    std::shared_ptr<vbide::Menu> AddInMenu() override;
    // Error 91 when no project is open or the window has closed.
    std::shared_ptr<vbide::Project> ActiveProject() override;

    const std::shared_ptr<IdeMenuItems> &addInItems() const { return m_items; }
    // Whether an add-in's menu command is running (its dialogs may be open).
    bool commandRunning() const;
    // The window is going away: from now on the objects raise errors instead of reaching it,
    // and every handler connected to the Add-Ins menu is let go.
    void detach();

private:
    std::shared_ptr<IdeLink> m_link;
    std::shared_ptr<IdeMenuItems> m_items;
    std::shared_ptr<IdeMenu> m_menu;
};

} // namespace tw::host
