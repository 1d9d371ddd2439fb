#pragma once

#include "data/CodeBlock.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tw::dao {
class Database;
}

namespace tw::snip {

// The values a user gives for a fill, as typed into the parameters dialog's boxes: a parameter
// named by its number (1-8) or its name, and the module name. An empty value empties the box.
struct FillValues
{
    std::vector<std::pair<QString, QString>> parameters;
    std::optional<QString> moduleName;
};

// Fills `block` of the open library `database` as the parameters dialog fills it: the block's
// row read anew, the given values applied as the dialog's boxes save them (a box for every
// parameter the row names and for the module name), remembered in the row (unless `remember`
// is false, when they are used for this text alone), the template filled with the row's values
// and expanded as the insertion expands it. `use` (when given) is called with the text before
// the values are saved for good: when it raises, as when anything else fails, the row stays as
// it was. Raises a PlatformError naming the block: a parameter it does not ask for, an empty
// template (the dialog would insert nothing), a block no longer in the library, and the
// template's errors with the dialog's numbers, said as `twsnip check` says them; a UsageError
// for a parameter given twice.
QString fillBlock(dao::Database &database, const CodeBlock &block, const FillValues &values,
                  bool remember, const std::function<void(const QString &)> &use = {});

// How a message names a block: its id and description.
QString blockLabel(const CodeBlock &block);

} // namespace tw::snip
