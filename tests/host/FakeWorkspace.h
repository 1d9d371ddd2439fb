#pragma once

#include "host/ide/IdeWorkspace.h"
#include "host/project/Project.h"

#include <QStringList>

namespace tw::host::test {

// A workspace without windows: a project, a selection, and a log of what was asked of it.
class FakeWorkspace final : public IdeWorkspace
{
public:
    std::shared_ptr<Project> activeProject() const override { return project; }
    std::vector<std::shared_ptr<vbsource::SourceComponent>> selectedComponents() const override
    {
        return selected;
    }
    bool focusActiveCodeWindow() override
    {
        log.append(QStringLiteral("focus"));
        return hasCodeWindow;
    }
    void showInsertion(const std::shared_ptr<vbsource::SourceComponent> &component,
                       qsizetype position) override
    {
        log.append(QStringLiteral("show %1 at %2").arg(component->name()).arg(position));
    }

    std::shared_ptr<Project> project;
    std::vector<std::shared_ptr<vbsource::SourceComponent>> selected;
    bool hasCodeWindow = true;
    QStringList log;
};

} // namespace tw::host::test
