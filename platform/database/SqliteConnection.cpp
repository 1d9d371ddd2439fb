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

#include <algorithm>

namespace tw::dao {

namespace {

// SQLite's primary result codes met while opening.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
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

namespace {

// A journal is made beside the file for every write: a folder that this user cannot write
// allows reading only.
bool folderWritable(const QString &path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

} // namespace

std::shared_ptr<SqliteConnection> SqliteConnection::open(const QString &path,
                                                         const FolderProbe &probe)
{
    checkDatabaseFile(path);
    const bool readOnly = isMarkedReadOnly(path) || !folderWritable(path);
    std::shared_ptr<SqliteConnection> connection(new SqliteConnection(path, readOnly));
    connection->m_probe = probe;
    connection->connect(false);
    connection->m_file = FileIdentity::of(path);
    connection->checkReadable();
    if (!readOnly && probe && probe(QFileInfo(path).absolutePath()) == FolderKind::Network)
        connection->leaveWriteAheadLog();
    qCDebug(lcDatabase) << "opened" << path << (readOnly ? "read-only" : "");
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
        connection->m_file = FileIdentity::of(path);
        // Larger pages than SQLite's default make a scan of the whole table (the Insert Code
        // list reads every row) take a quarter of the reads; it is fixed when the file is made.
        // The rollback journal is SQLite's default and is kept.
        connection->run(QStringLiteral("PRAGMA page_size=%1").arg(NewFilePageSize), true);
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
    case SqliteReadOnly: // read-only, SQLite could not set up the log's shared index
        throw logNeedsWritableFolder(m_path);
    default:
        raise(error, QString(), false);
    }
}

// Write-ahead logging keeps its index in shared memory that only one machine sees: on a network
// file system two machines would each write the file as if alone. A file in that mode goes back
// to the rollback journal before anything else is done with it; that needs the file to itself
// for a moment.
void SqliteConnection::leaveWriteAheadLog()
{
    const auto modeAfter = [this](const QString &sql) {
        Rows rows = run(sql, true);
        return rows.next() ? rows.value(0).toString().toLower() : QString();
    };
    if (modeAfter(QStringLiteral("PRAGMA journal_mode")) != QLatin1String("wal"))
        return;
    // Another connection that still uses the log keeps the mode as it is.
    if (modeAfter(QStringLiteral("PRAGMA journal_mode=DELETE")) != QLatin1String("delete"))
        throw fileInUse(m_path);
    qCInfo(lcDatabase) << "switched" << m_path << "to the rollback journal (network folder)";
}

Rows SqliteConnection::run(const QString &sql, bool writing) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        raise(query.lastError(), sql, writing);
    return Rows(*this, std::move(query));
}

QSqlQuery SqliteConnection::prepare(const QString &sql) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        raise(query.lastError(), sql, false);
    return query;
}

void SqliteConnection::write(QSqlQuery &query) const
{
    if (m_inTransaction) {
        if (!query.exec())
            raise(query.lastError(), query.lastQuery(), true);
        return;
    }
    checkStillAtPath();
    // Taken at the start, the write lock is waited for; taken by a reader half-way through its
    // statement, SQLite would refuse it at once to avoid a deadlock.
    run(QStringLiteral("BEGIN IMMEDIATE"), true);
    const auto rollBack = [this] {
        QSqlQuery rollback(m_db);
        if (!rollback.exec(QStringLiteral("ROLLBACK")))
            qCWarning(lcDatabase) << m_path << "rollback:" << rollback.lastError().text();
    };
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        rollBack();
        raise(error, query.lastQuery(), true);
    }
    QSqlQuery commit(m_db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QSqlError error = commit.lastError();
        rollBack();
        raise(error, query.lastQuery(), true);
    }
}

void SqliteConnection::beginTransaction()
{
    if (m_inTransaction)
        throw PlatformError(Err::InvalidCall,
                            QStringLiteral("a transaction is already open on %1").arg(m_path));
    checkStillAtPath();
    run(QStringLiteral("BEGIN IMMEDIATE"), true);
    m_inTransaction = true;
}

