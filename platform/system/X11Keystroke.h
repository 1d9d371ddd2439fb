#pragma once

#include <Qt>

namespace tw {

// Fakes a keystroke on the X server through its test extension, so that it reaches whichever
// window has the focus, in any program. The events are flushed, not waited for. False when the
// build has no test extension, there is no X display, or the key has no X symbol (only letters
// and digits are mapped).
bool sendKeystrokeThroughX11(int key, Qt::KeyboardModifiers modifiers) noexcept;

} // namespace tw
