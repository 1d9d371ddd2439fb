#include "platform/database/Database.h"

#include "platform/database/Connection.h"
#include "platform/database/DaoErrors.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/ErrorPrompt.h"

#include <algorithm>

namespace tw::dao {

Database::Database(std::shared_ptr<Connection> connection)
    : m_connection(std::move(connection)), m_name(m_connection->name())
{}

// Recordsets still in use keep the connection; only Close closes them.
Database::~Database() = default;

Connection &Database::connection()
{
    if (!m_connection)
        throw objectClosed();
    // While a transaction is open the database keeps to what it began on.
    if (m_connection->inTransaction())
        return *m_connection;
    if (std::shared_ptr<Connection> reopened = m_connection->replacement())
        m_connection = std::move(reopened);
    return *m_connection;
}

std::shared_ptr<Recordset> Database::OpenRecordset(const QString &source)
{
    connection();
    auto recordset = std::make_shared<Recordset>(m_connection, source);
    std::erase_if(m_recordsets, [](const std::weak_ptr<Recordset> &r) { return r.expired(); });
    m_recordsets.push_back(recordset);
    return recordset;
}

void Database::Execute(const QString &sql)
{
    connection().run(sql, true);
}

bool Database::hasTable(const QString &name)
{
    return !connection().tableColumns(name).empty();
}

bool Database::listen(const QString &channel)
{
    return connection().listen(channel);
}

QStringList Database::heard()
{
    return connection().heard();
}

void Database::BeginTrans()
{
    connection().beginTransaction();
}

void Database::CommitTrans()
{
    if (!m_connection)
        throw objectClosed();
    m_connection->commit();
}

void Database::Rollback() noexcept
{
    if (m_connection)
        m_connection->rollback();
}

void Database::Close() noexcept
{
    for (const std::weak_ptr<Recordset> &weak : m_recordsets) {
        if (const std::shared_ptr<Recordset> recordset = weak.lock()) {
            ignoringErrors([&] { recordset->Close(); }); // saves what is pending, if it can
            recordset->CancelUpdate();
            ignoringErrors([&] { recordset->Close(); });
        }
    }
    m_recordsets.clear();
    m_connection.reset();
}

} // namespace tw::dao
