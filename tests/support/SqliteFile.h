#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tw::test {

// Builds and inspects SQLite files behind the engine's back, through a connection of its own.
class SqliteFile
{
public:
    // Creates `path` and runs the statements on it.
    static void create(const QString &path, const QStringList &statements);
    // Runs statements on an existing file.
    static void run(const QString &path, const QStringList &statements);
    // The first column of the first row of a query, or an invalid QVariant when no row.
    static QVariant scalar(const QString &path, const QString &sql);

    // A code block library in the write-ahead-log mode, with `rows` blocks: "Block n", env 1,
    // par1 "p", the other parameters Null (test::numberedBlocks).
    static void createCodeBlocks(const QString &path, int rows);
};

} // namespace tw::test
