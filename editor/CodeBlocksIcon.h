#pragma once

#include <QIcon>

namespace tw {

// The CodeBlocks editor's own icon, drawn here at the sizes a window frame and a task switcher
// ask for: two stacked blocks of code, the front one with indented lines and a placeholder mark.
QIcon codeBlocksIcon();

} // namespace tw
