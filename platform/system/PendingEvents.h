#pragma once

namespace tw {

// Lets the platform handle the messages queued for this program (the clipboard change, repaints,
// focus changes) before the caller goes on.
class PendingEvents
{
public:
    PendingEvents() = default;
    PendingEvents(const PendingEvents &) = delete;
    PendingEvents &operator=(const PendingEvents &) = delete;
    virtual ~PendingEvents() = default;

    virtual void process() = 0;
};

} // namespace tw
