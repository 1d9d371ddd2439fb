/*
 * Finds the drive a path lies on by comparing it with the drives' root folders as text, so callers
 * pass absolute, cleaned paths.
 */
#include "platform/dialogs/DriveMap.h"

#include "platform/system/PathSeparator.h"

#include <QDir>

namespace tw {

bool DriveMap::isWithin(const QString &path, const QString &root)
{
    if (root.isEmpty() || !path.startsWith(root))
        return false;
    // The match must end at a folder boundary: /media/disk2 starts with /media/disk but does not
    // lie in it.
    return path.size() == root.size() || root.endsWith(kPathSeparator) ||
           path.at(root.size()) == kPathSeparator;
}

int DriveMap::indexOf(const QString &path) const
{
    int best = -1;
    for (int i = 0; i < int(m_drives.size()); ++i) {
        const QString &root = m_drives[std::size_t(i)].rootPath;
        // Roots can be nested, and the longest one wins: with / and /media/disk, the path
        // /media/disk/a belongs to the second.
        if (isWithin(path, root) &&
            (best < 0 || root.size() > m_drives[std::size_t(best)].rootPath.size()))
            best = i;
    }
    return best;
}

std::optional<Drive> DriveMap::driveOf(const QString &path) const
{
    const int index = indexOf(path);
    if (index < 0)
        return std::nullopt;
    return m_drives[std::size_t(index)];
}

QString DriveMap::currentFolderOf(const Drive &drive, const QString &processFolder) const
{
    const QString folder = QDir::cleanPath(processFolder);
    const std::optional<Drive> holder = driveOf(folder);
    return holder && holder->rootPath == drive.rootPath ? folder : drive.rootPath;
}

} // namespace tw
