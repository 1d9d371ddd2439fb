#include "platform/database/PostgresConnection.h"

#include "platform/database/DaoErrors.h"
#include "platform/database/PostgresDialect.h"
#include "platform/database/PostgresErrors.h"
#include "platform/runtime/Logging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace tw::dao {

namespace {

// How long a connection attempt waits for a server that does not answer, unless the URI says.
constexpr int ConnectTimeoutSeconds = 10;

const QString Savepoint = QStringLiteral("tw_statement");

} // namespace

PostgresConnection::PostgresConnection(QString uri, PostgresUri parts)
    : m_uri(std::move(uri)), m_parts(std::move(parts)), m_name(newConnectionName())
{}

PostgresConnection::~PostgresConnection()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    for (const QString &name : m_retired)
        QSqlDatabase::removeDatabase(name);
}

QString PostgresConnection::newConnectionName()
{
    return QStringLiteral("twsnip-pg-") + QUuid::createUuid().toString(QUuid::Id128);
}

void PostgresConnection::connect(const QString &database)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!m_db.isValid()) {
        throw PlatformError(DbErr::CannotOpenFile,
                            QStringLiteral("Cannot open '%1': Qt's PostgreSQL driver (QPSQL, the "
                                           "package libqt6sql6-psql) is not installed.")
                                .arg(m_uri));
    }
    m_db.setHostName(m_parts.host);
    if (m_parts.port > 0)
        m_db.setPort(m_parts.port);
    m_db.setUserName(m_parts.user);
    m_db.setDatabaseName(database);
    QStringList options = m_parts.options;
    if (std::none_of(options.begin(), options.end(), [](const QString &option) {
            return option.startsWith(QLatin1String("connect_timeout="));
        }))
        options << QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds);
    m_db.setConnectOptions(options.join(QLatin1Char(';')));
    openSession();
}

void PostgresConnection::openSession() const
{
    if (!m_db.open()) {
        const QSqlError error = m_db.lastError();
        qCDebug(lcDatabase) << "cannot connect to" << m_uri << error.databaseText().simplified();
        if (m_lost)
            throw reconnectFailed(error, m_uri, m_parts);
        throw connectionRefused(error, m_uri, m_parts);
    }
    m_lost = false;
    // Run directly: a session that fails here is reported as it is, never reopened in a loop.
    QSqlQuery setup(m_db);
    if (!setup.exec(QStringLiteral(
            "SELECT current_setting('transaction_read_only'), "
            "(SELECT source = 'default' FROM pg_settings WHERE name = 'lock_timeout')")) ||
        !setup.next())
        raise(setup.lastError(), setup.lastQuery(), false);
    m_readOnly = setup.value(0).toString() == QLatin1String("on");
    // A save must not wait forever for a row that another user holds.
    if (setup.value(1).toBool() &&
        !setup.exec(
            QStringLiteral("SET lock_timeout = '%1'").arg(QLatin1String(DefaultLockTimeout))))
        raise(setup.lastError(), setup.lastQuery(), false);
}

// The new session gets a driver of its own: a statement prepared on the old one is then told by
// its driver, and the old driver, closed, takes the old statements' last words (DEALLOCATE)
// without touching the new session.
void PostgresConnection::reconnect() const
{
    m_db.close();
    m_retired << m_name;
    m_name = newConnectionName();
    m_db = QSqlDatabase::cloneDatabase(m_db, m_name);
    openSession();
    qCInfo(lcDatabase) << "reconnected to" << m_uri;
    if (!m_channels.isEmpty()) {
        for (const QString &channel : m_channels)
            subscribe(channel);
        m_heard << QString(); // what was told while no session listened is lost
    }
}

void PostgresConnection::ensureSession() const
{
    if (!m_lost)
        return;
    if (m_inTransaction) {
        throw PlatformError(DbErr::DiskOrNetworkError,
                            QStringLiteral("The connection to %1 for '%2' was lost during a "
                                           "transaction; none of its changes were saved.")
                                .arg(m_parts.serverDescription(), m_uri));
    }
    reconnect();
}

void PostgresConnection::checkSession() const
{
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT 1")) && sessionGone(probe.lastError()))
        reconnect();
}

bool PostgresConnection::sessionGone(const QSqlError &error) const
{
    if (m_lost)
        return true;
    if (!isConnectionLost(error))
        return false;
    // Without a SQLSTATE the driver may have failed on its own side: the session tells.
    if (error.nativeErrorCode().isEmpty() && execute(QStringLiteral("SELECT 1")))
        return false;
    m_lost = true;
    return true;
}

