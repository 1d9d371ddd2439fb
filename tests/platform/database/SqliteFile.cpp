/*
 * Builds and inspects SQLite test libraries through Qt SQL directly. Each call opens its own
 * short-lived connection, runs its statements or query and removes the connection again, so calls
 * share nothing but the file at the path. Failures are recorded as non-fatal test expectations, so
 * callers get no error back and execution goes on.
 */
#include "SqliteFile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace tw::test {

namespace {

template <typename Work> void withConnection(const QString &path, Work &&work)
{
    // A fresh name keeps this connection apart from others open in the process, even on the same
    // path.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        work(db);
        db.close();
    }
    // Qt wants no QSqlDatabase handle left when a connection is removed; the inner scope has
    // destroyed `db` by now.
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
        // With no row, or after a failed query, the result stays an invalid QVariant.
        if (query.next())
            result = query.value(0);
    });
    return result;
}

QString SqliteFile::codeBlocksDefinition()
{
    return QStringLiteral(
        "CREATE TABLE CodeBlocks (\"id code\" INTEGER PRIMARY KEY AUTOINCREMENT, description TEXT, "
        "code TEXT, env SMALLINT, fields BOOLEAN DEFAULT 0, par1 TEXT, par2 TEXT, par3 TEXT, "
        "par4 TEXT, par5 TEXT, par6 TEXT, par7 TEXT, par8 TEXT, \"last par1 val\" TEXT, "
        "\"last par2 val\" TEXT, \"last par3 val\" TEXT, \"last par4 val\" TEXT, "
        "\"last par5 val\" TEXT, \"last par6 val\" TEXT, \"last par7 val\" TEXT, "
        "\"last par8 val\" TEXT, \"module name\" TEXT)");
}

void SqliteFile::createCodeBlocks(const QString &path, int rows)
{
    QStringList statements{QStringLiteral("PRAGMA journal_mode=WAL"), codeBlocksDefinition()};
    // The recursive query yields its first row before testing the limit, so 0 rows must skip it.
    // For 3 it gives i = 1, 2, 3, which become the keys of the new table.
    if (rows > 0) {
        statements
            << QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO CodeBlocks (description, code, env, fields, par1, \"last par1 "
                   "val\") "
                   "SELECT 'Block ' || i, 'code <#1#> ' || i, 1, -1, 'p', 'v' || i FROM n")
                   .arg(rows);
    }
    create(path, statements);
}

} // namespace tw::test
