#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tw {

// Whether the executable can show windows that a user sees. Qt aborts the process when its
// platform cannot open a display, so the start asks before it creates a QApplication.
struct DisplayChoice
{
    bool windows = false; // a display can be opened: create a QApplication
    QByteArray platform;  // when not empty, the Qt platform to ask for (QT_QPA_PLATFORM)
};

// Honours QT_QPA_PLATFORM (a list "a;b" is tried in order); the offscreen and minimal platforms
// count as no display, since nobody could answer a message box there. Without it, an X server
// reachable through DISPLAY is preferred to a Wayland compositor through WAYLAND_DISPLAY.
DisplayChoice probeDisplay();

// Whether Qt's platform plugin `name` ("xcb", "wayland", ...) is installed.
bool platformPluginInstalled(QByteArrayView name);

} // namespace tw
