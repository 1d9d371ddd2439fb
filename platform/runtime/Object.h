#pragma once

#include <memory>

namespace tw {

// Base of everything a Variant can hold by reference: automation objects, collections,
// host objects. Lifetime is counted by std::shared_ptr, as the runtime counts references.
class Object
{
public:
    Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    virtual ~Object() = default;
};

using ObjectRef = std::shared_ptr<Object>;

} // namespace tw
