#pragma once

#include <QString>
#include <QStringList>

namespace tw::ServerRegistration {

// The argument with which the session bus starts the executable as the server of its classes.
inline constexpr char kServerArgument[] = "--automation-server";

// The ProgIDs of the creatable classes; each is the bus name under which its class is served.
QStringList creatableClasses();

// Writes a D-Bus service file for each creatable class that starts `executablePath` with
// kServerArgument, and returns the paths written. Raises the error of the first file that
// cannot be written (the files before it stay written).
QStringList registerServer(const QString &executablePath);

// Removes the service file of each creatable class and returns the paths removed; a file that
// was not there is not listed. Raises the error of the first file that cannot be removed.
QStringList unregisterServer();

} // namespace tw::ServerRegistration
