#pragma once

#include "platform/database/Connection.h"
#include "platform/database/FileIdentity.h"
#include "platform/database/FolderKind.h"
#include "platform/runtime/PlatformError.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace tw::dao {

// One connection of Qt's SQLite driver to one database file, under a connection name of its
// own that is removed again when the object goes. The file is opened shared; other connections,
// in this process or another, on this machine or another, may hold it at the same time.
//
// Files are kept in the rollback-journal mode: it needs nothing beside the file to read it, so
// a library in a folder the user cannot write, on a full disk or on a network file system reads;
// its locks are the file's own, which network file systems share between machines.
class SqliteConnection final : public Connection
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

    ~SqliteConnection() override;

    const QString &path() const noexcept { return m_path; }
    const QString &name() const noexcept override { return m_path; }
    bool isReadOnly() const noexcept override { return m_readOnly; }
    const FolderProbe &folderProbe() const noexcept { return m_probe; }

    // Runs one statement; raises the engine's error when it or any later step fails.
    Rows run(const QString &sql, bool writing = false) const override;
    // Prepares a statement for binding; raises the engine's error when it fails.
    QSqlQuery prepare(const QString &sql) const override;
    // Runs a prepared statement that writes, as one transaction of its own that takes the
    // write lock first (waiting for it), so that two writers wait for each other instead of
    // failing at once; raises the engine's error when it fails, the file left as it was.
    // Within a transaction (beginTransaction) the statement runs in it, and a failure leaves the
    // ending of the transaction to its owner. A file that was deleted (3024) or replaced (3197)
    // at the path since it was opened is not written: the change would reach no one.
    void write(QSqlQuery &query) const override;

    // A transaction of the caller's: the writes until commit() go to the file together, or with
    // rollback() not at all. Takes the write lock at once, waiting for it as a write does; a file
    // deleted or replaced since it was opened raises as a write does.
    void beginTransaction() override;
    // Raises the engine's error when the writes cannot be made durable; the transaction is then
    // over and nothing of it reached the file.
    void commit() override;
    void rollback() noexcept override;
    bool inTransaction() const noexcept override { return m_inTransaction; }

    // The columns as PRAGMA table_info declares them; an INTEGER PRIMARY KEY is the counter key.
    std::vector<TableColumn> tableColumns(const QString &table) const override;
    QString insertSql(const QString &table, const QStringList &names,
                      const QString &key) const override;
    qint64 insertedKey(QSqlQuery &insert) const override;
    // AUTOINCREMENT follows the largest key in the table by itself.
    void moveCounterPast(const QString &, const QString &, qint64) const override {}
    // A file tells nobody of its changes: readers look at the file.
    bool listen(const QString &) override { return false; }
    QStringList heard() override { return {}; }
    QString sameValue(const QString &quotedField) const override
    {
        return quotedField + QLatin1String(" IS ?");
    }
    // SQLite holds any text, U+0000 included.
    QVariant bindable(const QVariant &stored, ColumnKind, const QString &) const override
    {
        return stored;
    }
    // A new connection when another file has taken the path's place; 3024 when it was deleted.
    std::shared_ptr<Connection> replacement() const override;

    [[noreturn]] void raise(const QSqlError &error, const QString &sql,
                            bool writing) const override;

    // Why a row that a record source listed is not found when read or written: 3167 when another
    // connection deleted it, 3049 (naming the file) when the file lost it to a damaged page,
    // which SQLite reads without complaint when the page is well formed but misplaced.
    PlatformError rowNotFound() const override;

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
