/*
 * Gives tests one interface to a code block library on either backend. The constructor fixes the
 * name the engine opens, a file path or a cluster URI, and the other methods work on that name.
 * Adding a block, reading a field and executing a statement go through the engine, while run and
 * column bypass it with direct SQL. The tables must be created before blocks are added or read.
 */
#include "support/BackendLibrary.h"

#include "data/CodeBlockRows.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "support/BlockLibrary.h"
#include "support/SqliteFile.h"
#include "support/TestEnvironment.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace tw::test {

std::string backendName(Backend backend)
{
    return backend == Backend::Sqlite ? "Sqlite" : "Postgres";
}

BackendLibrary::BackendLibrary(Backend backend, const TestEnvironment &env)
    : m_backend(backend), m_root(env.root())
{
    // m_postgres stays null for SQLite; isReady and the backend branches below rely on that.
    if (backend == Backend::Sqlite) {
        m_name = m_root + QStringLiteral("/twsnip32.mdb");
    } else {
        m_postgres = std::make_unique<PostgresTestDatabase>();
        m_name = m_postgres->socketUri();
    }
}

QString BackendLibrary::emptyDatabase(const QString &fileName)
{
    if (m_backend == Backend::Sqlite) {
        const QString path = m_root + QLatin1Char('/') + fileName;
        // SQLite writes nothing to a new file until something changes in it; setting user_version
        // does that without adding a table.
        SqliteFile::create(path, {QStringLiteral("PRAGMA user_version = 1")});
        return path;
    }
    // The object owns its database, so it is kept in m_others for as long as this library lives
    // and the returned URI stays usable. The file name plays no part here.
    m_others.push_back(std::make_unique<PostgresTestDatabase>());
    return m_others.back()->socketUri();
}

void BackendLibrary::createCodeBlocks(int rows)
{
    if (m_backend == Backend::Sqlite) {
        SqliteFile::createCodeBlocks(m_name, rows);
        return;
    }
    // With 0 rows the block list is empty, and the table is still created.
    createBlocks(numberedBlocks(1, rows));
}

void BackendLibrary::createBlocks(std::span<const CodeBlock> blocks)
{
    if (m_backend == Backend::Sqlite) {
        createBlockLibrary(m_name, blocks);
        return;
    }
    // The table has to exist before the rows are appended, and both steps share one connection.
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(m_name);
    CodeBlocksTable::create(*db);
    CodeBlockRows::appendBlocks(*db, blocks);
    db->Close();
}

QString BackendLibrary::setting() const
{
    return m_backend == Backend::Sqlite ? m_root + QLatin1Char('/') : m_name;
}

std::int32_t BackendLibrary::add(const CodeBlock &block) const
{
    return addBlock(m_name, block);
}

Variant BackendLibrary::field(std::int32_t idCode, const QString &name) const
{
    return blockField(m_name, idCode, name);
}

void BackendLibrary::execute(const QString &sql) const
{
    executeStatement(m_name, sql);
}

void BackendLibrary::run(const QStringList &statements) const
{
    if (m_backend == Backend::Sqlite)
        SqliteFile::run(m_name, statements);
    else
        m_postgres->run(statements);
}

QVariantList BackendLibrary::column(const QString &sql) const
{
    if (m_backend == Backend::Postgres)
        return m_postgres->column(sql);
    QVariantList values;
    // A fresh connection name for each call keeps it from replacing a connection that is already
    // registered with Qt.
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // give one; a failed query is reported and yields an empty list.
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql))
            << sql.toStdString() << ": " << query.lastError().text().toStdString();
        while (query.next())
            values << query.value(0);
    }
    QSqlDatabase::removeDatabase(connection);
    return values;
}

QVariant BackendLibrary::scalar(const QString &sql) const
{
    const QVariantList values = column(sql);
    // No rows gives an invalid QVariant, whereas a row holding NULL gives a null value from the
    // query; isValid tells the two apart.
    return values.isEmpty() ? QVariant() : values.front();
}

} // namespace tw::test
