#include "platform/dialogs/SystemKeySender.h"

#include "platform/runtime/Logging.h"
#include "platform/system/X11Keystroke.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tw {

void SystemKeySender::sendKeystroke(int key, Qt::KeyboardModifiers modifiers) noexcept
{
    try {
        QCoreApplication::processEvents();
        if (QWidget *target = QApplication::focusWidget()) {
            // Posted, not sent: the caller goes on while the control handles the key later.
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
            return;
        }
        // Only a program on the X11 desktop types into other programs' windows: one on the
        // offscreen platform has no desktop to type into.
        if (QGuiApplication::platformName() == QLatin1String("xcb") &&
            sendKeystrokeThroughX11(key, modifiers))
            return;
        qCInfo(lcRuntime) << "no window to send the keystroke to";
    } catch (...) {
        qCWarning(lcRuntime) << "the keystroke could not be sent";
    }
}

} // namespace tw
