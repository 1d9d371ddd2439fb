#include "platform/system/QtPendingEvents.h"

#include <QCoreApplication>

namespace tw {

void QtPendingEvents::process()
{
    QCoreApplication::processEvents();
}

} // namespace tw
