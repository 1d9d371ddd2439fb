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
    for (int n = from; n <= to; ++n) {
        CodeBlock block;
        block.description = QStringLiteral("%1 %2").arg(name).arg(n);
        block.code = QStringLiteral("code <#1#> %1").arg(n);
        block.hasParams = true;
        block.parNames[0] = QStringLiteral("p");
        block.lastValues[0] = QStringLiteral("v%1").arg(n);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

BlockLibrary::BlockLibrary(QString folder) : m_folder(std::move(folder))
{
    createBlockLibrary(path());
}

QString BlockLibrary::path() const
{
    return DatabaseLocation::databasePath(m_folder);
}

void BlockLibrary::execute(const QString &sql) const
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path());
    db->Execute(sql);
    db->Close();
}

std::int32_t BlockLibrary::add(const CodeBlock &block) const
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path());
    const auto rows = db->OpenRecordset(CodeBlockSources::wholeTable());
    const std::int32_t id = CodeBlockRows::appendBlock(*rows, block);
    rows->Close();
    db->Close();
    return id;
}

Variant BlockLibrary::field(std::int32_t idCode, const QString &name) const
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path());
    const auto rs = db->OpenRecordset(CodeBlockSources::parameters(idCode));
    Variant value = rs->Collect(name);
    rs->Close();
    db->Close();
    return value;
}

} // namespace tw::test
