#include "platform/system/X11Keystroke.h"

// Xlib's macros (KeyPress, None, Bool, ...) clash with Qt's names: this file keeps them to itself.
#ifdef TW_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>
#endif

namespace tw {

#ifdef TW_HAVE_XTEST

namespace {

KeySym keySymOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    return NoSymbol;
}

} // namespace

bool sendKeystrokeThroughX11(int key, Qt::KeyboardModifiers modifiers) noexcept
{
    const KeySym symbol = keySymOf(key);
    if (symbol == NoSymbol)
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const KeyCode code = XKeysymToKeycode(display, symbol);
    const bool usable =
        code != 0 && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
    if (usable) {
        std::vector<KeyCode> held;
        if (modifiers.testFlag(Qt::ControlModifier))
            held.push_back(XKeysymToKeycode(display, XK_Control_L));
        if (modifiers.testFlag(Qt::ShiftModifier))
            held.push_back(XKeysymToKeycode(display, XK_Shift_L));
        if (modifiers.testFlag(Qt::AltModifier))
            held.push_back(XKeysymToKeycode(display, XK_Alt_L));
        // Modifiers down, the key down and up, modifiers up in reverse order.
        for (KeyCode modifier : held)
            XTestFakeKeyEvent(display, modifier, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            XTestFakeKeyEvent(display, *it, False, CurrentTime);
        XFlush(display);
    }
    XCloseDisplay(display);
    return usable;
}

#else

bool sendKeystrokeThroughX11(int, Qt::KeyboardModifiers) noexcept
{
    return false;
}

#endif

} // namespace tw
