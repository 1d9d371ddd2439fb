#pragma once

#include "host/ide/IdeMenuEntry.h"
#include "platform/ide/VbIde.h"

#include <QPointer>

#include <map>

namespace tw::host {

struct IdeLink;

// A line of an add-in's submenu. A click calls AfterClick of every handler connected to it.
class IdeMenuLine final : public vbide::MenuLine,
                          public IdeMenuEntry,
                          public std::enable_shared_from_this<IdeMenuLine>
{
public:
    static std::shared_ptr<IdeMenuLine> create(QAction *action, std::shared_ptr<IdeLink> link);

    QString Caption() const override;
    // Error 91 for no handler, 5 once the line has left the menu.
    std::int32_t ConnectEvents(std::shared_ptr<vbide::MenuEventSink> handler) override;
    // Error 5 for a number that this line did not give out or that was disconnected already.
    void DisconnectEvents(std::int32_t cookie) override;

    QAction *action() const override { return m_action; }
    void detach() override;

    // What a click does. An error raised by a handler is shown, never passed on.
    void click();
    int connectedHandlers() const;

    IdeMenuLine(QAction *action, std::shared_ptr<IdeLink> link);

private:
    QPointer<QAction> m_action;
    std::shared_ptr<IdeLink> m_link;
    // Handlers by connection number; a line that left the menu keeps the numbers but lets go
    // of the handlers, so that the add-in's own references can end.
    std::map<std::int32_t, std::shared_ptr<vbide::MenuEventSink>> m_handlers;
    std::int32_t m_nextCookie = 1;
};

} // namespace tw::host