QSqlQuery PostgresConnection::reprepared(const QSqlQuery &query) const
{
    QSqlQuery fresh(m_db);
    if (!fresh.prepare(query.lastQuery()))
        raise(fresh.lastError(), query.lastQuery(), false);
    const QVariantList values = query.boundValues();
    for (qsizetype i = 0; i < values.size(); ++i)
        fresh.bindValue(int(i), values[i]);
    return fresh;
}

std::shared_ptr<PostgresConnection> PostgresConnection::open(const QString &uri)
{
    std::shared_ptr<PostgresConnection> connection(
        new PostgresConnection(uri, PostgresUri::parse(uri)));
    connection->connect(connection->m_parts.database);
    qCDebug(lcDatabase) << "opened" << uri << (connection->m_readOnly ? "read-only" : "");
    return connection;
}

std::shared_ptr<PostgresConnection> PostgresConnection::create(const QString &uri)
{
    PostgresUri parts = PostgresUri::parse(uri);
    if (parts.database.isEmpty()) {
        throw PlatformError(DbErr::InvalidPath,
                            QStringLiteral("Cannot create the database '%1': the URI names no "
                                           "database (write it as postgresql://host/NAME).")
                                .arg(uri));
    }
    {
        // The server's own maintenance database is where a new one is made from.
        std::shared_ptr<PostgresConnection> server(new PostgresConnection(uri, parts));
        server->connect(QStringLiteral("postgres"));
        QSqlQuery query(server->m_db);
        if (!query.exec(QStringLiteral("CREATE DATABASE %1").arg(quotedName(parts.database)))) {
            const QSqlError error = query.lastError();
            if (error.nativeErrorCode() == QLatin1String("42P04")) {
                throw PlatformError(DbErr::DatabaseExists,
                                    QStringLiteral("The database '%1' already exists; it was "
                                                   "left as it was.")
                                        .arg(uri));
            }
            server->raise(error, query.lastQuery(), true);
        }
    }
    return open(uri);
}

bool PostgresConnection::execute(const QString &sql) const
{
    QSqlQuery query(m_db);
    return query.exec(sql);
}

template <typename Exec> bool PostgresConnection::guarded(Exec &&exec) const
{
    if (!m_inTransaction)
        return exec();
    if (!execute(QStringLiteral("SAVEPOINT ") + Savepoint))
        return exec(); // the failure of the statement itself tells what is wrong
    if (exec()) {
        execute(QStringLiteral("RELEASE SAVEPOINT ") + Savepoint);
        return true;
    }
    execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + Savepoint);
    return false;
}

// Results are fetched whole: a statement then never holds the connection while its rows are
// read, and the next statement (a savepoint, a block of values) can go at once.
Rows PostgresConnection::run(const QString &sql, bool writing) const
{
    ensureSession();
    if (writing && !m_inTransaction)
        checkSession();
    const QString translated = PostgresDialect::translate(sql);
    QSqlQuery query(m_db);
    if (guarded([&] { return query.exec(translated); }))
        return Rows(*this, std::move(query));
    if (!writing && !m_inTransaction && sessionGone(query.lastError())) {
        // A read changed nothing: it runs once more, on a new session.
        reconnect();
        QSqlQuery again(m_db);
        if (!again.exec(translated))
            raise(again.lastError(), sql, writing);
        return Rows(*this, std::move(again));
    }
    raise(query.lastError(), sql, writing);
}

QSqlQuery PostgresConnection::prepare(const QString &sql) const
{
    ensureSession();
    const QString translated = PostgresDialect::translate(sql);
    QSqlQuery query(m_db);
    if (query.prepare(translated))
        return query;
    if (!m_inTransaction && sessionGone(query.lastError())) {
        // Preparing runs nothing: it is done again on a new session.
        reconnect();
        QSqlQuery again(m_db);
        if (!again.prepare(translated))
            raise(again.lastError(), sql, false);
        return again;
    }
    raise(query.lastError(), sql, false);
}

void PostgresConnection::write(QSqlQuery &query) const
{
    ensureSession();
    if (!m_inTransaction)
        checkSession();
    if (query.driver() != m_db.driver())
        query = reprepared(query); // prepared on a session since replaced
    if (!guarded([&] { return query.exec(); }))
        raise(query.lastError(), query.lastQuery(), true);
}

void PostgresConnection::beginTransaction()
{
    if (m_inTransaction)
        throw PlatformError(Err::InvalidCall,
                            QStringLiteral("a transaction is already open on %1").arg(m_uri));
    run(QStringLiteral("BEGIN")); // as a read: BEGIN on a session found gone runs again
    m_inTransaction = true;
}

void PostgresConnection::commit()
{
    if (!m_inTransaction)
        throw PlatformError(Err::InvalidCall,
                            QStringLiteral("no transaction is open on %1").arg(m_uri));
    m_inTransaction = false;
    QSqlQuery commit(m_db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QSqlError error = commit.lastError();
        execute(QStringLiteral("ROLLBACK"));
        raise(error, commit.lastQuery(), true);
    }
}

