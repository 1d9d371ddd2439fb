#include "support/SqliteFile.h"

#include "support/BlockLibrary.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace tw::test {

namespace {

template <typename Work> void withConnection(const QString &path, Work &&work)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void runAll(QSqlDatabase &db, const QStringList &statements)
{
    for (const QString &sql : statements) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql))
            << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }
}

} // namespace

void SqliteFile::create(const QString &path, const QStringList &statements)
{
    withConnection(path, [&](QSqlDatabase &db) { runAll(db, statements); });
}

void SqliteFile::run(const QString &path, const QStringList &statements)
{
    create(path, statements);
}

QVariant SqliteFile::scalar(const QString &path, const QString &sql)
{
    QVariant result;
    withConnection(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        if (query.next())
            result = query.value(0);
    });
    return result;
}

// The engine creates every library in the rollback-journal mode; this one is switched to the
// write-ahead log afterwards, a format that files made by other tools may have and that the
// engine must still open, read and write.
void SqliteFile::createCodeBlocks(const QString &path, int rows)
{
    createBlockLibrary(path, numberedBlocks(1, rows));
    run(path, {QStringLiteral("PRAGMA journal_mode=WAL")});
}

} // namespace tw::test
