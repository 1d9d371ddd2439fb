#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/ide/VbIde.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tw {
class MessageBox;
}

namespace tw::host {

class AddinFactory;
class IdeApplication;

// Loads and unloads add-ins for the IDE: creates an add-in by ProgID and calls ConnectAddIn
// with the application object; unloading calls DisconnectAddIn(0) and then lets the object go.
// Remembers in VB.INI which add-ins load when the IDE starts. Every failure is told to the user
// with the ProgID and the error and leaves the IDE as it was.
class AddinManager
{
public:
    struct State
    {
        QString progId;
        bool loadAtStartup = false;
        bool loaded = false;
    };
    struct Choice
    {
        QString progId;
        bool load = false;
    };

    AddinManager(AddinFactory &factory, MessageBox &messages,
                 std::shared_ptr<IdeApplication> application);
    // Unloads what is still loaded.
    ~AddinManager();
    AddinManager(const AddinManager &) = delete;
    AddinManager &operator=(const AddinManager &) = delete;

    // The add-ins of VB.INI, then any loaded add-in that VB.INI no longer lists.
    std::vector<State> states() const;
    bool isLoaded(const QString &progId) const;
    QStringList loaded() const;

    bool load(const QString &progId);
    void unload(const QString &progId);
    // The Add-In Manager's choices: loads or unloads each add-in whose choice differs from its
    // state and stores in VB.INI whether it loads at start-up (1 only for one that did load).
    void apply(const std::vector<Choice> &choices);
    // Loads the add-ins whose VB.INI value is 1.
    void loadStartupAddins();
    void unloadAll();
    // Unloads, without calling them, the add-ins whose process has ended, and tells the user;
    // while a menu command runs, only once it has returned.
    void dropEnded();

private:
    struct Loaded
    {
        QString progId;
        std::shared_ptr<DispatchObject> object;
        // What the add-in added to the Add-Ins menu while connecting; whatever of it is left
        // after DisconnectAddIn is taken away by the IDE.
        std::vector<std::shared_ptr<vbide::MenuItem>> menuItems;
    };
    std::vector<Loaded>::iterator find(const QString &progId);
    void report(const QString &text) const;
    void disconnect(Loaded &addin);

    AddinFactory &m_factory;
    MessageBox &m_messages;
    std::shared_ptr<IdeApplication> m_application;
    std::vector<Loaded> m_loaded;
    // Carries the deferred dropEnded(): it ends with the manager.
    QObject m_deferred;
    bool m_dropDeferred = false;
};

} // namespace tw::host
