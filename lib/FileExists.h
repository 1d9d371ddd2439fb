#pragma once

#include <QString>

#include <cstdint>

namespace tw {

// -1 when `path` names a file that can be opened for reading, 0 otherwise (a folder, an empty
// path, a missing or unreadable file). Never raises an error.
std::int16_t FileExists(const QString &path) noexcept;

} // namespace tw
