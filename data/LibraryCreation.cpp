#include "data/LibraryCreation.h"

#include "data/CodeBlocksTable.h"
#include "data/CreationLeftovers.h"
#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DaoErrors.h"
#include "platform/database/Transaction.h"
#include "platform/runtime/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace tw {

namespace {

using Checkpoint = std::function<void(const QString &building)>;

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

QString createInFolder(const QString &folder, const LibraryFiller &fill,
                       const Checkpoint &checkpoint)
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
        {
            dao::Transaction transaction(*database);
            fill(*database, reached);
            transaction.commit();
        }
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

// The database the URI names, made on the server when it is not there.
std::shared_ptr<dao::Database> openOrCreate(const QString &uri)
{
    const dao::Workspace workspace = dao::DBEngine::Workspaces(0);
    try {
        return workspace.OpenDatabase(uri);
    } catch (const PlatformError &error) {
        if (error.number() != dao::DbErr::FileNotFound)
            throw;
    }
    try {
        return workspace.CreateDatabase(uri);
    } catch (const PlatformError &error) {
        // Another creation made it meanwhile: the table decides below.
        if (error.number() != dao::DbErr::DatabaseExists)
            throw;
    }
    return workspace.OpenDatabase(uri);
}

QString createOnServer(const QString &uri, const LibraryFiller &fill, const Checkpoint &checkpoint)
{
    const auto reached = [&] {
        if (checkpoint)
            checkpoint(uri);
    };
    const std::shared_ptr<dao::Database> database = openOrCreate(uri);
    try {
        // The server's DDL is transactional: the table comes with its rows or not at all.
        dao::Transaction transaction(*database);
        if (database->hasTable(CodeBlocksTable::name()))
            throw dao::tableExists(uri, CodeBlocksTable::name());
        CodeBlocksTable::create(*database);
        reached();
        fill(*database, reached);
        transaction.commit();
    } catch (...) {
        database->Close();
        throw;
    }
    database->Close();
    return uri;
}

} // namespace

QString createLibrary(const QString &location, const LibraryFiller &fill,
                      const Checkpoint &checkpoint)
{
    if (DatabaseLocation::isServer(location))
        return createOnServer(location, fill, checkpoint);
    return createInFolder(location, fill, checkpoint);
}

} // namespace tw
