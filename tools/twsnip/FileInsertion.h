#pragma once

#include <QString>

namespace tw::snip {

// Inserts `text` after the declarations section of the component file `path` (.bas, .cls or
// .frm), as the IDE inserts a file into a component: every other byte of the file stays as it
// was, the text's lines take the file's own line end, and the file is replaced atomically.
// Gives the line (from 1) of the code where the text begins. Raises a PlatformError naming the
// file when it is not a component file, cannot be read or cannot be written.
int insertIntoFile(const QString &path, const QString &text);

} // namespace tw::snip
