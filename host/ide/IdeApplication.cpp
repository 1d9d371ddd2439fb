#include "host/ide/IdeApplication.h"

#include "host/ide/IdeLink.h"
#include "host/ide/IdeMenu.h"
#include "host/ide/IdeMenuItems.h"
#include "host/ide/IdeProject.h"
#include "host/ide/IdeWorkspace.h"
#include "platform/runtime/PlatformError.h"

namespace tw::host {

IdeApplication::IdeApplication(QMenu *addInsMenu, IdeWorkspace &workspace, MessageBox &messages)
    : m_link(std::make_shared<IdeLink>(IdeLink{&workspace, &messages, 0})),
      m_items(std::make_shared<IdeMenuItems>(addInsMenu, m_link)),
      m_menu(std::make_shared<IdeMenu>(m_items))
{}

IdeApplication::~IdeApplication() = default;

std::shared_ptr<vbide::Menu> IdeApplication::AddInMenu()
{
    return m_menu;
}

std::shared_ptr<vbide::Project> IdeApplication::ActiveProject()
{
    if (!m_link->workspace)
        throw PlatformError(Err::ObjectNotSet);
    auto project = m_link->workspace->activeProject();
    if (!project)
        throw PlatformError(Err::ObjectNotSet);
    return std::make_shared<IdeProject>(project, m_link);
}

bool IdeApplication::commandRunning() const
{
    return m_link->runningCommands > 0;
}

void IdeApplication::detach()
{
    m_items->detachAll();
    m_link->workspace = nullptr;
    m_link->messages = nullptr;
}

} // namespace tw::host
