#pragma once

#include <QString>

namespace tw {

namespace dao {
class Database;
}

// The table that holds the code blocks, one row per block, and the names of its fields.
namespace CodeBlocksTable {

inline QString name()
{
    return QStringLiteral("CodeBlocks");
}

inline QString idCode()
{
    return QStringLiteral("id code");
} // counter key, assigned by the engine
inline QString description()
{
    return QStringLiteral("description");
}
inline QString code()
{
    return QStringLiteral("code");
} // the template, long text
inline QString env()
{
    return QStringLiteral("env");
} // 1 for every listed block
inline QString fields()
{
    return QStringLiteral("fields");
} // yes/no: "Has params"
inline QString moduleName()
{
    return QStringLiteral("module name");
}
// "par1" ... "par8": the names of the parameters.
QString par(int n);
// "last par1 val" ... "last par8 val": the values last entered for them.
QString lastParVal(int n);

inline constexpr int ParameterCount = 8;

// Creates the table, with an index on env for the list queries, in a new database; on a
// PostgreSQL server, the team schema that keeps each user's remembered values apart.
void create(dao::Database &database);

} // namespace CodeBlocksTable

} // namespace tw
