#include "platform/database/Workspace.h"

#include "platform/database/Database.h"
#include "platform/database/PostgresConnection.h"
#include "platform/database/PostgresUri.h"
#include "platform/database/SqliteConnection.h"

namespace tw::dao {

std::shared_ptr<Database> Workspace::OpenDatabase(const QString &path) const
{
    if (PostgresUri::isUri(path))
        return std::make_shared<Database>(PostgresConnection::open(path));
    return std::make_shared<Database>(SqliteConnection::open(path, m_probe));
}

std::shared_ptr<Database> Workspace::CreateDatabase(const QString &path) const
{
    if (PostgresUri::isUri(path))
        return std::make_shared<Database>(PostgresConnection::create(path));
    return std::make_shared<Database>(SqliteConnection::create(path));
}

} // namespace tw::dao
