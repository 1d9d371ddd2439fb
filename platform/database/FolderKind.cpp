#include "platform/database/FolderKind.h"

#include <QFile>

#include <sys/vfs.h>

namespace tw::dao {

FolderKind folderKindOfType(unsigned long type) noexcept
{
    // The magic numbers of linux/magic.h and of the file systems that keep theirs private.
    switch (type & 0xffffffffUL) {
    case 0x6969UL:     // nfs
    case 0x517bUL:     // smb
    case 0xff534d42UL: // cifs
    case 0xfe534d42UL: // smb2
    case 0x564cUL:     // ncp
    case 0x5346414fUL: // afs
    case 0x6b414653UL: // kafs
    case 0x00c36400UL: // ceph
    case 0x01021997UL: // 9p
    case 0x65735546UL: // fuse (sshfs, gvfs, rclone and the like)
    case 0x47504653UL: // gpfs
    case 0x0bd00bd0UL: // lustre
    case 0x013111a8UL: // ibrix
        return FolderKind::Network;
    default:
        return FolderKind::Local;
    }
}

FolderKind folderKindOf(const QString &folder)
{
    struct statfs info
    {
    };
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return FolderKind::Local;
    return folderKindOfType(static_cast<unsigned long>(info.f_type));
}

} // namespace tw::dao