void PostgresConnection::rollback() noexcept
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (m_lost)
        return; // the server rolled it back when the session went
    QSqlQuery rollback(m_db);
    if (!rollback.exec(QStringLiteral("ROLLBACK")))
        qCDebug(lcDatabase) << m_uri << "rollback:" << rollback.lastError().text();
}

std::vector<TableColumn> PostgresConnection::tableColumns(const QString &table) const
{
    QSqlQuery query = prepare(QStringLiteral(
        "SELECT column_name, data_type, is_identity = 'YES' OR column_default LIKE 'nextval(%' "
        "FROM information_schema.columns WHERE table_schema = current_schema() "
        "AND table_name = ? ORDER BY ordinal_position"));
    query.addBindValue(PostgresDialect::serverName(table));
    if (!guarded([&] { return query.exec(); }))
        raise(query.lastError(), query.lastQuery(), false);
    Rows rows(*this, std::move(query));
    std::vector<TableColumn> columns;
    while (rows.next()) {
        columns.push_back({rows.value(0).toString(), columnKindOf(rows.value(1).toString()),
                           rows.value(2).toBool()});
    }
    // A key of two fields is no counter key.
    if (std::count_if(columns.begin(), columns.end(),
                      [](const TableColumn &c) { return c.counterKey; }) > 1) {
        for (TableColumn &column : columns)
            column.counterKey = false;
    }
    return columns;
}

QString PostgresConnection::insertSql(const QString &table, const QStringList &names,
                                      const QString &key) const
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << quotedName(name);
    const QString into =
        names.isEmpty()
            ? QStringLiteral("DEFAULT VALUES")
            : QStringLiteral("(%1) VALUES (%2)")
                  .arg(quoted.join(QLatin1String(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    return QStringLiteral("INSERT INTO %1 %2 RETURNING %3")
        .arg(quotedName(table), into, quotedName(key));
}

qint64 PostgresConnection::insertedKey(QSqlQuery &insert) const
{
    if (!insert.next()) {
        if (insert.lastError().isValid())
            raise(insert.lastError(), insert.lastQuery(), true);
        throw PlatformError(DbErr::EngineError,
                            QStringLiteral("Database error in '%1': the server gave no key for "
                                           "the added row.")
                                .arg(m_uri));
    }
    return insert.value(0).toLongLong();
}

bool PostgresConnection::subscribe(const QString &channel) const
{
    QSqlDriver *driver = m_db.driver();
    if (!driver->subscribeToNotification(channel))
        return false;
    // The driver goes with its session; so does this connection to it.
    QObject::connect(driver, &QSqlDriver::notification, driver,
                     [this](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                         m_heard << payload.toString();
                     });
    return true;
}

bool PostgresConnection::listen(const QString &channel)
{
    ensureSession();
    if (m_channels.contains(channel))
        return true;
    if (!subscribe(channel))
        return false;
    m_channels << channel;
    return true;
}

QStringList PostgresConnection::heard()
{
    // The driver reads what the server told when its socket is looked at, by the event loop
    // of the thread that opened it.
    if (!m_channels.isEmpty() && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return std::exchange(m_heard, {});
}

void PostgresConnection::moveCounterPast(const QString &table, const QString &key,
                                         qint64 given) const
{
    QSqlQuery query = prepare(
        QStringLiteral("SELECT setval(counter, greatest(?, coalesce(pg_sequence_last_value("
                       "counter), 0))) FROM (SELECT CAST(pg_get_serial_sequence(?, ?) AS "
                       "regclass) AS counter) AS named"));
    query.addBindValue(given);
    query.addBindValue(quotedName(PostgresDialect::serverName(table)));
    query.addBindValue(PostgresDialect::serverName(key));
    write(query);
    query.finish();
}

QVariant PostgresConnection::bindable(const QVariant &stored, ColumnKind kind,
                                      const QString &field) const
{
    if (stored.isNull())
        return stored;
    if (kind == ColumnKind::Boolean)
        return QVariant(stored.toInt() != 0);
    if (stored.typeId() == QMetaType::QString && stored.toString().contains(QChar(u'\0')))
        throw nulCharacter(field);
    return stored;
}

PlatformError PostgresConnection::rowNotFound() const
{
    return recordDeleted();
}

void PostgresConnection::raise(const QSqlError &error, const QString &sql, bool writing) const
{
    sessionGone(error); // the next use then opens a new session
    qCDebug(lcDatabase) << m_uri << sql << error.nativeErrorCode() << error.databaseText();
    throw fromPostgresError(error, m_uri, m_parts, sql, writing);
}

} // namespace tw::dao
