#pragma once

#include <QString>

namespace tw {

// The value of the environment variable `name`, found without regard to case (an exact match
// wins over one that differs in case); the empty string when it is not set. When no variable
// named temp exists in any case, TMPDIR stands in for "temp".
QString Environ(const QString &name);

} // namespace tw
