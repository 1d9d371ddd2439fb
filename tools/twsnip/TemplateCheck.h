#pragma once

#include "data/CodeBlock.h"

#include <QString>

#include <vector>

namespace tw::snip {

// Error: the insertion fails; Warning: it silently does something the user did not mean.
enum class Severity { Error, Warning };

// One problem of a code block, as `twsnip check` reports it.
struct Finding
{
    QString kind; // a stable short id for scripts ("bad-selector", "unclosed-placeholder", ...)
    Severity severity;
    QString message;    // one line naming the value at fault
    qsizetype line = 0; // 1-based line of the template where it is, 0 when not about a place
    qsizetype column = 0;
    int error = 0; // the number of the error prompt the insertion stops with, 0 for none
    friend bool operator==(const Finding &, const Finding &) = default;
};

// Every problem that inserting `block` from the Insert Code dialog would raise or silently do
// wrong: those of the template as a whole, then those of a place in template order, then those
// of the parameters, the description and the listing. A block with no Error inserts without an
// error prompt (the template is read exactly as the insertion reads it).
std::vector<Finding> checkBlock(const CodeBlock &block);

} // namespace tw::snip
