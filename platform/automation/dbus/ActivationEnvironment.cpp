#include "platform/automation/dbus/ActivationEnvironment.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMap>

namespace tw {

QStringList activationVariables()
{
    return {QStringLiteral("DISPLAY"),
            QStringLiteral("XAUTHORITY"),
            QStringLiteral("WAYLAND_DISPLAY"),
            QStringLiteral("QT_QPA_PLATFORM"),
            QStringLiteral("XDG_RUNTIME_DIR"),
            QStringLiteral("XDG_CONFIG_HOME"),
            QStringLiteral("XDG_DATA_HOME"),
            QStringLiteral("HOME"),
            QStringLiteral("WINDIR"),
            QStringLiteral("TEMP"),
            QStringLiteral("TMP"),
            QStringLiteral("TMPDIR"),
            QStringLiteral("LANG"),
            QStringLiteral("LC_ALL")};
}

QString updateActivationEnvironment(QDBusConnection &connection, const QStringList &names)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> values;
    for (const QString &name : names) {
        if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
            values.insert(name, qEnvironmentVariable(name.toLocal8Bit().constData()));
    }
    if (values.isEmpty())
        return {};
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    message << QVariant::fromValue(values);
    const QDBusMessage answer = connection.call(message);
    if (answer.type() == QDBusMessage::ErrorMessage)
        return QStringLiteral("%1: %2").arg(answer.errorName(), answer.errorMessage());
    return {};
}

} // namespace tw
