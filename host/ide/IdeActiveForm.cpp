#include "host/ide/IdeActiveForm.h"

#include "host/ide/IdeLink.h"
#include "host/ide/IdeWorkspace.h"
#include "platform/runtime/PlatformError.h"

namespace tw::host {

IdeActiveForm::IdeActiveForm(std::weak_ptr<Project> project, std::shared_ptr<IdeLink> link)
    : m_project(std::move(project)), m_link(std::move(link))
{}

void IdeActiveForm::SetFocus()
{
    const auto project = m_project.lock();
    if (!project || !m_link->workspace || m_link->workspace->activeProject() != project ||
        !m_link->workspace->focusActiveCodeWindow())
        throw PlatformError(Err::ObjectNotSet);
}

} // namespace tw::host
