#pragma once

#include "support/PrivatePostgres.h"

#include <QUuid>

namespace tw::test {

// The URI of a database on the private cluster that does not exist yet, for a test that has the
// engine make it; dropped, if it was made, when the object goes.
class MadeDatabase
{
public:
    explicit MadeDatabase(const PostgresTestDatabase &cluster)
        : m_cluster(cluster), m_name(cluster.name() + QLatin1Char('_') +
                                     QUuid::createUuid().toString(QUuid::Id128).left(8))
    {}
    ~MadeDatabase() { m_cluster.dropOther(m_name); }
    MadeDatabase(const MadeDatabase &) = delete;
    MadeDatabase &operator=(const MadeDatabase &) = delete;

    QString uri() const
    {
        QString uri = m_cluster.socketUri();
        return uri.replace(QStringLiteral("///") + m_cluster.name() + QLatin1Char('?'),
                           QStringLiteral("///") + m_name + QLatin1Char('?'));
    }

private:
    const PostgresTestDatabase &m_cluster;
    QString m_name;
};

} // namespace tw::test
