#pragma once

#include <QChar>

namespace tw {

// The folder separator of this platform. Every rule that speaks of the trailing separator of a
// folder (database folder, temporary folder, folder picker) uses this one constant.
inline constexpr QChar kPathSeparator = u'/';

} // namespace tw
