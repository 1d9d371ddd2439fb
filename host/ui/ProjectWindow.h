#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace tw::vbsource {
class SourceComponent;
}

namespace tw::host {

class Project;

// The project window: the components of the open project, several of which can be selected.
class ProjectWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectWindow(QWidget *parent = nullptr);

    void setProject(const std::shared_ptr<Project> &project);

    // The selected components in list order.
    std::vector<std::shared_ptr<vbsource::SourceComponent>> selectedComponents() const;
    void select(const std::vector<std::shared_ptr<vbsource::SourceComponent>> &components);
    // Selects the component alone unless it is selected already.
    void keepSelected(const std::shared_ptr<vbsource::SourceComponent> &component);

    QListWidget *list() const { return m_list; }

signals:
    // The user asked for the component's code window (double click, Enter, View Code).
    void openRequested(const std::shared_ptr<vbsource::SourceComponent> &component);

private:
    void updateItem(QListWidgetItem *item);
    std::shared_ptr<vbsource::SourceComponent> componentAt(int row) const;

    QListWidget *m_list;
    std::shared_ptr<Project> m_project;
};

} // namespace tw::host
