#pragma once

namespace tw {
class AutomationBus;
}

namespace tw::vbide {

// Lets the IDE's objects travel over `bus` in both directions: an IDE object of this process goes
// out as a dispatch object, and one of another process comes in as a typed proxy.
void carryIdeObjects(AutomationBus &bus);

} // namespace tw::vbide
