#include "support/PrivateBus.h"

#include <QDBusError>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>
#include <QXmlStreamWriter>

#include <cstdio>

namespace tw::test {

namespace {

// Generous: the machine may be loaded; nothing here waits for time to pass.
constexpr int kWaitMilliseconds = 30000;
// A unix socket's path must fit in sockaddr_un (108 bytes with its NUL).
constexpr qsizetype kMaxSocketPath = 100;

// The folder of the bus: the temporary folder, unless a socket there would have too long a path.
QString folderTemplate()
{
    const QString name = QStringLiteral("/tw-bus-XXXXXX");
    const QString base = QDir::tempPath();
    const qsizetype socketPath = QFile::encodeName(base + name + QStringLiteral("/bus")).size();
    return (socketPath <= kMaxSocketPath ? base : QStringLiteral("/tmp")) + name;
}

// A value in a D-Bus address: bytes outside the optionally escaped set as %XX.
QString addressValue(const QString &value)
{
    QString escaped;
    for (const char byte : QFile::encodeName(value)) {
        const auto c = static_cast<unsigned char>(byte);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || QByteArrayView("-_/.\\*").contains(char(c));
        escaped += plain ? QString(QChar(c)) : QStringLiteral("%%1").arg(c, 2, 16, QChar(u'0'));
    }
    return escaped;
}

QByteArray configuration(const QString &listen, const QString &serviceFolder)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeDTD(QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"));
    xml.writeStartElement(QStringLiteral("busconfig"));
    xml.writeTextElement(QStringLiteral("type"), QStringLiteral("session"));
    xml.writeTextElement(QStringLiteral("listen"), listen);
    xml.writeTextElement(QStringLiteral("auth"), QStringLiteral("EXTERNAL"));
    xml.writeTextElement(QStringLiteral("servicedir"), serviceFolder);
    // The limits of the distribution's session bus (/usr/share/dbus-1/session.conf), not
    // dbus-daemon's lower defaults.
    for (const char *limit : {"max_incoming_bytes", "max_outgoing_bytes", "max_message_size"}) {
        xml.writeStartElement(QStringLiteral("limit"));
        xml.writeAttribute(QStringLiteral("name"), QLatin1String(limit));
        xml.writeCharacters(QStringLiteral("1000000000"));
        xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("policy"));
    xml.writeAttribute(QStringLiteral("context"), QStringLiteral("default"));
    xml.writeEmptyElement(QStringLiteral("allow"));
    xml.writeAttribute(QStringLiteral("send_destination"), QStringLiteral("*"));
    xml.writeAttribute(QStringLiteral("eavesdrop"), QStringLiteral("true"));
    xml.writeEmptyElement(QStringLiteral("allow"));
    xml.writeAttribute(QStringLiteral("eavesdrop"), QStringLiteral("true"));
    xml.writeEmptyElement(QStringLiteral("allow"));
    xml.writeAttribute(QStringLiteral("own"), QStringLiteral("*"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

} // namespace

PrivateBus::PrivateBus(const QString &serviceFolder) : m_folder(folderTemplate())
{
    start(serviceFolder);
}

void PrivateBus::start(const QString &serviceFolder)
{
    if (!m_folder.isValid()) {
        m_fault = QStringLiteral("no folder for the bus: ") + m_folder.errorString();
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        m_fault = QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon)");
        return;
    }
    const QString listen =
        QStringLiteral("unix:path=") + addressValue(m_folder.filePath(QStringLiteral("bus")));
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(configuration(listen, QDir(serviceFolder).absolutePath())) < 0 ||
        !file.flush()) {
        m_fault = QStringLiteral("cannot write %1: %2").arg(config, file.errorString());
        return;
    }
    file.close();

    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), listen);
    m_daemon.setProcessEnvironment(m_environment);
    // The daemon's messages, and those of the services it starts, show in the test's output.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                             QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(kWaitMilliseconds)) {
        m_fault = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    // The address is printed once the daemon listens.
    const QDeadlineTimer deadline(kWaitMilliseconds);
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running &&
           !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    if (!m_daemon.canReadLine()) {
        m_fault = m_daemon.state() == QProcess::Running
                      ? QStringLiteral("dbus-daemon printed no address")
                      : QStringLiteral("dbus-daemon ended with status %1 before it printed an "
                                       "address (its messages are above)")
                            .arg(m_daemon.exitCode());
        return;
    }
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    // The services the daemon starts write to its output too; a full pipe would stop them.
    QObject::connect(&m_daemon, &QProcess::readyReadStandardOutput, &m_daemon, [this] {
        const QByteArray output = m_daemon.readAllStandardOutput();
        std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    });

    m_connectionName = QStringLiteral("tw-private-bus-") + QUuid::createUuid().toString();
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected())
        m_fault =
            QStringLiteral("cannot connect to %1: %2").arg(m_address, bus.lastError().message());
}

PrivateBus::~PrivateBus()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(kWaitMilliseconds)) {
        m_daemon.kill();
        m_daemon.waitForFinished(kWaitMilliseconds);
    }
}

QDBusConnection PrivateBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

} // namespace tw::test
