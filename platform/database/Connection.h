#pragma once

#include "platform/database/ColumnKind.h"
#include "platform/runtime/PlatformError.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QSqlError;

namespace tw::dao {

class Connection;

// The rows of one statement. Every step is checked: a step that fails (a damaged page, a read
// error, a lost connection) raises the engine's error and is never taken for the end of the rows.
class Rows
{
public:
    Rows(const Connection &connection, QSqlQuery query)
        : m_connection(&connection), m_query(std::move(query))
    {}

    // Moves to the next row; false only when the statement has given all its rows.
    bool next();
    QVariant value(int column) const { return m_query.value(column); }
    QSqlRecord record() const { return m_query.record(); }

private:
    const Connection *m_connection;
    QSqlQuery m_query;
};

// A column of a table as its database declares it.
struct TableColumn
{
    QString name;
    ColumnKind kind;
    bool counterKey; // the one key that the engine assigns
};

// One connection to one database: a file (SqliteConnection) or a database on a server
// (PostgresConnection). The engine's objects (Database, Recordset, RowStore) work through this
// alone; SQL is handed over as the system writes it ([bracketed] names, any case) and each
// backend runs it in its own dialect.
class Connection
{
public:
    virtual ~Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The database as the user named it (a path or a URI); messages name it so.
    virtual const QString &name() const noexcept = 0;
    virtual bool isReadOnly() const noexcept = 0;

    // Runs one statement; raises the engine's error when it or any later step fails.
    virtual Rows run(const QString &sql, bool writing = false) const = 0;
    // Prepares a statement for binding (`?` placeholders); raises the engine's error on failure.
    virtual QSqlQuery prepare(const QString &sql) const = 0;
    // Runs a prepared statement that writes, committed at once; within a transaction it runs in
    // it, and a failure leaves the transaction open for its owner to end. Raises on failure with
    // nothing of the statement written.
    virtual void write(QSqlQuery &query) const = 0;

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    virtual bool inTransaction() const noexcept = 0;

    // The columns of `table` (found without regard to case), or none when there is no such table.
    virtual std::vector<TableColumn> tableColumns(const QString &table) const = 0;
    // An INSERT of `names` (bound in that order; none: all defaults) into `table` that gives the
    // new row's counter key `key` through insertedKey.
    virtual QString insertSql(const QString &table, const QStringList &names,
                              const QString &key) const = 0;
    virtual qint64 insertedKey(QSqlQuery &insert) const = 0;
    // Moves the counter of `table`'s key `key` past `given`, a key that rows were added with,
    // never back (another user may have moved it further). A backend whose counter follows the
    // largest key by itself does nothing.
    virtual void moveCounterPast(const QString &table, const QString &key, qint64 given) const = 0;
    // A condition that `quotedField` holds the value bound to one `?`, Null matching Null.
    virtual QString sameValue(const QString &quotedField) const = 0;
    // A value about to be stored in the field `field` of kind `kind`, as this backend binds it;
    // raises (naming the field) when the backend cannot hold it.
    virtual QVariant bindable(const QVariant &stored, ColumnKind kind,
                              const QString &field) const = 0;

    // Asks the server to tell this connection of each change that a statement announces on
    // `channel` (NOTIFY), also in a session that replaces a lost one; false where nobody tells
    // (a file).
    virtual bool listen(const QString &channel) = 0;
    // The payloads told on listened channels since the last call, oldest first. An empty one
    // stands for changes that may have gone unheard while a session was being replaced.
    virtual QStringList heard() = 0;

    // Why a row that a record source listed is not found when read or written (3167, or what
    // the database says about itself).
    virtual PlatformError rowNotFound() const = 0;
    // The connection to use from now on when the database at the name is another than the one
    // this connection opened (a file replaced on disk), else null. Raises when it is gone.
    virtual std::shared_ptr<Connection> replacement() const = 0;

    [[noreturn]] virtual void raise(const QSqlError &error, const QString &sql,
                                    bool writing) const = 0;

protected:
    Connection() = default;
};

// `name` in double quotes, for SQL that the engine builds.
QString quotedName(const QString &name);

} // namespace tw::dao
