/*
 * Shows the open project's components in a list and turns an activated row or the button into
 * openRequested. A list row and the project's component at the same index belong together:
 * setProject fills the list in that order, and componentAt leads from a row back to its component
 * for the other methods. Item texts follow each component's modificationChanged signal, so the
 * mark for unsaved changes appears without refilling the list.
 */
#include "host/ui/ProjectWindow.h"

#include "host/project/Project.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw::host {

ProjectWindow::ProjectWindow(QWidget *parent) : QWidget(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("projectWindow"));
    m_list->setObjectName(QStringLiteral("componentList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *viewCode = new QPushButton(tr("View &Code"), this);
    viewCode->setObjectName(QStringLiteral("viewCodeButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(viewCode, 0, Qt::AlignLeft);
    layout->addWidget(m_list);

    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (const auto component = componentAt(m_list->row(item)))
            emit openRequested(component);
    });
    // selectedComponents returns a vector of its own, so a handler that changes the selection does
    // not disturb this loop.
    connect(viewCode, &QPushButton::clicked, this, [this] {
        for (const auto &component : selectedComponents())
            emit openRequested(component);
    });
}

std::shared_ptr<vbsource::SourceComponent> ProjectWindow::componentAt(int row) const
{
    // row() gives -1 for an item outside the list, so the sign is tested before the cast to an
    // unsigned type.
    if (!m_project || row < 0 || std::size_t(row) >= m_project->components().size())
        return nullptr;
    return m_project->components()[std::size_t(row)];
}

void ProjectWindow::setProject(const std::shared_ptr<Project> &project)
{
    m_list->clear();
    m_project = project;
    if (!m_project)
        return;
    int row = 0;
    for (const auto &component : m_project->components()) {
        // The item's constructor appends it to the list, so updateItem can already find its row;
        // m_project must be set by then.
        updateItem(new QListWidgetItem(m_list));
        // By row and component: the connection outlives the item when another project opens.
        connect(component.get(), &vbsource::SourceComponent::modificationChanged, m_list,
                [this, row, weak = std::weak_ptr<vbsource::SourceComponent>(component)] {
                    // A strong pointer captured here would keep the component alive through its
                    // own connection.
                    const auto current = weak.lock();
                    if (current && componentAt(row) == current)
                        updateItem(m_list->item(row));
                });
        ++row;
    }
}

void ProjectWindow::updateItem(QListWidgetItem *item)
{
    const auto component = componentAt(m_list->row(item));
    if (!component)
        return;
    item->setText(QStringLiteral("%1 (%2)%3")
                      .arg(component->name(), component->fileName(),
                           component->isModified() ? QStringLiteral(" *") : QString()));
}

std::vector<std::shared_ptr<vbsource::SourceComponent>> ProjectWindow::selectedComponents() const
{
    std::vector<std::shared_ptr<vbsource::SourceComponent>> selected;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected())
            selected.push_back(componentAt(row));
    }
    return selected;
}

void ProjectWindow::select(
    const std::vector<std::shared_ptr<vbsource::SourceComponent>> &components)
{
    m_list->clearSelection();
    for (int row = 0; row < m_list->count(); ++row) {
        const auto component = componentAt(row);
        if (std::find(components.begin(), components.end(), component) == components.end())
            continue;
        // Only the first match becomes current: with matches in rows 1 and 3, row 1 is already
        // selected when row 3 is reached.
        if (m_list->selectedItems().isEmpty())
            m_list->setCurrentRow(row, QItemSelectionModel::Current);
        m_list->item(row)->setSelected(true);
    }
}

void ProjectWindow::keepSelected(const std::shared_ptr<vbsource::SourceComponent> &component)
{
    // A component that is part of a multiple selection leaves the whole selection as it is.
    const auto selected = selectedComponents();
    if (std::find(selected.begin(), selected.end(), component) == selected.end())
        select({component});
}

} // namespace tw::host
