#pragma once

#include "data/BlockFilling.h"

#include <QString>

namespace tw::snip::lsp {

// How a client takes the text of a completion.
struct InsertionStyle
{
    bool snippet = false;             // the protocol's snippet syntax
    QString lineEnd = QStringLiteral("\n");
};

// The text a completion inserts for the template `code` with the placeholders' `values` (the
// eight remembered ones, then the module name).
// Plain: the block filled as the insertion fills it (BlockFilling::processedText), every line
// end the client's. Snippet: the same text, but parameter n is the tab stop ${n:value} at its
// first use and a mirror ${n} after it; "@" and tabs become the spaces the filling gives them,
// counted with the values shown; `$`, `}` and `\` of the text are escaped. A template with a
// NUL has no snippet form (the filling may cut it there): it comes as plain text, escaped.
// Raises what the filling raises (6, 9, 13).
QString insertionText(const QString &code, const BlockFilling::Values &values,
                      const InsertionStyle &style);

} // namespace tw::snip::lsp
