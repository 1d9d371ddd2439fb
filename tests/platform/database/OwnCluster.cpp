#include "OwnCluster.h"

#include "data/CodeBlockRows.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "support/BlockLibrary.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace tw::test {

namespace {

template <typename Work>
void withConnection(const PostgresServer &server, const QString &database, Work &&work)
{
    const QString name = QStringLiteral("tw-own-pg-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.socketDir);
        db.setPort(server.port);
        db.setUserName(server.role);
        db.setDatabaseName(database);
        if (db.open())
            work(db);
        else
            ADD_FAILURE() << "cannot connect to " << server.socketDir.toStdString() << ": "
                          << db.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

OwnCluster::OwnCluster()
{
    if (!m_state.isValid() || !script(QStringLiteral("start")))
        return;
    QFile env(m_state.filePath(QStringLiteral("state/env")));
    if (!env.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "the cluster wrote no " << env.fileName().toStdString();
        return;
    }
    while (!env.atEnd()) {
        const QString line = QString::fromUtf8(env.readLine()).trimmed();
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("TW_PG_BASE"))
            m_base = value;
        else if (key == QLatin1String("TW_PG_SOCKET_DIR"))
            m_server.socketDir = value;
        else if (key == QLatin1String("TW_PG_HOST"))
            m_server.host = value;
        else if (key == QLatin1String("TW_PG_PORT"))
            m_server.port = value.toInt();
        else if (key == QLatin1String("TW_PG_ROLE"))
            m_server.role = value;
    }
    m_started = m_server.port > 0 && !m_server.socketDir.isEmpty();
    EXPECT_TRUE(m_started) << "the cluster's env file names no server";
}

OwnCluster::~OwnCluster()
{
    if (m_state.isValid())
        script(QStringLiteral("stop"));
}

QString OwnCluster::serverUser()
{
    const QString set = qEnvironmentVariable("TW_PG_USER");
    return set.isEmpty() ? QStringLiteral("nobody") : set;
}

bool OwnCluster::script(const QString &command) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {QStringLiteral(TW_PRIVATE_POSTGRES_SCRIPT), command,
                                           m_state.filePath(QStringLiteral("state"))});
    const bool done = process.waitForFinished(180000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    EXPECT_TRUE(done) << "private-postgres.sh " << command.toStdString() << ": "
                      << process.readAll().toStdString();
    return done;
}

QString OwnCluster::uri(const QString &database, const QString &settings) const
{
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4%5")
        .arg(database, m_server.socketDir)
        .arg(m_server.port)
        .arg(m_server.role, settings);
}

QString OwnCluster::createLibrary(const QString &database, int rows)
{
    const QString name = uri(database);
    const auto db = dao::DBEngine::Workspaces(0).CreateDatabase(name);
    CodeBlocksTable::create(*db);
    CodeBlockRows::appendBlocks(*db, numberedBlocks(1, rows));
    db->Close();
    return name;
}

void OwnCluster::run(const QString &database, const QStringList &statements) const
{
    withConnection(m_server, database, [&](QSqlDatabase &db) {
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql))
                << sql.toStdString() << ": " << query.lastError().text().toStdString();
        }
    });
}

QVariant OwnCluster::scalar(const QString &database, const QString &sql) const
{
    QVariant value;
    withConnection(m_server, database, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql) && query.next())
            << sql.toStdString() << ": " << query.lastError().text().toStdString();
        value = query.value(0);
    });
    return value;
}

void OwnCluster::halt()
{
    script(QStringLiteral("halt"));
}

void OwnCluster::resume()
{
    script(QStringLiteral("resume"));
}

void OwnCluster::restart()
{
    script(QStringLiteral("restart"));
}

} // namespace tw::test
