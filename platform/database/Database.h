#pragma once

#include "platform/runtime/Object.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tw::dao {

class Recordset;
class Connection;

// An open database, a file or a database on a server: one connection of its own, shared by the
// recordsets opened on it, which keep it open while they are in use. A file database follows its
// path: when the file there has been deleted, the next query says that it is missing (3024); when
// another file has taken its place, the next query opens and reads that one.
class Database : public Object
{
public:
    explicit Database(std::shared_ptr<Connection> connection);
    ~Database() override;

    // Runs a query and gives its rows, the first one current. The text runs as written:
    // [bracketed] names, table and field names without regard to case.
    std::shared_ptr<Recordset> OpenRecordset(const QString &source);
    // Runs a statement that gives no rows (table definitions, action queries, settings).
    void Execute(const QString &sql);
    // True when the database holds a table named `name` (found without regard to case).
    bool hasTable(const QString &name);
    // A transaction on this database's connection: the rows written until CommitTrans reach the
    // file together, or after Rollback (or Close) not at all. Recordsets that wrote in a
    // transaction that is rolled back should be closed: they still show their rows. While it is
    // open, the database keeps to the file it began on.
    void BeginTrans();
    void CommitTrans();
    void Rollback() noexcept;

    // Asks a database on a server to tell of each change that a statement of any user announces
    // on `channel`; false for a file, which tells nobody (readers look at the file instead).
    bool listen(const QString &channel);
    // The payloads told on listened channels since the last call, oldest first; an empty one
    // when changes may have gone unheard (the connection was lost and replaced meanwhile).
    QStringList heard();

    // Closes the recordsets opened here and lets the file go. Closing twice is harmless.
    void Close() noexcept;

    bool isOpen() const noexcept { return m_connection != nullptr; }
    // The path or URI the database was opened with; kept after Close.
    const QString &Name() const noexcept { return m_name; }

private:
    // The connection to the database now at the name, opened anew when a file was replaced.
    Connection &connection();

    std::shared_ptr<Connection> m_connection;
    QString m_name;
    std::vector<std::weak_ptr<Recordset>> m_recordsets;
};

} // namespace tw::dao
