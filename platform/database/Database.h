#pragma once

#include "platform/runtime/Object.h"

#include <QString>

#include <memory>
#include <vector>

namespace tw::dao {

class Recordset;
class SqliteConnection;

// An open database file: one connection of its own, shared by the recordsets opened on it,
// which keep it open while they are in use.
class Database : public Object
{
public:
    explicit Database(std::shared_ptr<SqliteConnection> connection);
    ~Database() override;

    // Runs a query and gives its rows, the first one current. The text runs as written:
    // [bracketed] names, table and field names without regard to case.
    std::shared_ptr<Recordset> OpenRecordset(const QString &source);
    // Runs a statement that gives no rows (table definitions, action queries, settings).
    void Execute(const QString &sql);
    // Closes the recordsets opened here and lets the file go. Closing twice is harmless.
    void Close() noexcept;

    bool isOpen() const noexcept { return m_connection != nullptr; }
    // The path the database was opened with; kept after Close.
    const QString &Name() const noexcept { return m_name; }

private:
    SqliteConnection &connection() const;

    std::shared_ptr<SqliteConnection> m_connection;
    QString m_name;
    std::vector<std::weak_ptr<Recordset>> m_recordsets;
};

} // namespace tw::dao
