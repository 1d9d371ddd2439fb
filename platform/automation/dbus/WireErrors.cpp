/*
 * Carries platform errors over D-Bus and turns D-Bus errors into platform errors. toDBusError and
 * errorReply put the number into the error name and the escaped description into the message.
 * fromDBusError undoes this for names with our prefix and maps the rest by name; fromErrorReply
 * and creationError both lead into it.
 */
#include "platform/automation/dbus/WireErrors.h"

#include "platform/automation/dbus/WireText.h"

#include <QStringList>

namespace tw {

namespace {

QString busError(const char *name)
{
    return QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(name);
}

bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names) {
        if (name == busError(candidate))
            return true;
    }
    return false;
}

bool isServiceMissing(const QString &name)
{
    // "Spawn." covers a family of names, such as Spawn.ExecFailed, which the bus sends when it
    // fails to start a service.
    return isOneOf(name, {"ServiceUnknown", "NameHasNoOwner"}) ||
           name.startsWith(busError("Spawn."));
}

} // namespace

QString errorNamePrefix()
{
    return QStringLiteral("org.tarrowind.Snipvault.Error.Err");
}

QString errorName(int number)
{
    // The cast wraps a negative number by 2^32: -2147467259 becomes 2147500037.
    return errorNamePrefix() + QString::number(quint32(number));
}

QDBusError toDBusError(const PlatformError &error)
{
    // Goes through a message because a QDBusError takes an error name of our own only from one.
    return QDBusError(QDBusMessage::createError(errorName(error.number()),
                                                escapedForDBusString(error.description())));
}

QDBusMessage errorReply(const QDBusMessage &call, const PlatformError &error)
{
    return call.createErrorReply(errorName(error.number()),
                                 escapedForDBusString(error.description()));
}

PlatformError fromDBusError(const QDBusError &error)
{
    const QString name = error.name();
    if (name.startsWith(errorNamePrefix())) {
        bool ok = false;
        const QString digits = name.mid(errorNamePrefix().size());
        const quint32 number = digits.toUInt(&ok);
        // toUInt also accepts a leading plus sign or white space, which errorName never writes, so
        // the first character must be a digit. A name that fails here, or whose number overflows
        // 32 bits, ends up as error 440 below.
        if (ok && !digits.isEmpty() && digits.front().isDigit()) {
            // Reverses the cast in errorName: 2147500037 becomes -2147467259 again.
            const int signedNumber = qint32(number);
            return error.message().isEmpty() ? PlatformError(signedNumber)
                                             : PlatformError(signedNumber, error.message());
        }
    }
    if (isServiceMissing(name) ||
        isOneOf(name, {"NoReply", "Disconnected", "NoServer", "Timeout", "TimedOut", "NoNetwork"}))
        return PlatformError(Err::RemoteServerUnavailable);
    if (isOneOf(name, {"UnknownMethod", "UnknownObject", "UnknownInterface", "UnknownProperty",
                       "PropertyReadOnly"}))
        return PlatformError(Err::ObjectDoesNotSupport);
    if (isOneOf(name, {"InvalidArgs", "InvalidSignature"}))
        return PlatformError(Err::InvalidCall);
    if (isOneOf(name, {"AccessDenied", "AuthFailed"}))
        return PlatformError(Err::PermissionDenied);
    if (isOneOf(name, {"NoMemory"}))
        return PlatformError(Err::OutOfMemory);
    const QString detail = name.isEmpty() ? QStringLiteral("the call failed without a D-Bus error")
                           : error.message().isEmpty()
                               ? name
                               : QStringLiteral("%1: %2").arg(name, error.message());
    return PlatformError(Err::AutomationError,
                         QStringLiteral("%1 (%2)").arg(
                             PlatformError::standardDescription(Err::AutomationError), detail));
}

PlatformError fromErrorReply(const QDBusMessage &reply)
{
    return fromDBusError(QDBusError(reply));
}

PlatformError creationError(const QDBusError &error)
{
    // Has to come first, since fromDBusError would turn a missing service into
    // RemoteServerUnavailable.
    if (isServiceMissing(error.name()))
        return PlatformError(Err::CannotCreateObject);
    return fromDBusError(error);
}

} // namespace tw
