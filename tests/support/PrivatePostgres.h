#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tw::test {

// The private PostgreSQL cluster of a test run (scripts/lib/private-postgres.sh, started by the
// ctest fixture "private_postgres"). A test that needs it fails, never skips, when it is missing.
struct PostgresServer
{
    QString socketDir;
    QString host; // 127.0.0.1
    int port = 0;
    QString role; // a superuser that the cluster trusts

    // The cluster of this run; an empty optional and `why` when none is running.
    static std::optional<PostgresServer> find(QString *why);
};

// A database of one test's own on the private cluster, with a unique name, dropped again when
// the object goes (connections still open to it are ended first), so that tests run in parallel.
class PostgresTestDatabase
{
public:
    // Creates the database; a failure (no cluster, no database) is a failure of the test.
    PostgresTestDatabase();
    ~PostgresTestDatabase();
    PostgresTestDatabase(const PostgresTestDatabase &) = delete;
    PostgresTestDatabase &operator=(const PostgresTestDatabase &) = delete;

    bool isValid() const noexcept { return !m_name.isEmpty(); }
    const QString &name() const noexcept { return m_name; }
    const PostgresServer &server() const noexcept { return m_server; }
    // The database by the Unix socket: postgresql:///NAME?host=SOCKETDIR&port=PORT&user=ROLE,
    // the cluster's superuser unless `role` is given.
    QString socketUri(const QString &role = QString()) const;
    // The database over TCP: postgresql://ROLE@127.0.0.1:PORT/NAME.
    QString tcpUri(const QString &role = QString()) const;

    // Drops another database that a test made on the cluster, with its connections.
    void dropOther(const QString &name) const;
    // Statements run as the superuser behind the engine's back; each must succeed.
    void run(const QStringList &statements) const;
    // The first column of every row of a query.
    QVariantList column(const QString &sql) const;

private:
    PostgresServer m_server;
    QString m_name;
};

} // namespace tw::test
