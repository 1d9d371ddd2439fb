#pragma once

#include "platform/database/Connection.h"
#include "platform/database/PostgresUri.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace tw::dao {

// One connection of Qt's PostgreSQL driver (QPSQL) to one database on a server, named by a
// connection URI (PostgresUri), under a connection name of its own that is removed again when the
// object goes. Statements are sent through PostgresDialect, so that record sources run as the
// system writes them. Outside a transaction each statement commits on its own; within one, a
// statement that fails is undone alone (a savepoint), as SQLite leaves the transaction open.
//
// The connection outlives the server's restarts: once the session is found gone, the next use
// opens a new one (a read that found it gone runs again on the new session at once; before a
// write the session is checked, and a write cut short is reported, since whether it reached
// the server is not known). A statement prepared on the old session is prepared again on the
// new one. Within a transaction nothing is reopened: the transaction went with the session,
// and every use says so until it is rolled back. A save waits for a row that another session
// holds only as long as lock_timeout (DefaultLockTimeout unless the server, the role, the
// database or the URI's options set it).
class PostgresConnection final : public Connection
{
public:
    // How long a statement waits for a lock when nothing else sets lock_timeout.
    static constexpr const char *DefaultLockTimeout = "5s";

    // Connects to an existing database. Raises 3043 when the server cannot be reached (naming it,
    // with libpq's reason), 3024 when it has no such database, 3051 when it refuses the role.
    static std::shared_ptr<PostgresConnection> open(const QString &uri);
    // Creates the database that the URI names (CREATE DATABASE, through the server's
    // "postgres" database) and connects to it; raises 3204 when it exists, never touching it.
    static std::shared_ptr<PostgresConnection> create(const QString &uri);

    ~PostgresConnection() override;

    const QString &name() const noexcept override { return m_uri; }
    // A server or role that allows no writes (default_transaction_read_only, a standby).
    bool isReadOnly() const noexcept override { return m_readOnly; }

    Rows run(const QString &sql, bool writing = false) const override;
    QSqlQuery prepare(const QString &sql) const override;
    void write(QSqlQuery &query) const override;

    void beginTransaction() override;
    void commit() override;
    void rollback() noexcept override;
    bool inTransaction() const noexcept override { return m_inTransaction; }

    // From information_schema; an identity column (or a serial one) is the counter key.
    std::vector<TableColumn> tableColumns(const QString &table) const override;
    QString insertSql(const QString &table, const QStringList &names,
                      const QString &key) const override;
    qint64 insertedKey(QSqlQuery &insert) const override;
    // The sequence behind an identity or serial key (none behind a team library's view, whose
    // triggers move the counter themselves).
    void moveCounterPast(const QString &table, const QString &key, qint64 given) const override;
    bool listen(const QString &channel) override;
    QStringList heard() override;
    QString sameValue(const QString &quotedField) const override
    {
        return quotedField + QLatin1String(" IS NOT DISTINCT FROM ?");
    }
    // A yes/no as a boolean; text with U+0000, which PostgreSQL cannot hold, raises 3421 naming
    // the field.
    QVariant bindable(const QVariant &stored, ColumnKind kind, const QString &field) const override;

    PlatformError rowNotFound() const override;
    std::shared_ptr<Connection> replacement() const override { return nullptr; }

    [[noreturn]] void raise(const QSqlError &error, const QString &sql,
                            bool writing) const override;

private:
    PostgresConnection(QString uri, PostgresUri parts);
    void connect(const QString &database);
    // Opens the session (again) and sets it up; raises as open does.
    void openSession() const;
    // Before any use: a session found gone is replaced, unless a transaction went with it.
    void ensureSession() const;
    void reconnect() const;
    // Before a write outside a transaction: a session that the server ended while it was idle
    // is replaced now, so that a failure of the write itself means the write was cut short.
    void checkSession() const;
    // True (and the session marked gone) when `error` says that the session is gone.
    bool sessionGone(const QSqlError &error) const;
    // A statement prepared on a session that has been replaced, prepared on this one with its
    // bound values.
    QSqlQuery reprepared(const QSqlQuery &query) const;
    static QString newConnectionName();
    // Subscribes the session's driver to `channel`; false when the server refused.
    bool subscribe(const QString &channel) const;
    // Runs `exec` (which gives false on failure) alone in a savepoint when in a transaction.
    template <typename Exec> bool guarded(Exec &&exec) const;
    bool execute(const QString &sql) const;

    QString m_uri;
    PostgresUri m_parts;
    // The driver's connection of the current session, and those of sessions replaced, kept
    // until the end for the statements prepared on them.
    mutable QString m_name;
    mutable QStringList m_retired;
    mutable bool m_readOnly = false;
    mutable bool m_lost = false; // the session is gone; the next use opens another
    bool m_inTransaction = false;
    mutable QSqlDatabase m_db;
    QStringList m_channels;
    mutable QStringList m_heard;
};

} // namespace tw::dao
