#pragma once

#include "addin/AddinServices.h"
#include "insert/InsertServices.h"
#include "main/AddinForms.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/HelpWindow.h" // HelpWindowViewer.h needs it complete
#include "platform/dialogs/HelpWindowViewer.h"
#include "platform/dialogs/SystemDrives.h"
#include "platform/dialogs/SystemKeySender.h"
#include "platform/system/QtClipboard.h"
#include "platform/system/QtPendingEvents.h"

#include <QString>

namespace tw {

class ClassRegistry;
class MessageBox;

// The add-in put together for the process that runs it: its dialogs as real forms, the
// platform services they use, and the registration of its public classes. A program that hosts
// the add-in knows only this and creates the classes by ProgID. It must outlive every object
// created from the registry.
class AddinModule
{
public:
    // `programFolder` is the executable's folder: the help file "twsnip.hlp" lies beside it or in
    // the data folder installed with it.
    AddinModule(MessageBox &messages, const QString &programFolder);
    AddinModule(const AddinModule &) = delete;
    AddinModule &operator=(const AddinModule &) = delete;

    // Registers "twSnipvault32.twSnip" and "twSnipvault32.QIexChange".
    void registerClasses(ClassRegistry &registry);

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
};

} // namespace tw
