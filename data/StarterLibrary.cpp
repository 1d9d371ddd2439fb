#include "data/StarterLibrary.h"

#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/CreationLeftovers.h"
#include "data/DatabaseLocation.h"
#include "data/StarterBlocks.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DaoErrors.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace tw {

namespace {

// Forces a file or folder to the disk; the library is reported as created only once it is there.
void syncToDisk(const QString &path, const QString &what)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw dao::cannotCreateFile(what, QStringLiteral("it could not be written to the disk"));
}

void removeBuilding(const QString &building)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(building + QLatin1String(suffix));
}

} // namespace

QString createStarterLibrary(const QString &folder,
                             const std::function<void(const QString &building)> &checkpoint)
{
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir()) {
        throw PlatformError(
            Err::PathNotFound,
            QStringLiteral("Path not found: the folder '%1' does not exist.").arg(folder));
    }
    const QDir dir(folderInfo.absoluteFilePath());
    const QString path = dir.filePath(DatabaseLocation::fileName());
    if (const QFileInfo existing(path); existing.exists() || existing.isSymLink())
        throw dao::databaseExists(path);

    CreationLeftovers::removeLeftovers(path);
    // In the same folder, so that the rename that puts it in place cannot copy.
    const QString building = CreationLeftovers::buildingName(path);
    const auto reached = [&] {
        if (checkpoint)
            checkpoint(building);
    };
    try {
        std::shared_ptr<dao::Database> database =
            dao::DBEngine::Workspaces(0).CreateDatabase(building);
        // Nobody else knows the file yet: its writes need not reach the disk one by one, since
        // the whole file is forced there before it gets its name.
        database->Execute(QStringLiteral("PRAGMA synchronous=OFF"));
        CodeBlocksTable::create(*database);
        reached();
        const std::shared_ptr<dao::Recordset> rows =
            database->OpenRecordset(CodeBlockSources::editor());
        for (const CodeBlock &block : starterBlocks()) {
            CodeBlockRows::appendBlock(*rows, block);
            reached();
        }
        rows->Close();
        database->Close();
        database.reset();
        syncToDisk(building, path);
        reached();
        // Refuses a file that appeared meanwhile instead of replacing it.
        QFile built(building);
        if (!built.rename(path)) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                throw dao::databaseExists(path);
            throw dao::cannotCreateFile(path, built.errorString());
        }
    } catch (...) {
        removeBuilding(building);
        throw;
    }
    syncToDisk(dir.absolutePath(), path);
    return path;
}

} // namespace tw
