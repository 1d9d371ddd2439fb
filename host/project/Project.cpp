#include "host/project/Project.h"

namespace tw::host {

void Project::add(std::shared_ptr<vbsource::SourceComponent> component)
{
    m_components.push_back(std::move(component));
}

std::shared_ptr<vbsource::SourceComponent> Project::component(const QString &name) const
{
    for (const auto &component : m_components) {
        if (component->name().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    }
    return nullptr;
}

std::vector<std::shared_ptr<vbsource::SourceComponent>> Project::modifiedComponents() const
{
    std::vector<std::shared_ptr<vbsource::SourceComponent>> modified;
    for (const auto &component : m_components) {
        if (component->isModified())
            modified.push_back(component);
    }
    return modified;
}

} // namespace tw::host
