#pragma once

#include <QString>

#include <functional>

namespace tw {

// Creates a starter library in `folder`: a new database file named as the system expects it,
// with the code block table and the starter blocks, every one listed (env 1). Gives the path of
// the new file. The library is built under a temporary name in the same folder and renamed into
// place only when complete, so that a crash leaves no library, never a half-made one; what a
// killed creation left there is removed by the next one (CreationLeftovers). Never
// overwrites: an existing file raises 3204 and stays as it was; a folder that does not exist
// raises 76. Both descriptions name the path.
//
// `checkpoint` (for tests) is called with the temporary file's path after each step of the
// build: the table, each block, and the closed file just before it is put in place.
QString createStarterLibrary(const QString &folder,
                             const std::function<void(const QString &building)> &checkpoint = {});

} // namespace tw
