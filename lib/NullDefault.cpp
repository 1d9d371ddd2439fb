#include "lib/NullDefault.h"

namespace tw {

Variant NullDefault(const Variant &value, const Variant &defaultValue)
{
    return value.isNull() ? defaultValue : value;
}

} // namespace tw
