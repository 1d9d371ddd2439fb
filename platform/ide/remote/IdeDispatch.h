#pragma once

#include "platform/automation/Dispatch.h"

#include <memory>

namespace tw::vbide {

// An object of the IDE's object model as a dispatch object: callable by the member names of its
// interface in the IDE's type library, so that it can be reached from another process.
class IdeDispatch : public DispatchObject
{
public:
    // The IDE object that the calls reach; the one identity of the object it exposes.
    virtual ObjectRef wrapped() const = 0;
};

// `object` exposed by the members of its interface (an IdeDispatch); nullptr for an object of no
// interface of the IDE. Object results come back as the IDE objects themselves, object arguments
// must arrive as IDE objects: exposing and unwrapping them is the business of whoever carries the
// calls. A menu line or submenu is exposed as such, never as a plain menu item.
std::shared_ptr<DispatchObject> dispatchFor(const ObjectRef &object);

} // namespace tw::vbide
