#pragma once

#include "data/CodeBlock.h"
#include "data/CodeBlockRows.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tw::bench {

// The one way the benchmarks build a code block library: a new file at `path` (its folder made
// when missing) with the system's own table definition, holding `block(1)` ... `block(count)`
// in order, each written through the system's own mapping (CodeBlockRows). Gives the path.
inline QString createLibrary(const QString &path, int count,
                             const std::function<CodeBlock(int n)> &block)
{
    const auto db = CodeBlockRows::createLibraryFile(path);
    // A thousand blocks at a time, so that a library of large templates need not be held whole.
    constexpr int Chunk = 1000;
    std::vector<CodeBlock> chunk;
    chunk.reserve(Chunk);
    for (int n = 1; n <= count; ++n) {
        chunk.push_back(block(n));
        if (int(chunk.size()) == Chunk || n == count) {
            CodeBlockRows::appendBlocks(*db, chunk);
            chunk.clear();
        }
    }
    db->Close();
    return path;
}

// The same on a PostgreSQL server: a new database at the connection URI `uri` (the server makes
// it; an existing one raises 3204), with the system's table and `block(1)` ... `block(count)`
// written through the system's own mapping, a thousand to a transaction. Gives the URI.
inline QString createTeamLibrary(const QString &uri, int count,
                                 const std::function<CodeBlock(int n)> &block)
{
    const auto db = dao::DBEngine::Workspaces(0).CreateDatabase(uri);
    CodeBlocksTable::create(*db);
    constexpr int Chunk = 1000;
    std::vector<CodeBlock> chunk;
    chunk.reserve(Chunk);
    for (int n = 1; n <= count; ++n) {
        chunk.push_back(block(n));
        if (int(chunk.size()) == Chunk || n == count) {
            dao::Transaction adding(*db);
            CodeBlockRows::appendBlocks(*db, chunk);
            adding.commit();
            chunk.clear();
        }
    }
    db->Close();
    return uri;
}

// Libraries of `block(1)` ... `block(rows)` for each size a benchmark asks for, each built once
// in a temporary folder (as the settings name it, ending in the separator) for the whole run.
class LibrarySizes
{
public:
    explicit LibrarySizes(std::function<CodeBlock(int n)> block) : m_block(std::move(block)) {}

    QString folder(int rows)
    {
        const auto found = m_folders.find(rows);
        if (found != m_folders.end())
            return found->second;
        const QString folder = m_dir.path() + QStringLiteral("/%1/").arg(rows);
        createLibrary(DatabaseLocation::databasePath(folder), rows, m_block);
        return m_folders[rows] = folder;
    }
    QString path(int rows) { return DatabaseLocation::databasePath(folder(rows)); }

private:
    std::function<CodeBlock(int n)> m_block;
    QTemporaryDir m_dir;
    std::map<int, QString> m_folders;
};

} // namespace tw::bench
