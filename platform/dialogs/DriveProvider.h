#pragma once

#include <QString>

#include <vector>

namespace tw {

// A drive of the drive list: on this platform a mounted file system that a user works on,
// named by its mount point.
struct Drive
{
    QString rootPath; // the mount point, "/" for the root file system
    QString label;    // the volume label, empty when it has none

    friend bool operator==(const Drive &, const Drive &) = default;
};

// Where the drive and folder lists learn the machine's drives and the process's current folder;
// tests give a fixed set.
class DriveProvider
{
public:
    DriveProvider() = default;
    DriveProvider(const DriveProvider &) = delete;
    DriveProvider &operator=(const DriveProvider &) = delete;
    virtual ~DriveProvider() = default;

    virtual std::vector<Drive> drives() const = 0;
    // The process's current folder, absolute.
    virtual QString currentFolder() const = 0;
};

} // namespace tw
