/*
 * Builds code block libraries for tests and reaches them through the engine. The free functions
 * each open the library by name, do one thing and close it again, so a later call sees what an
 * earlier one stored and no connection is held between calls. The BlockLibrary class ties them to
 * one folder, creating its file on construction and passing its path to them.
 */
#include "support/BlockLibrary.h"

#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"

#include <QDir>
#include <QFileInfo>

namespace tw::test {

QString createBlockLibrary(const QString &path, std::span<const CodeBlock> blocks)
{
    const auto db = CodeBlockRows::createLibraryFile(path);
    CodeBlockRows::appendBlocks(*db, blocks);
    db->Close();
    return path;
}

std::vector<CodeBlock> numberedBlocks(int from, int to, const QString &name)
{
    std::vector<CodeBlock> blocks;
    // Both ends are included: 1 to 3 gives three blocks, the last with code "code <#1#> 3" and
    // last value "v3". When `from` is greater than `to` the result is empty.
    for (int n = from; n <= to; ++n) {
        CodeBlock block;
        block.description = QStringLiteral("%1 %2").arg(name).arg(n);
        block.code = QStringLiteral("code <#1#> %1").arg(n);
        // The code's <#1#> belongs with the first parameter, so the flag, the name and the last
        // value are set along with it.
        block.hasParams = true;
        block.parNames[0] = QStringLiteral("p");
        block.lastValues[0] = QStringLiteral("v%1").arg(n);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

BlockLibrary::BlockLibrary(QString folder) : m_folder(std::move(folder))
{
    // path() reads m_folder, which the initialiser list has already set by now.
    createBlockLibrary(path());
}

QString BlockLibrary::path() const
{
    return DatabaseLocation::databasePath(m_folder);
}

std::int32_t addBlock(const QString &name, const CodeBlock &block)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(name);
    const auto rows = db->OpenRecordset(CodeBlockSources::wholeTable());
    // The key is taken while the recordset is still open, then returned after both are closed.
    const std::int32_t id = CodeBlockRows::appendBlock(*rows, block);
    rows->Close();
    db->Close();
    return id;
}

Variant blockField(const QString &name, std::int32_t idCode, const QString &field)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(name);
    const auto rs = db->OpenRecordset(CodeBlockSources::parameters(idCode));
    // The value is fetched before the recordset closes, as the row can't be read afterwards.
    Variant value = rs->Collect(field);
    rs->Close();
    db->Close();
    return value;
}

void executeStatement(const QString &name, const QString &sql)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(name);
    db->Execute(sql);
    db->Close();
}

void BlockLibrary::execute(const QString &sql) const
{
    executeStatement(path(), sql);
}

std::int32_t BlockLibrary::add(const CodeBlock &block) const
{
    return addBlock(path(), block);
}

Variant BlockLibrary::field(std::int32_t idCode, const QString &name) const
{
    return blockField(path(), idCode, name);
}

} // namespace tw::test
