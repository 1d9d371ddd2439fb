#pragma once

#include "data/CodeBlock.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace tw::test {

// The one way the tests build a code block library: a new file at `path` (its folder made when
// missing) with the system's own table definition, holding `blocks` in order, each written
// through the system's own mapping (CodeBlockRows). Keys count from 1. Gives the path.
QString createBlockLibrary(const QString &path, std::span<const CodeBlock> blocks = {});

// Blocks `from` ... `to` of a large user library: description "<name> n", code
// "code <#1#> n", env 1, "Has params" ticked, par1 "p" with the last value "v<n>".
std::vector<CodeBlock> numberedBlocks(int from, int to,
                                      const QString &name = QStringLiteral("Block"));

// Through the engine, on the library the engine opens by `name` (a file's path or a URI): adds
// the block and gives its key; the field of the row `idCode` as the library holds it now, read on
// a connection of its own; a statement in the system's SQL.
std::int32_t addBlock(const QString &name, const CodeBlock &block);
Variant blockField(const QString &name, std::int32_t idCode, const QString &field);
void executeStatement(const QString &name, const QString &sql);

// A code block library in `folder` (with its trailing separator) that holds only the blocks a
// test adds.
class BlockLibrary
{
public:
    explicit BlockLibrary(QString folder);

    const QString &folder() const { return m_folder; }
    QString path() const;

    // Adds the block and gives its key.
    std::int32_t add(const CodeBlock &block) const;
    // The field of the row `idCode` as the file holds it now, read on a connection of its own.
    Variant field(std::int32_t idCode, const QString &name) const;
    void execute(const QString &sql) const;

private:
    QString m_folder;
};

} // namespace tw::test
