#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

class QSqlError;

namespace tw::dao {

// One connection of Qt's SQLite driver to one database file, under a connection name of its
// own that is removed again when the object goes. The file is opened shared; other connections,
// in this process or another, may hold it at the same time.
class SqliteConnection
{
public:
    // How long a statement waits for another connection's lock before it fails.
    static inline constexpr int BusyTimeoutMs = 2000;
    // Page size of the files that `create` makes.
    static inline constexpr int NewFilePageSize = 16384;

    // Opens an existing database file for reading and writing (for reading only when the file
    // is marked read-only). Never creates a file. Raises the engine's errors (3024, 3044, 3045,
    // 3049, 3051, 3343) with the file's name in the description.
    static std::shared_ptr<SqliteConnection> open(const QString &path);
    // Creates a new, empty database file; an existing file is never touched (3204).
    static std::shared_ptr<SqliteConnection> create(const QString &path);

    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    const QString &path() const noexcept { return m_path; }
    bool isReadOnly() const noexcept { return m_readOnly; }

    // Runs one statement to its first row; raises the engine's error when it fails.
    QSqlQuery run(const QString &sql, bool writing = false) const;
    // Prepares a statement for binding; raises the engine's error when it fails.
    QSqlQuery prepare(const QString &sql) const;
    // Runs a prepared statement; raises the engine's error when it fails.
    void exec(QSqlQuery &query, bool writing) const;

    [[noreturn]] void raise(const QSqlError &error, const QString &sql, bool writing) const;

private:
    SqliteConnection(QString path, bool readOnly);
    void connect(bool mayCreate);
    void checkReadable();
    void preferWriteAheadLog();

    QString m_path;
    QString m_name;
    bool m_readOnly;
    QSqlDatabase m_db;
};

} // namespace tw::dao
