#pragma once

#include "platform/system/KeySender.h"

namespace tw {

// Sends keystrokes as the desktop delivers them. When a window of this program has the focus,
// the key events are posted to its focused control; otherwise, on an X11 desktop, the X server
// fakes them (X11Keystroke), so that they reach the focused window of another program. Pending
// events are processed first, so that a focus change asked for just before has landed.
class SystemKeySender final : public KeySender
{
public:
    void sendKeystroke(int key, Qt::KeyboardModifiers modifiers) noexcept override;
};

} // namespace tw
