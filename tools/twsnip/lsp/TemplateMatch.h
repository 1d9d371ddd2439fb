#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tw::snip::lsp {

// What a block's template became in a document: the text of each placeholder (1-8 the
// parameters, 9 the module name), for those the template uses.
using MatchedValues = std::array<std::optional<QString>, 9>;

// Reads the values back out of text that a completion inserted for the template `code` and the
// user then edited: `text` from the place the insertion began (its column 0 is the insertion's)
// to the end of the document. Each placeholder is a capture of text within one line; a number
// used again must repeat what its first use took; "@" and tabs are the spaces the filling gives
// them (or, where a value grew or shrank before them on their line, 1 to 4 spaces), and a
// placeholder right before one does not end in a space. The match
// ends at the template's end, which must be a line's end when the template ends in a
// placeholder. The values, only when the text matches in exactly one way; nothing when it
// matches in none or in several, or the template is one the filling refuses.
std::optional<MatchedValues> matchTemplate(const QString &code, QStringView text);

} // namespace tw::snip::lsp
