#pragma once

#include "support/PrivatePostgres.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace tw::test {

// A PostgreSQL cluster of one test's own (scripts/lib/private-postgres.sh), for a test that
// stops, restarts or fills its server; stopped and removed when the object goes, also when the
// test fails. A cluster that cannot start is a failure of the test.
class OwnCluster
{
public:
    OwnCluster();
    ~OwnCluster();
    OwnCluster(const OwnCluster &) = delete;
    OwnCluster &operator=(const OwnCluster &) = delete;

    bool isRunning() const noexcept { return m_started; }
    const PostgresServer &server() const noexcept { return m_server; }
    // The folder that holds the cluster (its data, socket and log), owned by the server's user.
    const QString &base() const noexcept { return m_base; }
    // The user the server runs as: root starts it as an unprivileged one.
    static QString serverUser();

    // A database on this cluster by its socket, with `settings` appended ("&key=value...").
    QString uri(const QString &database, const QString &settings = QString()) const;
    // A new database with the system's table and `rows` numbered blocks; gives its URI.
    QString createLibrary(const QString &database, int rows);

    // Statements run as the superuser on `database`; each must succeed.
    void run(const QString &database, const QStringList &statements) const;
    QVariant scalar(const QString &database, const QString &sql) const;

    // The server goes away keeping its data, comes back on the same socket and port, or both.
    void halt();
    void resume();
    void restart();

private:
    bool script(const QString &command) const;

    QTemporaryDir m_state;
    PostgresServer m_server;
    QString m_base;
    bool m_started = false;
};

} // namespace tw::test
