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
class PostgresConnection final : public Connection
{
public:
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
    // Runs `exec` (which gives false on failure) alone in a savepoint when in a transaction.
    template <typename Exec> bool guarded(Exec &&exec) const;
    bool execute(const QString &sql) const;

    QString m_uri;
    PostgresUri m_parts;
    QString m_name;
    bool m_readOnly = false;
    bool m_inTransaction = false;
    QSqlDatabase m_db;
};

} // namespace tw::dao
