#pragma once

#include <QString>

namespace tw {

// The D-Bus rules for names, checked before a name is sent: libdbus aborts the sending process
// on an invalid object path rather than reporting it.
bool isValidObjectPath(const QString &path);
// A unique (":1.42") or well-known ("twSnipvault32.twSnip") bus name.
bool isValidBusName(const QString &name);
// An interface or error name: two or more elements of [A-Za-z0-9_], none starting with a digit.
bool isValidInterfaceName(const QString &name);
// A method name: one element of [A-Za-z0-9_], not starting with a digit.
bool isValidMemberName(const QString &name);

} // namespace tw
