#include "platform/dialogs/HelpWindowViewer.h"

#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/HelpWindow.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/MessageBox.h"

namespace tw {

HelpWindowViewer::~HelpWindowViewer()
{
    // A window of its own (opened without a dialog) goes with the viewer.
    if (m_window && m_window->parentWidget() == nullptr)
        delete m_window.data();
}

void HelpWindowViewer::showHelp(int helpContextId, QWidget *parent)
{
    if (m_file.path().isEmpty()) {
        // The program never named a help file: F1 has nothing to show, as in a program without one.
        qCInfo(lcDialogs) << "help requested for context" << helpContextId << "without a help file";
        return;
    }
    auto read = m_file.read();
    if (const QString *problem = std::get_if<QString>(&read)) {
        qCWarning(lcDialogs) << *problem;
        m_messages.show(*problem, MsgStyle::Exclamation, productTitle());
        return;
    }
    // The window belongs to the dialog that asked: it stays usable beside that modal dialog
    // and goes with it.
    if (!m_window || m_window->parentWidget() != parent) {
        if (m_window)
            m_window->close();
        m_window = new HelpWindow(parent);
    }
    m_window->showTopic(std::get<HelpDocument>(read), helpContextId);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace tw
