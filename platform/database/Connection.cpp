#include "platform/database/Connection.h"

#include <QSqlError>

namespace tw::dao {

bool Rows::next()
{
    if (m_query.next())
        return true;
    // The drivers end a statement the same way at its last row and at a failed step; only the
    // error tells them apart.
    if (m_query.lastError().isValid())
        m_connection->raise(m_query.lastError(), m_query.lastQuery(), false);
    return false;
}

QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace tw::dao
