#pragma once

#include <QString>

#include <cstdint>

namespace tw {

// Replaces every tab of `text` by the spaces up to the next tab stop; stops lie every
// `tabWidth` characters, counted from the start of the tab's line (after the last CR or LF).
// A text without tabs comes back unchanged; otherwise the result ends before the first NUL.
// A tab width of 0 raises 11 (division by zero), a negative one 5, when the text has tabs.
QString ExpandTabs(const QString &text, std::int16_t tabWidth);

} // namespace tw
