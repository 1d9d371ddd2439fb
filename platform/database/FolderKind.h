#pragma once

#include <QString>

#include <functional>

namespace tw::dao {

// Where a database file's folder lives, as far as locking and journals are concerned.
enum class FolderKind {
    Local,   // a disk of this machine
    Network, // a network file system (nfs, cifs/smb, afs, ceph, 9p, fuse): several machines
};

// The kind of the file system that holds `folder`, from the type that statfs reports. A folder
// that cannot be looked at counts as local.
FolderKind folderKindOf(const QString &folder);
// The kind of a file system of the statfs type `type`.
FolderKind folderKindOfType(unsigned long type) noexcept;

// Tells the kind of a folder; the engine uses `folderKindOf`, tests put a network folder anywhere.
using FolderProbe = std::function<FolderKind(const QString &folder)>;

} // namespace tw::dao
