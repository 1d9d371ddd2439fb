#pragma once

#include <QString>

namespace tw {

// True when anything stands at `path`: a file of any kind or owner, a folder, a link (not
// followed, so a link that leads nowhere counts). False when nothing does, and when that cannot
// be told (a folder on the way that may not be searched): whoever then creates the name learns
// why it cannot.
bool EntryExists(const QString &path) noexcept;

} // namespace tw
