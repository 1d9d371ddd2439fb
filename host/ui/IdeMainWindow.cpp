#include "host/ui/IdeMainWindow.h"

#include "host/IdeTitle.h"
#include "host/addins/AddinManager.h"
#include "host/ide/IdeApplication.h"
#include "host/project/Project.h"
#include "host/project/ProjectLoader.h"
#include "host/ui/AddinManagerDialog.h"
#include "host/ui/CodeWindow.h"
#include "host/ui/ProjectWindow.h"
#include "platform/runtime/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace tw::host {

namespace {

QString withoutMnemonics(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

IdeMainWindow::IdeMainWindow(MessageBox &messages, AddinFactory &addins, QWidget *parent)
    : QMainWindow(parent), m_messages(messages), m_mdi(new QMdiArea(this)),
      m_projectWindow(new ProjectWindow(this))
{
    setObjectName(QStringLiteral("ideMainWindow"));
    m_mdi->setObjectName(QStringLiteral("codeArea"));
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);
    m_mdi->setDocumentMode(true);
    setCentralWidget(m_mdi);

    auto *dock = new QDockWidget(tr("Project"), this);
    dock->setObjectName(QStringLiteral("projectDock"));
    dock->setWidget(m_projectWindow);
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    createMenus();
    m_application = std::make_shared<IdeApplication>(m_addInsMenu, *this, messages);
    m_addins = std::make_unique<AddinManager>(addins, messages, m_application);

    connect(m_projectWindow, &ProjectWindow::openRequested, this,
            [this](const std::shared_ptr<vbsource::SourceComponent> &c) { openCodeWindow(c); });
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        auto *window = sub ? qobject_cast<CodeWindow *>(sub->widget()) : nullptr;
        // Only a change of window moves the selection; the window coming back after a dialog
        // leaves what the user selected alone.
        if (!window || window->component() == m_activeComponent.lock())
            return;
        m_activeComponent = window->component();
        m_projectWindow->keepSelected(window->component());
    });
    resize(1000, 700);
    statusBar();
    updateTitle();
}

IdeMainWindow::~IdeMainWindow()
{
    m_addins.reset();
    m_application->detach();
}

void IdeMainWindow::createMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open Project..."), QKeySequence::Open, this,
                    &IdeMainWindow::browseProject);
    file->addAction(tr("Open &Folder..."), this, &IdeMainWindow::browseFolder);
    file->addSeparator();
    file->addAction(tr("&Save"), QKeySequence::Save, this, &IdeMainWindow::save);
    file->addAction(tr("Save A&ll"), QKeySequence(tr("Ctrl+Shift+S")), this,
                    &IdeMainWindow::saveAll);
    file->addSeparator();
    file->addAction(tr("E&xit"), this, &QWidget::close);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("&Code"), QKeySequence(Qt::Key_F7), this, [this] {
        for (const auto &component : selectedComponents())
            openCodeWindow(component);
    });
    view->addAction(findChild<QDockWidget *>(QStringLiteral("projectDock"))->toggleViewAction());

    m_addInsMenu = menuBar()->addMenu(tr("&Add-Ins"));
    m_addInsMenu->setObjectName(QStringLiteral("addInsMenu"));
    m_addInsMenu->addAction(tr("&Add-In Manager..."), this, &IdeMainWindow::showAddinManager)
        ->setObjectName(QStringLiteral("addinManagerAction"));
    m_addInsMenu->addSeparator();
}

QAction *IdeMainWindow::addInsMenuAction(const QStringList &captions) const
{
    QMenu *menu = m_addInsMenu;
    QAction *found = nullptr;
    for (const QString &caption : captions) {
        if (!menu)
            return nullptr;
        found = nullptr;
        for (QAction *action : menu->actions()) {
            if (withoutMnemonics(action->text()) == withoutMnemonics(caption)) {
                found = action;
                break;
            }
        }
        if (!found)
            return nullptr;
        menu = found->menu();
    }
    return found;
}

bool IdeMainWindow::openProject(const QString &path)
{
    if (!confirmUnsavedChanges())
        return false;
    const ProjectLoader::Result result = ProjectLoader::open(path);
    if (!result.project) {
        m_messages.show(QStringLiteral("The project could not be opened:\r\n%1")
                            .arg(result.problems.join(QStringLiteral("\r\n"))),
                        MsgStyle::Exclamation, ideTitle());
        return false;
    }
    closeProject();
    m_project = result.project;
    m_projectWindow->setProject(m_project);
    for (const auto &component : m_project->components())
        connect(component.get(), &vbsource::SourceComponent::modificationChanged, this,
                &IdeMainWindow::updateTitle);
    if (!result.problems.isEmpty()) {
        m_messages.show(QStringLiteral("Some files of the project '%1' could not be opened:"
                                       "\r\n\r\n%2\r\n\r\nThe rest of the project is open.")
                            .arg(m_project->name(), result.problems.join(QStringLiteral("\r\n"))),
                        MsgStyle::Exclamation, ideTitle());
    }
    if (!m_project->components().empty()) {
        m_projectWindow->select({m_project->components().front()});
        openCodeWindow(m_project->components().front());
    }
    updateTitle();
    return true;
}

void IdeMainWindow::closeProject()
{
    for (auto &entry : m_windows) {
        if (entry.second)
            delete entry.second;
    }
    m_windows.clear();
    m_activeComponent.reset();
    m_projectWindow->setProject(nullptr);
    m_project.reset();
}

