#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace tw {

// A code block of the starter library: a Visual Basic template with <#n#> placeholders and "@"
// for each level of indentation, its parameters (name and a sensible last value) and the
// module name last used.
struct StarterBlock
{
    QString description;
    QString code;
    std::vector<std::pair<QString, QString>> parameters; // parameter n is element n - 1
    QString moduleName;
};

std::vector<StarterBlock> starterBlocks();

} // namespace tw
