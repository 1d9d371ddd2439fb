#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tw {

// The text that an insertion puts into the code, made from a code block's template in one pass
// over it: the placeholders filled with the values (as basLib::FillPlaceholders does), every "@" of the
// filled text turned into a tab (values included; a value's own "<#n#>" is not filled), and the
// tabs expanded to stops every `tabWidth` characters of their line (ExpandTabs).
//
// The result and the errors are those of the three steps run one after the other: 6 for a
// template of more than 32767 characters, 9 and 13 for bad placeholders (and what a selected
// value's conversion raises), then, when the text has a tab, 11 for the width 0 and 5 for a
// negative one. A text that ends up with a tab is cut at its first NUL; one without keeps them.
class TemplateText
{
public:
    static constexpr std::int16_t kTabWidth = 4; // the insertion's

    // `values`: those of <#1#> ... <#9#>, Null adding nothing.
    static QString expand(const QString &tmpl, const std::array<Variant, 9> &values,
                          std::int16_t tabWidth = kTabWidth);
};

} // namespace tw
