#pragma once

#include "platform/automation/Dispatch.h"

#include <QString>

#include <memory>

namespace tw::vbide {

// A typed object of the IDE's interface `interfaceName` ("VBIDE.MenuLine") that performs each
// operation by calling `target` with the member's name and kind from the IDE's type library; it is
// also a DispatchProxy whose target() is `target`. Object results must come back from `target` as
// typed IDE objects (Nothing gives nullptr, anything else error 13); object arguments go to it as
// they are. Errors of `target` pass through unchanged. nullptr for a name of no IDE interface or
// for no target.
ObjectRef proxyFor(const QString &interfaceName, std::shared_ptr<DispatchObject> target);

} // namespace tw::vbide