void SqliteConnection::commit()
{
    if (!m_inTransaction)
        throw PlatformError(Err::InvalidCall,
                            QStringLiteral("no transaction is open on %1").arg(m_path));
    QSqlQuery commit(m_db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QSqlError error = commit.lastError();
        rollback();
        raise(error, commit.lastQuery(), true);
    }
    m_inTransaction = false;
}

void SqliteConnection::rollback() noexcept
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    // SQLite may have rolled back on its own already (a full disk, say): then there is nothing
    // left to undo and its refusal says only that.
    QSqlQuery rollback(m_db);
    if (!rollback.exec(QStringLiteral("ROLLBACK")))
        qCDebug(lcDatabase) << m_path << "rollback:" << rollback.lastError().text();
}

// An open file stays writable after it was deleted or another was renamed over it, but what
// is written there reaches no one who opens the path; SQLite itself would only call it read-only.
void SqliteConnection::checkStillAtPath() const
{
    const FileIdentity now = FileIdentity::of(m_path);
    if (now == m_file)
        return;
    qCInfo(lcDatabase) << m_path << (now.exists() ? "was replaced on disk" : "was deleted")
                       << "since it was opened; not written";
    throw now.exists() ? fileReplaced(m_path) : fileNotFound(m_path);
}

std::vector<TableColumn> SqliteConnection::tableColumns(const QString &table) const
{
    std::vector<TableColumn> columns;
    Rows query = run(QStringLiteral("PRAGMA table_info(%1)").arg(quotedName(table)));
    while (query.next()) {
        const QString type = query.value(2).toString();
        const bool counterKey = query.value(5).toInt() > 0 &&
                                type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        columns.push_back({query.value(1).toString(), columnKindOf(type), counterKey});
    }
    // A key of two fields is no counter key.
    if (std::count_if(columns.begin(), columns.end(),
                      [](const TableColumn &c) { return c.counterKey; }) > 1) {
        for (TableColumn &column : columns)
            column.counterKey = false;
    }
    return columns;
}

QString SqliteConnection::insertSql(const QString &table, const QStringList &names,
                                    const QString &) const
{
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(table));
    QStringList quoted;
    for (const QString &name : names)
        quoted << quotedName(name);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedName(table), quoted.join(QLatin1String(", ")),
             QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
}

qint64 SqliteConnection::insertedKey(QSqlQuery &insert) const
{
    return insert.lastInsertId().toLongLong();
}

std::shared_ptr<Connection> SqliteConnection::replacement() const
{
    // An open connection keeps reading a file that was deleted or replaced on disk (its data
    // stays reachable until the last handle goes): the path decides, not the handle.
    const FileIdentity now = FileIdentity::of(m_path);
    if (!now.exists())
        throw fileNotFound(m_path);
    if (now == m_file)
        return nullptr;
    qCInfo(lcDatabase) << m_path << "was replaced on disk; opening the new file";
    return open(m_path, m_probe);
}

PlatformError SqliteConnection::rowNotFound() const
{
    // A check of every page's structure, run only when a row is missing: a page written in the
    // wrong place reads as a page without those rows.
    QSqlQuery check(m_db);
    check.setForwardOnly(true);
    if (!check.exec(QStringLiteral("PRAGMA quick_check(1)")))
        return fromSqlError(check.lastError(), m_path, check.lastQuery(), false);
    const bool answered = check.next();
    if (!answered && check.lastError().isValid())
        return fromSqlError(check.lastError(), m_path, check.lastQuery(), false);
    if (answered && check.value(0).toString() == QLatin1String("ok"))
        return recordDeleted();
    qCWarning(lcDatabase) << m_path << "is damaged:"
                          << (answered ? check.value(0).toString() : QStringLiteral("no answer"));
    return damagedFile(m_path);
}

void SqliteConnection::raise(const QSqlError &error, const QString &sql, bool writing) const
{
    qCDebug(lcDatabase) << m_path << sql << error.text();
    throw fromSqlError(error, m_path, sql, writing);
}

} // namespace tw::dao