QMdiSubWindow *IdeMainWindow::subWindowOf(const vbsource::SourceComponent *component) const
{
    const auto found = m_windows.find(component);
    return found == m_windows.end() ? nullptr : found->second.data();
}

CodeWindow *
IdeMainWindow::openCodeWindow(const std::shared_ptr<vbsource::SourceComponent> &component)
{
    if (!component)
        return nullptr;
    QMdiSubWindow *sub = subWindowOf(component.get());
    if (!sub) {
        auto *window = new CodeWindow(component);
        sub = m_mdi->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(window->title());
        m_windows[component.get()] = sub;
        sub->show();
    }
    m_mdi->setActiveSubWindow(sub);
    // Without an active application the area does not report it; the add-ins' active form
    // is the window last opened or activated all the same.
    m_activeComponent = component;
    return qobject_cast<CodeWindow *>(sub->widget());
}

CodeWindow *IdeMainWindow::openCodeWindow(const QString &componentName)
{
    return m_project ? openCodeWindow(m_project->component(componentName)) : nullptr;
}

CodeWindow *IdeMainWindow::codeWindow(const QString &componentName) const
{
    const auto component = m_project ? m_project->component(componentName) : nullptr;
    QMdiSubWindow *sub = component ? subWindowOf(component.get()) : nullptr;
    return sub ? qobject_cast<CodeWindow *>(sub->widget()) : nullptr;
}

CodeWindow *IdeMainWindow::activeCodeWindow() const
{
    if (const auto component = m_activeComponent.lock()) {
        if (QMdiSubWindow *sub = subWindowOf(component.get()))
            return qobject_cast<CodeWindow *>(sub->widget());
    }
    QMdiSubWindow *current = m_mdi->currentSubWindow();
    return current ? qobject_cast<CodeWindow *>(current->widget()) : nullptr;
}

std::vector<std::shared_ptr<vbsource::SourceComponent>> IdeMainWindow::selectedComponents() const
{
    return m_projectWindow->selectedComponents();
}

bool IdeMainWindow::focusActiveCodeWindow()
{
    CodeWindow *window = activeCodeWindow();
    if (!window)
        return false;
    openCodeWindow(window->component());
    raise();
    activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    return true;
}

void IdeMainWindow::showInsertion(const std::shared_ptr<vbsource::SourceComponent> &component,
                                  qsizetype position)
{
    CodeWindow *window = openCodeWindow(component);
    QTextCursor cursor = window->textCursor();
    cursor.setPosition(int(position));
    window->setTextCursor(cursor);
    window->ensureCursorVisible();
}

bool IdeMainWindow::saveComponent(vbsource::SourceComponent &component)
{
    QString reason;
    if (component.save(&reason) == vbsource::SourceComponent::SaveResult::Saved) {
        statusBar()->showMessage(tr("Saved %1").arg(component.filePath()), 5000);
        return true;
    }
    m_messages.show(QStringLiteral("The file '%1' could not be saved: %2.\r\nThe changes are "
                                   "kept in the code window of %3.")
                        .arg(component.filePath(), reason, component.name()),
                    MsgStyle::Exclamation, ideTitle());
    return false;
}

bool IdeMainWindow::save()
{
    CodeWindow *window = activeCodeWindow();
    return window && saveComponent(*window->component());
}

bool IdeMainWindow::saveAll()
{
    bool saved = true;
    if (m_project) {
        for (const auto &component : m_project->modifiedComponents())
            saved = saveComponent(*component) && saved;
    }
    return saved;
}

bool IdeMainWindow::confirmUnsavedChanges()
{
    if (!m_project)
        return true;
    const auto modified = m_project->modifiedComponents();
    if (modified.empty())
        return true;
    QStringList files;
    for (const auto &component : modified)
        files.append(component->fileName());
    const int answer = m_messages.show(QStringLiteral("Save changes to the following files?"
                                                      "\r\n\r\n%1")
                                           .arg(files.join(QStringLiteral("\r\n"))),
                                       MsgStyle::Question + 3, ideTitle());
    if (answer == MsgAnswer::Yes)
        return saveAll();
    return answer == MsgAnswer::No;
}

void IdeMainWindow::showAddinManager()
{
    AddinManagerDialog dialog(m_addins->states(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_addins->apply(dialog.choices());
}

void IdeMainWindow::closeEvent(QCloseEvent *event)
{
    // An add-in's dialog runs inside the add-in's call; unloading it under that call would
    // pull the add-in out from under its own dialog.
    if (QApplication::activeModalWidget() || m_application->commandRunning()) {
        m_messages.show(QStringLiteral("Close the open dialog before you close the IDE."),
                        MsgStyle::Exclamation, ideTitle());
        event->ignore();
        return;
    }
    if (!confirmUnsavedChanges()) {
        event->ignore();
        return;
    }
    m_addins->unloadAll();
    event->accept();
}

void IdeMainWindow::updateTitle()
{
    setWindowTitle(m_project ? QStringLiteral("%1 - %2[*]").arg(m_project->name(), ideTitle())
                             : ideTitle());
    setWindowModified(m_project && !m_project->modifiedComponents().empty());
}

void IdeMainWindow::browseProject()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open Project"), m_project ? m_project->path() : QString(),
        tr("Visual Basic projects (*.vbp);;All files (*)"));
    if (!path.isEmpty())
        openProject(path);
}

void IdeMainWindow::browseFolder()
{
    const QString path = QFileDialog::getExistingDirectory(this, tr("Open Folder"));
    if (!path.isEmpty())
        openProject(path);
}

} // namespace tw::host
