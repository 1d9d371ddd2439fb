#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace tw::test {

// A session bus of the test's own: a dbus-daemon (type session, EXTERNAL authentication, every
// message and name allowed, the distribution's session bus's limits on sizes) listening on a unix socket in a temporary folder of its own, which
// starts services on demand from the service files in `serviceFolder`. It never touches the
// machine's session bus, and a test that writes service files after the start is seen: the bus
// reads the folder again for a name it does not know yet.
//
// The daemon runs with this process's environment of the moment, its session bus address set to
// the private bus, so a service it starts reaches the same bus. The destructor closes the
// connection, stops the daemon and reaps it; services the daemon started are not stopped.
class PrivateBus
{
public:
    explicit PrivateBus(const QString &serviceFolder);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty while the bus runs; otherwise why it could not be started (a test asserts on it).
    const QString &fault() const { return m_fault; }
    // The address the daemon printed ("unix:path=...,guid=...").
    const QString &address() const { return m_address; }
    // This process's connection to the bus, open until the destructor.
    QDBusConnection connection() const;
    // The environment in which a child process takes this bus for its session bus.
    QProcessEnvironment environment() const { return m_environment; }

private:
    void start(const QString &serviceFolder);

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QProcessEnvironment m_environment;
    QString m_address;
    QString m_connectionName;
    QString m_fault;
};

} // namespace tw::test
