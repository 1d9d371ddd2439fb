#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <array>

namespace tw::basLib {

// Fills the placeholders of a code block template. "<#" opens a placeholder, the character
// right after it selects the value (digit n: values[n - 1]), everything up to the next "#>"
// (searched from the "#" of the opener) is ignored. Null adds nothing, any other value its
// text form. An opener that is never closed is copied with the rest of the text.
// Raises 13 for a selector that is not a digit, 9 for the digit 0 and 6 for a template of
// more than 32767 characters; nothing is returned unless the whole template was filled.
QString FillPlaceholders(const QString &vsTemplate, const std::array<Variant, 9> &vaValues);

} // namespace tw::basLib
