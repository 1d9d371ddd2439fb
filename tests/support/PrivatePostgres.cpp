#include "support/PrivatePostgres.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace tw::test {

namespace {

QString envFile()
{
    const QString set = qEnvironmentVariable("TW_PRIVATE_POSTGRES");
    return set.isEmpty() ? QStringLiteral(TW_PRIVATE_POSTGRES_ENV) : set;
}

template <typename Work>
void withConnection(const PostgresServer &server, const QString &database, Work &&work)
{
    const QString name = QStringLiteral("tw-test-pg-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.socketDir);
        db.setPort(server.port);
        db.setUserName(server.role);
        db.setDatabaseName(database);
        if (db.open())
            work(db);
        else
            ADD_FAILURE() << "cannot connect to the private PostgreSQL cluster at "
                          << server.socketDir.toStdString() << ": "
                          << db.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": "
                                 << query.lastError().text().toStdString();
}

} // namespace

std::optional<PostgresServer> PostgresServer::find(QString *why)
{
    QFile file(envFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *why = QStringLiteral("the private PostgreSQL cluster is not running (%1: %2); run the "
                              "tests through ctest, which starts it, or start "
                              "scripts/lib/private-postgres.sh and set TW_PRIVATE_POSTGRES")
                   .arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    PostgresServer server;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("TW_PG_SOCKET_DIR"))
            server.socketDir = value;
        else if (key == QLatin1String("TW_PG_HOST"))
            server.host = value;
        else if (key == QLatin1String("TW_PG_PORT"))
            server.port = value.toInt();
        else if (key == QLatin1String("TW_PG_ROLE"))
            server.role = value;
    }
    if (server.socketDir.isEmpty() || server.port == 0 || server.role.isEmpty()) {
        *why = QStringLiteral("%1 does not describe a running cluster").arg(file.fileName());
        return std::nullopt;
    }
    return server;
}

PostgresTestDatabase::PostgresTestDatabase()
{
    QString why;
    const std::optional<PostgresServer> server = PostgresServer::find(&why);
    if (!server) {
        ADD_FAILURE() << why.toStdString();
        return;
    }
    m_server = *server;
    const QString name = QStringLiteral("tw_") + QUuid::createUuid().toString(QUuid::Id128);
    bool created = false;
    withConnection(m_server, QStringLiteral("postgres"), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        created = query.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        EXPECT_TRUE(created) << query.lastError().text().toStdString();
    });
    if (created)
        m_name = name;
}

PostgresTestDatabase::~PostgresTestDatabase()
{
    if (!m_name.isEmpty())
        dropOther(m_name);
}

void PostgresTestDatabase::dropOther(const QString &name) const
{
    withConnection(m_server, QStringLiteral("postgres"), [&](QSqlDatabase &db) {
        exec(db, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    });
}

QString PostgresTestDatabase::socketUri(const QString &role) const
{
    QString uri = QStringLiteral("postgresql:///%1?host=%2&port=%3")
                      .arg(m_name, m_server.socketDir)
                      .arg(m_server.port);
    return uri + QStringLiteral("&user=") + (role.isEmpty() ? m_server.role : role);
}

QString PostgresTestDatabase::tcpUri(const QString &role) const
{
    return QStringLiteral("postgresql://%1%2:%3/%4")
        .arg((role.isEmpty() ? m_server.role : role) + QLatin1Char('@'), m_server.host)
        .arg(m_server.port)
        .arg(m_name);
}

void PostgresTestDatabase::run(const QStringList &statements) const
{
    withConnection(m_server, m_name, [&](QSqlDatabase &db) {
        for (const QString &sql : statements)
            exec(db, sql);
    });
}

QVariantList PostgresTestDatabase::column(const QString &sql) const
{
    QVariantList values;
    withConnection(m_server, m_name, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql))
            << sql.toStdString() << ": " << query.lastError().text().toStdString();
        while (query.next())
            values << query.value(0);
    });
    return values;
}

} // namespace tw::test
