#pragma once

#include "platform/runtime/PlatformError.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QString>

namespace tw {

// A platform error travels as a D-Bus error named "org.tarrowind.Snipvault.Error.Err<number>"
// (the number in decimal, a negative one as its unsigned 32-bit value, since a name holds no
// sign) whose message is the error's description, so that busctl, gdbus and every binding show
// both; the caller's side turns it back into the same PlatformError. A description holding what
// a D-Bus string cannot (U+0000, an unpaired surrogate) shows it as \uXXXX, never cut short.
QString errorNamePrefix(); // "org.tarrowind.Snipvault.Error.Err"
QString errorName(int number);

QDBusError toDBusError(const PlatformError &error);
// The error reply to `call` that carries `error`.
QDBusMessage errorReply(const QDBusMessage &call, const PlatformError &error);

// The platform error a failed call gives its caller. Our own errors come back as they were sent;
// D-Bus's own map to the runtime's: a server that is gone or never answered 462, an unknown
// member, interface or object 438, invalid arguments 5, access denied 70, no memory 7, anything
// else 440 "Automation error" with the D-Bus error's name and message.
PlatformError fromDBusError(const QDBusError &error);
// The same for an error reply; `reply` must be an error message.
PlatformError fromErrorReply(const QDBusMessage &reply);
// For the call that creates an object by ProgID: no server registered under the name, or one that
// cannot be started, is 429 "ActiveX component can't create object"; other errors as above.
PlatformError creationError(const QDBusError &error);

} // namespace tw
