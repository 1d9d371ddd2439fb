#pragma once

#include "platform/database/FileIdentity.h"
#include "platform/database/FolderKind.h"
#include "platform/runtime/PlatformError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>

class QSqlError;

namespace tw::dao {

class SqliteConnection;

// The rows of one statement. Every step is checked: a step that fails (a damaged page, a read
// error, a lost lock) raises the engine's error and is never taken for the end of the rows.
class SqliteRows
{
public:
    SqliteRows(const SqliteConnection &connection, QSqlQuery query)
        : m_connection(&connection), m_query(std::move(query))
    {}

    // Moves to the next row; false only when the statement has given all its rows.
    bool next();
    QVariant value(int column) const { return m_query.value(column); }
    QSqlRecord record() const { return m_query.record(); }

private:
    const SqliteConnection *m_connection;
    QSqlQuery m_query;
};

// One connection of Qt's SQLite driver to one database file, under a connection name of its
// own that is removed again when the object goes. The file is opened shared; other connections,
// in this process or another, on this machine or another, may hold it at the same time.
//
// Files are kept in the rollback-journal mode: it needs nothing beside the file to read it, so
// a library in a folder the user cannot write, on a full disk or on a network file system reads;
// its locks are the file's own, which network file systems share between machines.
class SqliteConnection
{
public:
    // How long a statement waits for another connection's lock before it fails.
    static inline constexpr int BusyTimeoutMs = 2000;
    // Page size of the files that `create` makes.
    static inline constexpr int NewFilePageSize = 16384;

    // Opens an existing database file for reading and writing; for reading only when the file
    // is marked read-only or its folder cannot be written (a journal could not be made there).
    // Never creates a file and never changes the file's journal mode, except that a file in
    // write-ahead-log mode opened for writing on a network file system (`probe`) goes back to
    // the rollback journal: the log's shared memory is not shared between machines. Raises the
    // engine's errors (3024, 3044, 3045, 3049, 3051, 3343) with the file's name.
    static std::shared_ptr<SqliteConnection> open(const QString &path,
                                                  const FolderProbe &probe = folderKindOf);
    // Creates a new, empty database file in the rollback-journal mode; an existing file is
    // never touched (3204).
    static std::shared_ptr<SqliteConnection> create(const QString &path);

    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    const QString &path() const noexcept { return m_path; }
    bool isReadOnly() const noexcept { return m_readOnly; }
    const FolderProbe &folderProbe() const noexcept { return m_probe; }

    // Runs one statement; raises the engine's error when it or any later step fails.
    SqliteRows run(const QString &sql, bool writing = false) const;
    // Prepares a statement for binding; raises the engine's error when it fails.
    QSqlQuery prepare(const QString &sql) const;
    // Runs a prepared statement that writes, as one transaction of its own that takes the
    // write lock first (waiting for it), so that two writers wait for each other instead of
    // failing at once; raises the engine's error when it fails, the file left as it was.
    // Within a transaction (beginTransaction) the statement runs in it, and a failure leaves the
    // ending of the transaction to its owner. A file that was deleted (3024) or replaced (3197)
    // at the path since it was opened is not written: the change would reach no one.
    void write(QSqlQuery &query) const;

    // A transaction of the caller's: the writes until commit() go to the file together, or with
    // rollback() not at all. Takes the write lock at once, waiting for it as a write does; a file
    // deleted or replaced since it was opened raises as a write does.
    void beginTransaction();
    // Raises the engine's error when the writes cannot be made durable; the transaction is then
    // over and nothing of it reached the file.
    void commit();
    void rollback() noexcept;
    bool inTransaction() const noexcept { return m_inTransaction; }

    [[noreturn]] void raise(const QSqlError &error, const QString &sql, bool writing) const;

    // Why a row that a record source listed is not found when read or written: 3167 when another
    // connection deleted it, 3049 (naming the file) when the file lost it to a damaged page,
    // which SQLite reads without complaint when the page is well formed but misplaced.
    PlatformError rowNotFound() const;

private:
    SqliteConnection(QString path, bool readOnly);
    void connect(bool mayCreate);
    void checkReadable();
    void leaveWriteAheadLog();
    // Raises 3024 or 3197 when the path no longer names the file this connection opened.
    void checkStillAtPath() const;

    QString m_path;
    QString m_name;
    bool m_readOnly;
    bool m_inTransaction = false;
    FolderProbe m_probe;
    FileIdentity m_file;
    QSqlDatabase m_db;
};

} // namespace tw::dao
