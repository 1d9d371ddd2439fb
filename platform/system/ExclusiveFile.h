#pragma once

#include <QString>

namespace tw {

// Creates the file `path`, which must not exist yet (a symbolic link of that name counts as
// existing), readable and writable by the owner only, and writes `text` into it as UTF-8.
// Raises PlatformError naming the file: 58 when the name is taken, 76 when the folder is
// missing, 70 without permission, 61 when the disk is full, 75 otherwise. A file that was
// created but could not be written whole is removed again.
void CreateExclusiveFile(const QString &path, const QString &text);

} // namespace tw
