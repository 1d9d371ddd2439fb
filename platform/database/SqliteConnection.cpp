#include "platform/database/SqliteConnection.h"

#include "platform/database/DaoErrors.h"
#include "platform/database/DatabaseFileCheck.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

namespace tw::dao {

namespace {

// SQLite's primary result codes met while opening.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteCantOpen = 14;
constexpr int SqliteNotADb = 26;

int primaryCode(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

// A file: URI, so that the mode can forbid SQLite to create a missing file. QUrl escapes every
// character that would end the path early ('?', '#', '%') or is not plain ASCII.
QString fileUri(const QString &path, bool readOnly, bool mayCreate)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(readOnly ? QStringLiteral("mode=ro")
                          : (mayCreate ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw")));
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

SqliteConnection::SqliteConnection(QString path, bool readOnly)
    : m_path(std::move(path)),
      m_name(QStringLiteral("twsnip-db-") + QUuid::createUuid().toString(QUuid::Id128)),
      m_readOnly(readOnly)
{}

SqliteConnection::~SqliteConnection()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::shared_ptr<SqliteConnection> SqliteConnection::open(const QString &path)
{
    checkDatabaseFile(path);
    std::shared_ptr<SqliteConnection> connection(
        new SqliteConnection(path, isMarkedReadOnly(path)));
    connection->connect(false);
    connection->checkReadable();
    if (!connection->m_readOnly)
        connection->preferWriteAheadLog();
    qCDebug(lcDatabase) << "opened" << path << (connection->m_readOnly ? "read-only" : "");
    return connection;
}

std::shared_ptr<SqliteConnection> SqliteConnection::create(const QString &path)
{
    if (path.isEmpty())
        throw notAValidPath(path, QStringLiteral("no file name was given"));
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        throw databaseExists(path);
    if (!info.absoluteDir().exists())
        throw notAValidPath(path, QStringLiteral("its folder does not exist"));
    {
        // Created exclusively: a file that appears meanwhile is never overwritten.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                throw databaseExists(path);
            throw cannotCreateFile(path, file.errorString());
        }
    }
    try {
        std::shared_ptr<SqliteConnection> connection(new SqliteConnection(path, false));
        connection->connect(true);
        // Larger pages than SQLite's default make a scan of the whole table (the Insert Code
        // list reads every row) take a quarter of the reads; it is fixed when the file is made.
        connection->run(QStringLiteral("PRAGMA page_size=%1").arg(NewFilePageSize), true);
        connection->run(QStringLiteral("PRAGMA journal_mode=WAL"), true);
        return connection;
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

void SqliteConnection::connect(bool mayCreate)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    m_db.setDatabaseName(fileUri(m_path, m_readOnly, mayCreate));
    if (!m_db.open()) {
        const QSqlError error = m_db.lastError();
        qCWarning(lcDatabase) << "cannot open" << m_path << error.text();
        if (primaryCode(error) == SqliteCantOpen && !QFileInfo::exists(m_path))
            throw fileNotFound(m_path);
        raise(error, QString(), false);
    }
}

// SQLite reads a file lazily; reading the schema now finds a foreign, damaged or locked file.
void SqliteConnection::checkReadable()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next())
        return;
    const QSqlError error = query.lastError();
    qCWarning(lcDatabase) << "cannot read" << m_path << error.text();
    switch (primaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        throw fileInUse(m_path);
    case SqliteCorrupt:
    case SqliteNotADb:
        throw damagedFile(m_path);
    case SqliteCantOpen:
        throw cannotOpenFile(m_path);
    default:
        raise(error, QString(), false);
    }
}

// Write-ahead logging lets readers and one writer work at the same time, so the connect object,
// the editor and the parameters dialog never lock each other out in normal use. A file that
// cannot be switched now keeps its mode; the busy timeout still covers it.
void SqliteConnection::preferWriteAheadLog()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next() &&
        query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return;
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        qCInfo(lcDatabase) << "keeping the journal mode of" << m_path << query.lastError().text();
}

QSqlQuery SqliteConnection::run(const QString &sql, bool writing) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        raise(query.lastError(), sql, writing);
    return query;
}

QSqlQuery SqliteConnection::prepare(const QString &sql) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        raise(query.lastError(), sql, false);
    return query;
}

void SqliteConnection::exec(QSqlQuery &query, bool writing) const
{
    if (!query.exec())
        raise(query.lastError(), query.lastQuery(), writing);
}

void SqliteConnection::raise(const QSqlError &error, const QString &sql, bool writing) const
{
    qCDebug(lcDatabase) << m_path << sql << error.text();
    throw fromSqlError(error, m_path, sql, writing);
}

} // namespace tw::dao
