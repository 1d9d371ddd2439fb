#pragma once

#include "host/ide/IdeWorkspace.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace tw {
class MessageBox;
}

namespace tw::host {

class AddinFactory;
class AddinManager;
class CodeWindow;
class IdeApplication;
class ProjectWindow;

// The IDE: the project window, a code window per component, Save and Save All, and the Add-Ins
// menu that add-ins extend, with the Add-In Manager. Add-ins are created through `addins` and
// see the IDE through application().
class IdeMainWindow final : public QMainWindow, public IdeWorkspace
{
    Q_OBJECT
public:
    IdeMainWindow(MessageBox &messages, AddinFactory &addins, QWidget *parent = nullptr);
    ~IdeMainWindow() override;

    // Opens a .vbp file or a folder of component files, after asking about unsaved changes of
    // the open project. Files that cannot be read are reported; the rest opens.
    bool openProject(const QString &path);

    std::shared_ptr<IdeApplication> application() const { return m_application; }
    AddinManager &addinManager() const { return *m_addins; }
    ProjectWindow *projectWindow() const { return m_projectWindow; }
    QMenu *addInsMenu() const { return m_addInsMenu; }
    // The action reached through the Add-Ins menu by captions, e.g. {"Tarrowind Snipvault",
    // "Insert Code..."} ("&" marks ignored); nullptr when there is none.
    QAction *addInsMenuAction(const QStringList &captions) const;

    // Opens (or brings to the front) the code window of the component and makes it active.
    CodeWindow *openCodeWindow(const std::shared_ptr<vbsource::SourceComponent> &component);
    CodeWindow *openCodeWindow(const QString &componentName);
    // The open code window of the component; nullptr when it has none.
    CodeWindow *codeWindow(const QString &componentName) const;
    // The code window last active: the active form of the add-ins.
    CodeWindow *activeCodeWindow() const;

    // Save writes the active code window's component, Save All every changed component. A file
    // that cannot be written is reported and its changes stay in the code window.
    bool save();
    bool saveAll();
    void showAddinManager();

    // IdeWorkspace
    std::shared_ptr<Project> activeProject() const override { return m_project; }
    std::vector<std::shared_ptr<vbsource::SourceComponent>> selectedComponents() const override;
    bool focusActiveCodeWindow() override;
    void showInsertion(const std::shared_ptr<vbsource::SourceComponent> &component,
                       qsizetype position) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    bool saveComponent(vbsource::SourceComponent &component);
    // Asks about unsaved changes: true when the caller may go on (saved or discarded).
    bool confirmUnsavedChanges();
    void closeProject();
    void updateTitle();
    void browseProject();
    void browseFolder();
    QMdiSubWindow *subWindowOf(const vbsource::SourceComponent *component) const;

    MessageBox &m_messages;
    QMdiArea *m_mdi;
    ProjectWindow *m_projectWindow;
    QMenu *m_addInsMenu = nullptr;
    std::shared_ptr<Project> m_project;
    std::shared_ptr<IdeApplication> m_application;
    std::unique_ptr<AddinManager> m_addins;
    std::map<const vbsource::SourceComponent *, QPointer<QMdiSubWindow>> m_windows;
    std::weak_ptr<vbsource::SourceComponent> m_activeComponent;
};

} // namespace tw::host
