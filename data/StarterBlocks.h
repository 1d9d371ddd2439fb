#pragma once

#include "data/CodeBlock.h"

#include <vector>

namespace tw {

// The code blocks of the starter library: Visual Basic templates with <#n#> placeholders and "@"
// for each level of indentation, each listed (env 1), with its parameters (name and a sensible
// last value), "Has params" ticked when it declares any, and the module name last used. The
// parameters left undeclared are Null.
std::vector<CodeBlock> starterBlocks();

} // namespace tw
