#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QDBusServer;

namespace tw::test {

// Two ends of a peer-to-peer D-Bus connection inside the test process, over an abstract socket of
// its own: messages go through libdbus's marshalling for real, and no bus is needed.
class PeerLink : public QObject
{
    Q_OBJECT

public:
    // Answers method calls that reach the server's end at `path`.
    using Handler = std::function<QDBusMessage(const QDBusMessage &call)>;

    PeerLink();
    ~PeerLink() override;

    // Empty when the link stands, else what went wrong.
    const QString &fault() const { return m_fault; }

    // Sends `arguments` in a signal from the client's end; the message as the server's end
    // received it.
    std::optional<QDBusMessage> transfer(const QList<QVariant> &arguments);
    // Calls `member` at `path` on the server's end and waits for the reply.
    QDBusMessage call(const QString &path, const QString &member,
                      const QList<QVariant> &arguments = {});
    void serve(const QString &path, Handler handler);
    // Ends the server's end of the link, as a server process that died.
    void dropServer();

public slots:
    void receive(const QDBusMessage &message);

private:
    class Served;

    bool waitFor(const std::function<bool()> &condition);

    std::unique_ptr<QDBusServer> m_server;
    std::optional<QDBusConnection> m_serverEnd;
    std::optional<QDBusConnection> m_clientEnd;
    std::vector<std::unique_ptr<Served>> m_served;
    std::optional<QDBusMessage> m_received;
    QString m_fault;
};

} // namespace tw::test
