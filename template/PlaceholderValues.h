#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <array>
#include <optional>

namespace tw {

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

} // namespace tw
