#pragma once

#include "data/CodeBlock.h"
#include "data/CodeBlockRows.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <array>
#include <optional>

namespace tw {

namespace dao {
class Recordset;
}

// What an insertion makes of a code block: the values of its placeholders, the text it inserts
// and the values it remembers. The parameters dialog decides through these from its row, and a
// fill without the dialog from the block itself: both give the same text and leave the same row.
namespace BlockFilling {

// The values of <#1#> ... <#9#>: the eight last values, then the module name.
using Values = std::array<Variant, CodeBlock::ParameterCount + 1>;

// Read from the current row of `row`, as the routine always read them: the module name first,
// then the values backwards.
Values valuesOf(dao::Recordset &row);
// A block's, Null kept as Null.
Values valuesOf(const CodeBlock &block);

// The template of the current row of `row`; a Null one reads as "".
QString templateOf(dao::Recordset &row);
QString templateOf(const CodeBlock &block);

// The template filled in, every "@" turned into a tab and the tabs expanded to stops four
// characters apart, in one pass (TemplateText). Raises what the filling raises.
QString processedText(const QString &code, const Values &values);

// What a user types into the parameters dialog's boxes: box n - 1 for parameter n, then the
// module name's. Nothing: the box is left as it is.
struct TypedValues
{
    std::array<std::optional<QString>, CodeBlock::ParameterCount> parameters;
    std::optional<QString> moduleName;
};

// What the boxes of `block` save from `typed`: an empty text is Null, the module name box is
// always there, and only a parameter with a name (its parN not Null) has a box. A value typed for
// one without raises 5 naming the parameter and the block's key.
CodeBlockRows::RememberedValues savedValues(const CodeBlock &block, const TypedValues &typed);

// `block` as its row reads once `saved` is written into it.
CodeBlock withRemembered(CodeBlock block, const CodeBlockRows::RememberedValues &saved);

} // namespace BlockFilling

} // namespace tw
