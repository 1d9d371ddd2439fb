#include "data/CodeBlocksTable.h"

#include "data/DatabaseLocation.h"
#include "data/TeamSchema.h"
#include "platform/database/Database.h"

#include <QStringList>

namespace tw::CodeBlocksTable {

QString par(int n)
{
    return QStringLiteral("par%1").arg(n);
}

QString lastParVal(int n)
{
    return QStringLiteral("last par%1 val").arg(n);
}

// A team library on a server gets the team schema (TeamSchema), with the same fields.
// SQLite does not enforce text sizes, so none are declared: a template may hold 32,767
// characters and a name as many as the user types. Yes/no reads back as Boolean, env as a
// 16-bit integer (see ColumnKind).
void create(dao::Database &database)
{
    if (DatabaseLocation::isServer(database.Name())) {
        for (const QString &statement : TeamSchema::statements())
            database.Execute(statement);
        return;
    }
    QStringList columns{
        QStringLiteral("\"id code\" INTEGER PRIMARY KEY AUTOINCREMENT"),
        QStringLiteral("description TEXT"),
        QStringLiteral("code TEXT"),
        QStringLiteral("env SMALLINT"),
        QStringLiteral("fields BOOLEAN DEFAULT 0"),
    };
    for (int n = 1; n <= ParameterCount; ++n)
        columns << QStringLiteral("%1 TEXT").arg(par(n));
    for (int n = 1; n <= ParameterCount; ++n)
        columns << QStringLiteral("\"%1\" TEXT").arg(lastParVal(n));
    columns << QStringLiteral("\"module name\" TEXT");
    database.Execute(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(name(), columns.join(QLatin1String(", "))));
    database.Execute(QStringLiteral("CREATE INDEX \"CodeBlocks env\" ON %1 (env)").arg(name()));
}

} // namespace tw::CodeBlocksTable
