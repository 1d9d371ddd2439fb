#pragma once

#include "platform/dialogs/DriveProvider.h"

#include <QString>

#include <optional>
#include <vector>

namespace tw {

// The rules that tie paths to drives when drives are mount points.
class DriveMap
{
public:
    explicit DriveMap(std::vector<Drive> drives) : m_drives(std::move(drives)) {}

    const std::vector<Drive> &drives() const { return m_drives; }

    // The drive that holds `path` (absolute and clean): the one with the longest mount point
    // that is the path itself or one of its ancestors.
    std::optional<Drive> driveOf(const QString &path) const;
    // Position of that drive in drives(), -1 when none holds the path.
    int indexOf(const QString &path) const;

    // The current folder of `drive`: the process's folder when it lies on that drive, else the
    // drive's root.
    QString currentFolderOf(const Drive &drive, const QString &processFolder) const;

    // Whether `path` is `root` or lies below it, by whole folder names.
    static bool isWithin(const QString &path, const QString &root);

private:
    std::vector<Drive> m_drives;
};

} // namespace tw
