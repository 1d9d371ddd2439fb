#include "platform/dialogs/SystemDrives.h"

#include "platform/dialogs/DriveMap.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <array>

namespace tw {

namespace {

// Kernel and system file systems: they hold no user files.
constexpr std::array kPseudoTypes = {
    "autofs",      "binfmt_misc", "bpf",        "cgroup",    "cgroup2",  "configfs",
    "debugfs",     "devpts",      "devtmpfs",   "efivarfs",  "fusectl",  "fuse.gvfsd-fuse",
    "fuse.portal", "hugetlbfs",   "mqueue",     "nsfs",      "proc",     "pstore",
    "ramfs",       "rpc_pipefs",  "securityfs", "selinuxfs", "squashfs", "sysfs",
    "tracefs",     "nfsd",
};

// Mount points below these folders belong to the system (run-time state, devices, snaps,
// container layers), whatever their type.
constexpr std::array kSystemFolders = {
    "/proc", "/sys", "/dev", "/run", "/snap", "/var/lib/docker", "/var/lib/containers",
};

// ... except the folder where some systems mount removable media.
constexpr const char *kMediaFolder = "/run/media";

// A tmpfs is a user's scratch space only where the system offers one for files.
constexpr std::array kScratchFolders = {"/tmp", "/var/tmp"};

template <std::size_t N>
bool containsName(const std::array<const char *, N> &names, QByteArrayView name)
{
    return std::any_of(names.begin(), names.end(),
                       [name](const char *entry) { return name == QByteArrayView(entry); });
}

} // namespace

bool SystemDrives::isUserFileSystem(const QString &rootPath, const QByteArray &type)
{
    if (containsName(kPseudoTypes, type))
        return false;
    const bool media = DriveMap::isWithin(rootPath, QString::fromLatin1(kMediaFolder));
    for (const char *folder : kSystemFolders)
        if (!media && DriveMap::isWithin(rootPath, QString::fromLatin1(folder)))
            return false;
    if (type == "tmpfs")
        return std::any_of(kScratchFolders.begin(), kScratchFolders.end(),
                           [&](const char *f) { return rootPath == QLatin1String(f); });
    return true;
}

std::vector<Drive> SystemDrives::drives() const
{
    std::vector<Drive> found;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = QDir::cleanPath(volume.rootPath());
        if (!volume.isValid() || !volume.isReady() || !QFileInfo(root).isDir())
            continue;
        if (!isUserFileSystem(root, volume.fileSystemType()))
            continue;
        // A mount point mounted over keeps one entry.
        if (std::any_of(found.begin(), found.end(),
                        [&](const Drive &d) { return d.rootPath == root; }))
            continue;
        found.push_back({root, volume.name()});
    }
    std::sort(found.begin(), found.end(),
              [](const Drive &a, const Drive &b) { return a.rootPath < b.rootPath; });
    return found;
}

QString SystemDrives::currentFolder() const
{
    return QDir::currentPath();
}

} // namespace tw
