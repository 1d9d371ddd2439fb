#pragma once

#include <QString>

namespace tw {

// Creates a starter library in `folder`: a new database file named as the system expects it,
// with the code block table and the starter blocks, every one listed (env 1). Gives the path of
// the new file. Never overwrites: an existing file raises 3204 and stays as it was; a folder
// that does not exist raises 76. Both descriptions name the path.
QString createStarterLibrary(const QString &folder);

} // namespace tw
