#include "data/StarterLibrary.h"

#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "data/StarterBlocks.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw {

namespace {

void addBlock(dao::Recordset &rows, const StarterBlock &block)
{
    rows.AddNew();
    rows.setCollect(CodeBlocksTable::description(), Variant(block.description));
    rows.setCollect(CodeBlocksTable::code(), Variant(block.code));
    rows.setCollect(CodeBlocksTable::env(), Variant(std::int16_t(1)));
    rows.setCollect(CodeBlocksTable::fields(), Variant(!block.parameters.empty()));
    for (std::size_t i = 0; i < block.parameters.size(); ++i) {
        const int n = int(i) + 1;
        rows.setCollect(CodeBlocksTable::par(n), Variant(block.parameters[i].first));
        rows.setCollect(CodeBlocksTable::lastParVal(n), Variant(block.parameters[i].second));
    }
    rows.setCollect(CodeBlocksTable::moduleName(), Variant(block.moduleName));
    rows.Update();
}

} // namespace

QString createStarterLibrary(const QString &folder)
{
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir()) {
        throw PlatformError(
            Err::PathNotFound,
            QStringLiteral("Path not found: the folder '%1' does not exist.").arg(folder));
    }
    const QString path = QDir(folderInfo.absoluteFilePath()).filePath(DatabaseLocation::fileName());
    std::shared_ptr<dao::Database> database = dao::DBEngine::Workspaces(0).CreateDatabase(path);
    try {
        database->Execute(QStringLiteral("BEGIN"));
        CodeBlocksTable::create(*database);
        const std::shared_ptr<dao::Recordset> rows =
            database->OpenRecordset(CodeBlockSources::editor());
        for (const StarterBlock &block : starterBlocks())
            addBlock(*rows, block);
        rows->Close();
        database->Execute(QStringLiteral("COMMIT"));
        database->Close();
    } catch (...) {
        // The file is new and ours: a half-made library is not left behind.
        database->Close();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        throw;
    }
    return path;
}

} // namespace tw
