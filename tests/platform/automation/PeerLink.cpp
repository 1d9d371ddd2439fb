/*
 * Builds both ends of a D-Bus link in one process and one thread, then passes signals and method
 * calls across it. The constructor must bring the link up in order: server, handler for new
 * connections, client, then the wait for the server's end. Because both ends depend on the same
 * event loop, waiting goes through waitFor, which keeps events running until a condition holds or
 * the time is up.
 */
#include "PeerLink.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDeadlineTimer>
#include <QUuid>

namespace tw::test {

namespace {

const QString linkInterface = QStringLiteral("org.tarrowind.Snipvault.Test");
const QString transferPath = QStringLiteral("/transfer");
const QString transferMember = QStringLiteral("Value");
// Generous: the machine may be loaded; nothing here waits for time to pass.
constexpr int waitMilliseconds = 30000;

} // namespace

// Turns the handler's return value into the reply, sent on the connection that the call came in
// on.
class PeerLink::Served : public QDBusVirtualObject
{
public:
    explicit Served(Handler handler) : m_handler(std::move(handler)) {}

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QDBusConnection(connection).send(m_handler(message));
        // Tells Qt that the call is dealt with; false would make it answer with an error of its
        // own.
        return true;
    }

private:
    Handler m_handler;
};

PeerLink::PeerLink()
{
    // An abstract socket: nothing in the file system that the server, closed on Qt D-Bus's own
    // thread, could leave behind.
    m_server = std::make_unique<QDBusServer>(QStringLiteral("unix:abstract=/tarrowind/test-") +
                                             QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!m_server->isConnected()) {
        m_fault = QStringLiteral("no server: ") + m_server->lastError().message();
        return;
    }
    // Must be in place before the client connects, or the signal that delivers the server's end
    // could be missed.
    connect(m_server.get(), &QDBusServer::newConnection, this,
            [this](const QDBusConnection &connection) { m_serverEnd = connection; });
    m_clientEnd = QDBusConnection::connectToPeer(m_server->address(), QStringLiteral("client"));
    if (!m_clientEnd->isConnected()) {
        m_fault = QStringLiteral("no client: ") + m_clientEnd->lastError().message();
        return;
    }
    if (!waitFor([this] { return m_serverEnd.has_value(); })) {
        m_fault = QStringLiteral("the server never saw the client");
        return;
    }
    m_serverEnd->connect(QString(), transferPath, linkInterface, transferMember, this,
                         SLOT(receive(QDBusMessage)));
}

PeerLink::~PeerLink()
{
    if (m_clientEnd)
        QDBusConnection::disconnectFromPeer(m_clientEnd->name());
    if (m_serverEnd)
        QDBusConnection::disconnectFromPeer(m_serverEnd->name());
}

std::optional<QDBusMessage> PeerLink::transfer(const QList<QVariant> &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(transferPath, linkInterface, transferMember);
    signal.setArguments(arguments);
    // Drops the message of an earlier transfer, so a timeout yields nothing instead of a stale
    // result.
    m_received.reset();
    if (!m_clientEnd || !m_clientEnd->send(signal))
        return std::nullopt;
    waitFor([this] { return m_received.has_value(); });
    return m_received;
}

QDBusMessage PeerLink::call(const QString &path, const QString &member,
                            const QList<QVariant> &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString(), path, linkInterface, member);
    message.setArguments(arguments);
    // A blocking call would stop the event loop that has to run the handler on the other end.
    // Needs a link without a fault.
    const QDBusPendingCall pending = m_clientEnd->asyncCall(message, waitMilliseconds);
    waitFor([&pending] { return pending.isFinished(); });
    return pending.reply();
}

void PeerLink::serve(const QString &path, Handler handler)
{
    // Registering an object does not hand over its ownership, so it is kept here.
    m_served.push_back(std::make_unique<Served>(std::move(handler)));
    m_serverEnd->registerVirtualObject(path, m_served.back().get());
}

void PeerLink::dropServer()
{
    if (!m_serverEnd)
        return;
    QDBusConnection::disconnectFromPeer(m_serverEnd->name());
    m_serverEnd.reset();
}

void PeerLink::receive(const QDBusMessage &message)
{
    m_received = message;
}

bool PeerLink::waitFor(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(waitMilliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Returns after 100 ms at the latest even without events, so the deadline gets checked.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
}

} // namespace tw::test
