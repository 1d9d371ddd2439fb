// A Variant as another process sends it: the input is the signature and the body of a D-Bus
// message, which a raw client writes on a peer-to-peer connection to a Qt D-Bus server in this
// process, so that libdbus validates and Qt demarshals it exactly as a received call; each of
// the call's arguments then goes through WireVariant::fromArgument.
// Input: one byte n, n bytes of signature, then the body (little-endian). libdbus drops the
// connection on a message that breaks the D-Bus rules; the harness then connects again.
//
// Invariants: fromArgument gives a value, or raises 13 with a description of the fault or 458
// naming a type of the runtime that is not supported, nothing else; a value's Variant is of its
// tag's type; an object reference carries a bus name and an object path that our own checks accept,
// as libdbus did for the path; and a value that is not an object travels back to a Variant
// unchanged.

#include "FuzzCheck.h"

#include "platform/automation/dbus/BusNames.h"
#include "platform/automation/dbus/WireVariant.h"
#include "platform/runtime/PlatformError.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tw;

namespace {

const QString kPath = QStringLiteral("/fuzz");
constexpr char kValueMember[] = "Value";
constexpr char kSentinelMember[] = "Sentinel";
constexpr int kWaitMilliseconds = 30000;

void checkValue(const WireVariant &value)
{
    using Tag = WireVariant::Tag;
    const Variant &variant = value.value();
    Variant::Type expected = Variant::Type::Empty;
    switch (value.tag()) {
    case Tag::Empty:
        expected = Variant::Type::Empty;
        break;
    case Tag::Null:
        expected = Variant::Type::Null;
        break;
    case Tag::Missing:
        expected = Variant::Type::Missing;
        break;
    case Tag::Integer:
        expected = Variant::Type::Integer;
        break;
    case Tag::Long:
        expected = Variant::Type::Long;
        break;
    case Tag::Double:
        expected = Variant::Type::Double;
        break;
    case Tag::String:
        expected = Variant::Type::String;
        break;
    case Tag::Boolean:
        expected = Variant::Type::Boolean;
        break;
    case Tag::Object:
    case Tag::Nothing:
        expected = Variant::Type::Object;
        break;
    }
    fuzz::check(variant.type() == expected, "a value's Variant is of its tag's type",
                debugText(value));
    if (value.isObjectReference()) {
        fuzz::check(
            isValidBusName(value.address().busName) && isValidObjectPath(value.address().path),
            "an object reference carries a valid bus name and object path",
            fuzz::visible(value.address().busName) + u' ' + fuzz::visible(value.address().path));
        return;
    }
    fuzz::check(value.tag() == Tag::Nothing ? !variant.toObject() : true,
                "Nothing holds no object");
    const Variant back = fromWire(value, {});
    const bool bothNan = back.type() == Variant::Type::Double && std::isnan(back.toDouble()) &&
                         std::isnan(variant.toDouble());
    fuzz::check(back == variant || bothNan, "a plain value travels back unchanged",
                debugText(value));
}

void checkArgument(const QVariant &argument)
{
    try {
        checkValue(WireVariant::fromArgument(argument));
    } catch (const PlatformError &error) {
        const bool malformed = error.number() == Err::TypeMismatch &&
                               error.description().startsWith(QStringLiteral("Type mismatch: "));
        const bool unsupported =
            error.number() == 458 &&
            error.description().startsWith(PlatformError::standardDescription(458) +
                                           QStringLiteral(" (tag "));
        fuzz::check(malformed || unsupported,
                    "malformed input raises 13, an unsupported type 458, and says what is wrong",
                    QStringLiteral("%1 %2").arg(error.number()).arg(error.description()));
    }
}

// The server's end: every call's arguments are checked; the sentinel call that follows each
// input says that the input has been dealt with.
class Receiver : public QDBusVirtualObject
{
public:
    std::atomic<bool> sentinelSeen = false;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.member() == QLatin1String(kSentinelMember)) {
            sentinelSeen = true;
            return true;
        }
        for (const QVariant &argument : message.arguments())
            checkArgument(argument);
        return true;
    }
};

