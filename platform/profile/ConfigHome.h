#pragma once

#include <QString>

namespace tw {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config.
QString configHome();

} // namespace tw
