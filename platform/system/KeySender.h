#pragma once

#include <Qt>

namespace tw {

// Sends a keystroke to the window that has the focus, as if the user had typed it. It returns
// at once: it does not wait until the target has processed the key. Failures are not reported.
class KeySender
{
public:
    KeySender() = default;
    KeySender(const KeySender &) = delete;
    KeySender &operator=(const KeySender &) = delete;
    virtual ~KeySender() = default;

    // `key` is a Qt::Key; Ctrl+V is (Qt::Key_V, Qt::ControlModifier).
    virtual void sendKeystroke(int key, Qt::KeyboardModifiers modifiers) noexcept = 0;
};

} // namespace tw
