#pragma once

#include "platform/dialogs/HelpViewer.h"

#include <QPointer>

namespace tw {

class HelpFile;
class HelpWindow;
class MessageBox;

// Shows help topics in the help window, read from the program's help file at each request. A
// file that cannot be read is reported in a message that names it.
class HelpWindowViewer final : public HelpViewer
{
public:
    HelpWindowViewer(const HelpFile &file, MessageBox &messages)
        : m_file(file), m_messages(messages)
    {}
    ~HelpWindowViewer() override;

    void showHelp(int helpContextId, QWidget *parent) override;

    // The open help window, null when none is open.
    HelpWindow *window() const { return m_window; }

private:
    const HelpFile &m_file;
    MessageBox &m_messages;
    QPointer<HelpWindow> m_window;
};

} // namespace tw
