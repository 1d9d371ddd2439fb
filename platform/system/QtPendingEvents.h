#pragma once

#include "platform/system/PendingEvents.h"

namespace tw {

// Processes the pending events of the program's event loop once.
class QtPendingEvents final : public PendingEvents
{
public:
    void process() override;
};

} // namespace tw
