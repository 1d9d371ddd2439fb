#pragma once

#include "platform/ide/source/SourceComponent.h"

#include <QString>

#include <memory>
#include <vector>

namespace tw::host {

// An open project: its name, the project file or folder it came from and its components in
// project order.
class Project
{
public:
    Project(QString name, QString path) : m_name(std::move(name)), m_path(std::move(path)) {}

    const QString &name() const { return m_name; }
    // The .vbp file, or the folder for a project opened as a folder.
    const QString &path() const { return m_path; }

    const std::vector<std::shared_ptr<vbsource::SourceComponent>> &components() const
    {
        return m_components;
    }
    void add(std::shared_ptr<vbsource::SourceComponent> component);
    // By name, without regard to case; nullptr when there is none.
    std::shared_ptr<vbsource::SourceComponent> component(const QString &name) const;
    std::vector<std::shared_ptr<vbsource::SourceComponent>> modifiedComponents() const;

private:
    QString m_name;
    QString m_path;
    std::vector<std::shared_ptr<vbsource::SourceComponent>> m_components;
};

} // namespace tw::host
