#pragma once

#include "platform/ide/VbIde.h"

namespace tw::host {

class Project;
struct IdeLink;

// The active form: the code window last active in the IDE.
class IdeActiveForm final : public vbide::ActiveForm
{
public:
    IdeActiveForm(std::weak_ptr<Project> project, std::shared_ptr<IdeLink> link);

    // Brings the code window to the front with the keyboard focus; error 91 when the project
    // was closed or no code window is open.
    void SetFocus() override;

private:
    std::weak_ptr<Project> m_project;
    std::shared_ptr<IdeLink> m_link;
};

} // namespace tw::host
