#pragma once

#include <QString>
#include <QStringList>

namespace tw::ServiceFiles {

// The per-user folder where the session bus looks for the service files that start a server on
// demand: $XDG_DATA_HOME/dbus-1/services, or $HOME/.local/share/dbus-1/services when XDG_DATA_HOME
// is unset, empty or not absolute (the XDG base-directory rules). Error 76 when neither names an
// absolute folder.
QString folder();

// The file for `busName` in folder(): "<busName>.service". Error 5 for a name that is not a
// well-known bus name, so that no name reaches outside the folder.
QString filePath(const QString &busName);

// The text of a service file that starts `executable` (made absolute) with `arguments` when a
// client asks for `busName`: Exec is quoted so that dbus-daemon, which reads it as a shell would
// but without expansion, gives the program exactly these arguments. Error 5 for an invalid bus
// name, an empty executable, or text that no service file can carry (a NUL character, text that
// is not valid Unicode, a file larger than dbus-daemon reads).
QByteArray serviceFileText(const QString &busName, const QString &executable,
                           const QStringList &arguments);

// Writes that file atomically, creating the folder when needed, and returns its path. Error 75
// naming the file or folder and the reason when it cannot be written.
QString writeServiceFile(const QString &busName, const QString &executable,
                         const QStringList &arguments);

// Removes the file for `busName`: true when it was removed, false when there was none. Error 75
// naming the file and the reason when it stays.
bool removeServiceFile(const QString &busName);

} // namespace tw::ServiceFiles
