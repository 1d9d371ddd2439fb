#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <array>
#include <optional>

namespace tw::basLib {

// Fills the placeholders of a code block template. "<#" opens a placeholder, the character
// right after it selects the value (digit n: values[n - 1]), everything up to the next "#>"
// (searched from the "#" of the opener) is ignored. Null adds nothing, any other value its
// text form. An opener that is never closed is copied with the rest of the text.
// Raises 13 for a selector that is not a digit, 9 for the digit 0 and 6 for a template of
// more than 32767 characters; nothing is returned unless the whole template was filled.
QString FillPlaceholders(const QString &vsTemplate, const std::array<Variant, 9> &vaValues);

// The values of the placeholders as their selector characters choose them, each converted to
// its text once, when a placeholder first selects it: a value that no placeholder selects is
// never looked at. Keeps a reference to `values`.
class PlaceholderValues
{
public:
    explicit PlaceholderValues(const std::array<Variant, 9> &values) : m_values(values) {}

    // The text `selector` stands for: raises 13 unless it is a decimal digit, 9 for "0", and
    // what the value's conversion raises.
    const QString &forSelector(char16_t selector);

private:
    const std::array<Variant, 9> &m_values;
    std::array<std::optional<QString>, 9> m_texts;
};

} // namespace tw::basLib
