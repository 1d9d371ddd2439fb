#pragma once

#include "platform/ide/VbIde.h"

namespace tw::host {

class Project;
struct IdeLink;

// A project as the add-ins see it. Its selection and active form are read when asked for.
class IdeProject final : public vbide::Project
{
public:
    IdeProject(std::weak_ptr<host::Project> project, std::shared_ptr<IdeLink> link);

    // Error 91 once the project was closed.
    std::shared_ptr<vbide::ActiveForm> GetActiveForm() override;
    std::shared_ptr<vbide::SelectedComponents> GetSelectedComponents() override;

private:
    void checkOpen() const;

    std::weak_ptr<host::Project> m_project;
    std::shared_ptr<IdeLink> m_link;
};

} // namespace tw::host
