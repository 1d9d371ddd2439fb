#pragma once

#include <QString>

#include <sys/types.h>

namespace tw::dao {

// Which file a path names at one moment: its device and inode. A file deleted and put back, or
// replaced by renaming another over it, is another file under the same path.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool found = false;

    static FileIdentity of(const QString &path);
    bool exists() const noexcept { return found; }
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

} // namespace tw::dao
