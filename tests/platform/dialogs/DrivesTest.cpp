/*
 * Checks how a path is matched to the mount point that holds it, and which mounted file systems
 * count as drives. Both rules run on fixed tables, so their results do not depend on the machine.
 * The last test alone reads the real mounts and asserts only general properties of them.
 */
#include "platform/dialogs/DriveMap.h"
#include "platform/dialogs/SystemDrives.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// The mount points are nested on purpose: a path under /media/usb/inner matches three of them, and
// the longest must win.
const DriveMap
    kDrives({{"/", ""}, {"/home", "data"}, {"/media/usb", "STICK"}, {"/media/usb/inner", ""}});

TEST(DrivesTest, ThePathsDriveIsTheLongestMountPointHoldingIt)
{
    struct Case
    {
        QString path;
        QString drive;
    };
    const Case cases[] = {
        {"/", "/"},
        {"/etc/ssh", "/"},
        {"/home", "/home"},
        {"/home/ann/src", "/home"},
        {"/homework", "/"}, // a prefix of a name is not a parent folder
        {"/media/usb", "/media/usb"},
        {"/media/usb/inner/x", "/media/usb/inner"},
        {"/media/usbx", "/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::optional<Drive> drive = kDrives.driveOf(c.path);
        ASSERT_TRUE(drive.has_value());
        EXPECT_EQ(drive->rootPath, c.drive);
    }
    // Without a root entry a path can lie on no drive at all; driveOf() is then empty and
    // indexOf() gives -1.
    EXPECT_FALSE(DriveMap(std::vector<Drive>{{"/home", ""}}).driveOf("/etc").has_value());
    EXPECT_EQ(DriveMap(std::vector<Drive>{{"/home", ""}}).indexOf("/etc"), -1);
}

TEST(DrivesTest, ADrivesCurrentFolderIsTheProcessFolderOnlyWhenItLiesThere)
{
    const Drive root{"/", ""};
    const Drive home{"/home", "data"};
    EXPECT_EQ(kDrives.currentFolderOf(home, "/home/ann/src"), "/home/ann/src");
    // The path begins with "/" but lies on the /home drive, so the root drive falls back to its
    // own root folder.
    EXPECT_EQ(kDrives.currentFolderOf(root, "/home/ann/src"), "/");
    // The trailing slash is removed from the result.
    EXPECT_EQ(kDrives.currentFolderOf(root, "/etc/"), "/etc");
    EXPECT_EQ(kDrives.currentFolderOf(home, "/etc"), "/home");
}

TEST(DrivesTest, PseudoAndSystemFileSystemsAreNoDrives)
{
    struct Case
    {
        QString root;
        QByteArray type;
        bool drive;
    };
    // The type alone does not decide: tmpfs counts at /tmp but not at /run or /mnt/scratch, and
    // overlay counts only as the root.
    const Case cases[] = {
        {"/", "ext4", true},
        {"/", "overlay", true}, // the root of a container
        {"/home", "btrfs", true},
        {"/media/ann/STICK", "vfat", true},
        {"/mnt/share", "nfs4", true},
        {"/tmp", "tmpfs", true},
        {"/proc", "proc", false},
        {"/sys", "sysfs", false},
        {"/sys/fs/cgroup", "cgroup2", false},
        {"/dev/pts", "devpts", false},
        {"/dev/shm", "tmpfs", false},
        {"/run", "tmpfs", false},
        {"/run/user/1000", "tmpfs", false},
        {"/run/media/ann/STICK", "vfat", true}, // removable media on some systems
        {"/snap/core/1", "squashfs", false},
        {"/var/lib/docker/overlay2/abc/merged", "overlay", false},
        {"/mnt/scratch", "tmpfs", false},
        {"/proc/sys/fs/binfmt_misc", "binfmt_misc", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.root.toStdString() + " " + c.type.toStdString());
        EXPECT_EQ(SystemDrives::isUserFileSystem(c.root, c.type), c.drive);
    }
}

TEST(DrivesTest, TheMachinesDrivesStartWithTheRootAndAreFolders)
{
    const std::vector<Drive> drives = SystemDrives().drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().rootPath, "/");
    // With an empty type only the path can rule a drive out.
    for (const Drive &d : drives)
        EXPECT_TRUE(SystemDrives::isUserFileSystem(d.rootPath, {})) << d.rootPath.toStdString();
}

} // namespace
} // namespace tw
