#pragma once

#include "data/CodeBlock.h"
#include "platform/runtime/Variant.h"
#include "support/PrivatePostgres.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>

namespace tw::test {

class TestEnvironment;

// The engine's two backends, the parameter of the tests that read or write.
enum class Backend { Sqlite, Postgres };

std::string backendName(Backend backend);
inline void PrintTo(Backend backend, std::ostream *out)
{
    *out << backendName(backend);
}
// The name generator of a suite whose parameter is the backend: ".../Sqlite", ".../Postgres".
struct BackendCaseName
{
    std::string operator()(const testing::TestParamInfo<Backend> &param) const
    {
        return backendName(param.param);
    }
};

// A code block library on one backend: a file in the test's folder, or a database of the test's
// own on the private PostgreSQL cluster. Statements run behind the engine's back, on a connection
// of their own, in SQL that both backends read (lower-case names in double quotes).
class BackendLibrary
{
public:
    BackendLibrary(Backend backend, const TestEnvironment &env);

    Backend backend() const noexcept { return m_backend; }
    // False when the PostgreSQL database could not be made (the failure is the test's already).
    bool isReady() const noexcept { return !m_postgres || m_postgres->isValid(); }
    // The database on the cluster (Postgres only).
    const PostgresTestDatabase &postgres() const { return *m_postgres; }
    // What the engine opens: the file's path or the database's URI.
    const QString &name() const noexcept { return m_name; }
    // What the library setting holds for it: the file's folder with its trailing separator, or
    // the database's URI.
    QString setting() const;
    // Another database of the same backend, new and empty (a file named `fileName` beside the
    // library, or another database on the cluster): for a test that needs two.
    QString emptyDatabase(const QString &fileName);

    // The system's table and index, made through the engine, with `rows` numbered blocks
    // (test::numberedBlocks).
    void createCodeBlocks(int rows);
    // The system's table and index, made as the system makes them, holding `blocks` in order,
    // each written through the system's own mapping (CodeBlockRows); keys count from 1.
    void createBlocks(std::span<const CodeBlock> blocks = {});
    void run(const QStringList &statements) const;
    // Through the engine, as the system reaches the library (see BlockLibrary): adds a block
    // and gives its key, reads a field of a row, runs a statement in the system's SQL.
    std::int32_t add(const CodeBlock &block) const;
    Variant field(std::int32_t idCode, const QString &name) const;
    void execute(const QString &sql) const;
    // The first column of every row of a query.
    QVariantList column(const QString &sql) const;
    QVariant scalar(const QString &sql) const;

private:
    Backend m_backend;
    QString m_root;
    QString m_name;
    std::unique_ptr<PostgresTestDatabase> m_postgres;
    std::vector<std::unique_ptr<PostgresTestDatabase>> m_others;
};

} // namespace tw::test
