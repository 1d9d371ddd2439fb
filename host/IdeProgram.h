#pragma once

#include "addin/AddinForms.h"
#include "addin/AddinServices.h"
#include "host/addins/RegistryAddinFactory.h"
#include "insert/InsertServices.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/HelpWindow.h" // HelpWindowViewer.h needs it complete
#include "platform/dialogs/HelpWindowViewer.h"
#include "platform/dialogs/SystemDrives.h"
#include "platform/system/QtClipboard.h"
#include "platform/system/QtPendingEvents.h"
#include "platform/system/SystemKeySender.h"

#include <QString>

#include <memory>

namespace tw {
class MessageBox;
}

namespace tw::host {

class IdeMainWindow;

// The IDE as twsnip-ide runs it: the main window, with the add-in's classes registered
// in-process and its dialogs as real forms. The parts are destroyed in reverse order, the
// window (which unloads the add-ins) first.
class IdeProgram
{
public:
    // `programFolder` holds the help file "twsnip.hlp".
    IdeProgram(MessageBox &messages, const QString &programFolder);
    ~IdeProgram();
    IdeProgram(const IdeProgram &) = delete;
    IdeProgram &operator=(const IdeProgram &) = delete;

    // Shows the window, opens `project` (a .vbp file or a folder) when one is given and loads
    // the add-ins that VB.INI marks for start-up.
    void start(const QString &project = {});

    IdeMainWindow &window() const { return *m_window; }
    ClassRegistry &registry() { return m_registry; }
    FormInstances &forms() { return m_forms; }

private:
    HelpFile m_helpFile; // its path is set by the add-in when it connects
    SystemDrives m_drives;
    HelpWindowViewer m_help;
    // The clipboard, keystrokes and event processing of "Insert Code...", before the forms
    // that use them.
    QtClipboard m_clipboard;
    SystemKeySender m_keys;
    QtPendingEvents m_events;
    InsertServices m_insert{m_clipboard, m_keys, m_events};
    FormInstances m_forms;
    AddinForms m_dialogs;
    AddinServices m_services;
    ClassRegistry m_registry;
    RegistryAddinFactory m_factory;
    std::unique_ptr<IdeMainWindow> m_window;
};

} // namespace tw::host
