#pragma once

#include "data/CodeBlock.h"
#include "data/CodeBlockRows.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <functional>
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

} // namespace tw::bench
