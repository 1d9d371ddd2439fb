#pragma once

#include <QString>

namespace tw {

// Creates the file `path`, readable and writable by the owner only, and writes `text` into it
// as UTF-8; true when done. False, with nothing changed, when the name is taken: anything that
// stands there, of any kind or owner (a symbolic link too, even one that leads nowhere).
// Raises PlatformError naming the file: 76 when the folder is missing, 70 without permission,
// 61 when the disk is full, 52 for an empty name, 75 otherwise. A file that was created but
// could not be written whole is removed again.
[[nodiscard]] bool CreateExclusiveFile(const QString &path, const QString &text);

} // namespace tw
