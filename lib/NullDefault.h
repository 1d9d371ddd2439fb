#pragma once

#include "platform/runtime/Variant.h"

namespace tw {

// `defaultValue` when `value` is Null, `value` itself otherwise (an object stays an object).
Variant NullDefault(const Variant &value, const Variant &defaultValue);

} // namespace tw
