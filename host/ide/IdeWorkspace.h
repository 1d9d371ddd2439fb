#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace tw::vbsource {
class SourceComponent;
}

namespace tw::host {

class Project;

// What the IDE's automation objects ask of the window they belong to.
class IdeWorkspace
{
public:
    virtual ~IdeWorkspace() = default;

    // The open project; nullptr when none is open.
    virtual std::shared_ptr<Project> activeProject() const = 0;
    // The components selected in the project window, in the window's order.
    virtual std::vector<std::shared_ptr<vbsource::SourceComponent>> selectedComponents() const = 0;
    // Brings the active code window to the front with the keyboard focus; false when there is
    // no code window.
    virtual bool focusActiveCodeWindow() = 0;
    // Shows the component's code where text was inserted.
    virtual void showInsertion(const std::shared_ptr<vbsource::SourceComponent> &component,
                               qsizetype position) = 0;

protected:
    IdeWorkspace() = default;
    IdeWorkspace(const IdeWorkspace &) = default;
    IdeWorkspace &operator=(const IdeWorkspace &) = default;
};

} // namespace tw::host
