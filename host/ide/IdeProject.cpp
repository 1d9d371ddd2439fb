#include "host/ide/IdeProject.h"

#include "host/ide/IdeActiveForm.h"
#include "host/ide/IdeLink.h"
#include "host/ide/IdeSelectedComponents.h"
#include "host/ide/IdeWorkspace.h"
#include "platform/runtime/PlatformError.h"

namespace tw::host {

IdeProject::IdeProject(std::weak_ptr<host::Project> project, std::shared_ptr<IdeLink> link)
    : m_project(std::move(project)), m_link(std::move(link))
{}

void IdeProject::checkOpen() const
{
    const auto project = m_project.lock();
    if (!project || !m_link->workspace || m_link->workspace->activeProject() != project)
        throw PlatformError(Err::ObjectNotSet);
}

std::shared_ptr<vbide::ActiveForm> IdeProject::GetActiveForm()
{
    checkOpen();
    return std::make_shared<IdeActiveForm>(m_project, m_link);
}

std::shared_ptr<vbide::SelectedComponents> IdeProject::GetSelectedComponents()
{
    checkOpen();
    return std::make_shared<IdeSelectedComponents>(m_link->workspace->selectedComponents(), m_link);
}

} // namespace tw::host
