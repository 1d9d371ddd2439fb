#include "host/ide/IdeMenuLine.h"

#include "host/IdeTitle.h"
#include "host/ide/IdeLink.h"
#include "platform/runtime/MessageBox.h"
#include "platform/runtime/PlatformError.h"

#include <QAction>

namespace tw::host {

namespace {

// Keeps the count of running commands right however the command ends.
class RunningCommand
{
public:
    explicit RunningCommand(IdeLink &link) : m_link(link) { ++m_link.runningCommands; }
    ~RunningCommand() { --m_link.runningCommands; }
    RunningCommand(const RunningCommand &) = delete;
    RunningCommand &operator=(const RunningCommand &) = delete;

private:
    IdeLink &m_link;
};

} // namespace

IdeMenuLine::IdeMenuLine(QAction *action, std::shared_ptr<IdeLink> link)
    : m_action(action), m_link(std::move(link))
{}

std::shared_ptr<IdeMenuLine> IdeMenuLine::create(QAction *action, std::shared_ptr<IdeLink> link)
{
    auto line = std::make_shared<IdeMenuLine>(action, std::move(link));
    QObject::connect(action, &QAction::triggered, action,
                     [weak = std::weak_ptr<IdeMenuLine>(line)] {
                         if (const auto self = weak.lock())
                             self->click();
                     });
    return line;
}

QString IdeMenuLine::Caption() const
{
    return m_action ? m_action->text() : QString();
}

std::int32_t IdeMenuLine::ConnectEvents(std::shared_ptr<vbide::MenuEventSink> handler)
{
    if (!handler)
        throw PlatformError(Err::ObjectNotSet);
    if (!m_action)
        throw PlatformError(Err::InvalidCall);
    const std::int32_t cookie = m_nextCookie++;
    m_handlers.emplace(cookie, std::move(handler));
    return cookie;
}

void IdeMenuLine::DisconnectEvents(std::int32_t cookie)
{
    if (m_handlers.erase(cookie) == 0)
        throw PlatformError(Err::InvalidCall);
}

void IdeMenuLine::detach()
{
    for (auto &entry : m_handlers)
        entry.second.reset();
}

void IdeMenuLine::click()
{
    const RunningCommand running(*m_link);
    // A copy, as a handler may connect or disconnect handlers while it runs.
    std::vector<std::shared_ptr<vbide::MenuEventSink>> handlers;
    for (const auto &entry : m_handlers) {
        if (entry.second)
            handlers.push_back(entry.second);
    }
    for (const auto &handler : handlers) {
        QString error;
        try {
            handler->AfterClick();
        } catch (...) {
            const PlatformError e = caughtError();
            error = QStringLiteral("Error %1 - %2").arg(e.number()).arg(e.description());
        }
        if (!error.isEmpty() && m_link->messages) {
            m_link->messages->show(QStringLiteral("The add-in command '%1' ended with an error:"
                                                  "\r\n%2")
                                       .arg(Caption(), error),
                                   MsgStyle::Exclamation, ideTitle());
        }
    }
}

int IdeMenuLine::connectedHandlers() const
{
    int count = 0;
    for (const auto &entry : m_handlers)
        count += entry.second ? 1 : 0;
    return count;
}

} // namespace tw::host
