#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace tw {

// The variables a server started by the bus needs from the client's session (the display, the
// profile folders): a started server inherits the bus's environment, not the client's.
QStringList activationVariables();

// Hands the variables of `names` that are set in this process to the bus for the servers it
// starts (org.freedesktop.DBus.UpdateActivationEnvironment); the reason when the bus refused.
QString updateActivationEnvironment(QDBusConnection &connection, const QStringList &names);

} // namespace tw
