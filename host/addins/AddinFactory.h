#pragma once

#include "platform/automation/Dispatch.h"

#include <QString>

#include <functional>
#include <memory>

namespace tw::host {

// Where the IDE gets add-in objects from: from the add-in's own process over the session bus,
// or in this process from a class registry.
class AddinFactory
{
public:
    virtual ~AddinFactory() = default;

    // A new object of the class `progId`; raises PlatformError (429 when no class has the
    // ProgID).
    virtual std::shared_ptr<DispatchObject> create(const QString &progId) = 0;
    // Whether the add-in behind `object` still runs (one in its own process may have ended).
    virtual bool isRunning(const DispatchObject &) const { return true; }
    // Told, later and from the event loop, when an add-in of this factory's has ended on its
    // own.
    void setEndedHandler(std::function<void()> handler) { m_ended = std::move(handler); }
    // Whether the add-in behind `object` was given up because it stopped answering.
    virtual bool wasGivenUp(const DispatchObject &) const { return false; }
    // Asked while a call into the add-in `progId` goes unanswered and the add-in answers nothing
    // else either: true to wait on, false to give it up (the call fails, the add-in is told
    // ended).
    void setUnansweredHandler(std::function<bool(const QString &progId)> handler)
    {
        m_unanswered = std::move(handler);
    }

protected:
    AddinFactory() = default;
    AddinFactory(const AddinFactory &) = default;
    AddinFactory &operator=(const AddinFactory &) = default;

    void addinEnded() const
    {
        if (m_ended)
            m_ended();
    }
    bool keepWaiting(const QString &progId) const { return !m_unanswered || m_unanswered(progId); }

private:
    std::function<void()> m_ended;
    std::function<bool(const QString &progId)> m_unanswered;
};

} // namespace tw::host