// A D-Bus message, little-endian, marshalled by hand so that the body is the input's bytes.
class Marshal
{
public:
    void pad(int alignment)
    {
        while (m_bytes.size() % alignment != 0)
            m_bytes.append('\0');
    }
    void byte(char value) { m_bytes.append(value); }
    void uint32(quint32 value)
    {
        pad(4);
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.append(char((value >> shift) & 0xFF));
    }
    void string(const QByteArray &text)
    {
        uint32(quint32(text.size()));
        m_bytes.append(text);
        m_bytes.append('\0');
    }
    void signature(const QByteArray &text)
    {
        byte(char(text.size()));
        m_bytes.append(text);
        m_bytes.append('\0');
    }
    // A header field: (yv) with the code and a value of type `type`.
    void field(char code, char type, const QByteArray &value)
    {
        pad(8);
        byte(code);
        signature(QByteArray(1, type));
        if (type == 'g')
            signature(value);
        else
            string(value);
    }
    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

QByteArray message(quint32 serial, const char *member, const QByteArray &signature,
                   const QByteArray &body)
{
    Marshal header;
    header.byte('l');
    header.byte(1);    // method call
    header.byte(0x01); // no reply expected
    header.byte(1);    // protocol version
    header.uint32(quint32(body.size()));
    header.uint32(serial);
    Marshal fields;
    fields.field(1, 'o', kPath.toLatin1());
    fields.field(3, 's', member);
    if (!signature.isEmpty())
        fields.field(8, 'g', signature);
    header.uint32(quint32(fields.bytes().size()));
    header.bytes().append(fields.bytes());
    header.pad(8);
    return header.bytes() + body;
}

// The harness: a Qt D-Bus server in this process and a raw client socket connected to it.
class Harness
{
public:
    Harness()
        : m_server(QStringLiteral("unix:abstract=/tarrowind/fuzz-") +
                   QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        if (!m_server.isConnected())
            fuzz::fail("the D-Bus server starts", m_server.lastError().message());
        QObject::connect(&m_server, &QDBusServer::newConnection,
                         [this](const QDBusConnection &connection) {
                             m_serverEnd = connection;
                             m_serverEnd->registerVirtualObject(kPath, &m_receiver);
                         });
        connectClient();
    }

    void send(const QByteArray &signature, const QByteArray &body)
    {
        m_receiver.sentinelSeen = false;
        const bool sent = write(message(++m_serial, kValueMember, signature, body)) &&
                          write(message(++m_serial, kSentinelMember, {}, {}));
        // The sentinel arrives after the input was dealt with, unless libdbus refused the
        // input and dropped the connection.
        if (sent && waitFor([this] { return m_receiver.sentinelSeen.load() || !clientOpen(); }) &&
            m_receiver.sentinelSeen)
            return;
        reconnect();
    }

private:
    // Runs the event loop, where the server's end receives, until `condition` holds. The
    // ticking timer bounds each wait for a condition that no event announces (a dropped link).
    bool waitFor(const std::function<bool()> &condition)
    {
        const QDeadlineTimer deadline(kWaitMilliseconds);
        QTimer tick;
        tick.start(2);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    bool clientOpen()
    {
        pollfd fd{m_socket, POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0)
            return true;
        char byte = 0;
        return ::recv(m_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::send(m_socket, bytes.constData() + done,
                                           size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            done += written;
        }
        return true;
    }

    QByteArray readLine()
    {
        QByteArray line;
        waitFor([&] {
            char c = 0;
            while (::recv(m_socket, &c, 1, MSG_DONTWAIT) == 1) {
                line.append(c);
                if (line.endsWith("\r\n"))
                    return true;
            }
            return false;
        });
        return line;
    }

    void connectClient()
    {
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = m_server.address().section(u'=', 1).section(u',', 0, 0).toLatin1();
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&address), length) != 0)
            fuzz::fail("the raw client connects", QString::fromLocal8Bit(std::strerror(errno)));
        const QByteArray uid = QByteArray::number(::getuid()).toHex();
        write(QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n");
        const QByteArray answer = readLine();
        if (!answer.startsWith("OK "))
            fuzz::fail("the server accepts the client", QString::fromLatin1(answer));
        write("BEGIN\r\n");
        if (!waitFor([this] { return m_serverEnd.has_value(); }))
            fuzz::fail("the server sees the client");
    }

    void reconnect()
    {
        ::close(m_socket);
        if (m_serverEnd) {
            m_serverEnd->unregisterObject(kPath);
            QDBusConnection::disconnectFromPeer(m_serverEnd->name());
            m_serverEnd.reset();
        }
        connectClient();
    }

    QDBusServer m_server;
    Receiver m_receiver;
    std::optional<QDBusConnection> m_serverEnd;
    int m_socket = -1;
    quint32 m_serial = 0;
};

Harness *harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Never destroyed: Qt D-Bus's own globals go at exit, in an order of their own.
    static QCoreApplication *application = new QCoreApplication(*argc, *argv);
    (void)application;
    WireVariant::registerMetaTypes();
    harness = new Harness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.isEmpty())
        return 0;
    const auto length = qsizetype(std::uint8_t(bytes[0]));
    const QByteArray signature = bytes.mid(1, length);
    const QByteArray body = bytes.mid(1 + length);
    harness->send(signature, body);
    return 0;
}
