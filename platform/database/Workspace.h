#pragma once

#include "platform/database/Database.h"
#include "platform/database/FolderKind.h"

#include <QString>

#include <memory>

namespace tw::dao {

// The engine's default workspace, through which databases are opened.
class Workspace
{
public:
    // `probe` tells a network folder from a local one (see SqliteConnection::open).
    explicit Workspace(FolderProbe probe = folderKindOf) : m_probe(std::move(probe)) {}

    // Opens an existing file, shared, for reading and writing; never creates one. Raises 3024
    // (missing), 3044 (no valid path, a folder), 3045 (locked), 3049 (damaged), 3051 (no
    // permission) or 3343 (not a database), each naming the file. A PostgreSQL connection URI
    // (postgresql://...) opens that database on its server instead (see PostgresConnection).
    std::shared_ptr<Database> OpenDatabase(const QString &path) const;
    // Creates a new, empty database file, or with a URI a database on the server; raises 3204
    // when it exists, and never overwrites it.
    std::shared_ptr<Database> CreateDatabase(const QString &path) const;

private:
    FolderProbe m_probe;
};

} // namespace tw::dao
