#pragma once

#include "platform/dialogs/DriveProvider.h"

#include <QByteArray>

namespace tw {

// The drives of this machine: the mounted file systems, without the pseudo and system file
// systems that nobody keeps files on, the root first.
class SystemDrives final : public DriveProvider
{
public:
    std::vector<Drive> drives() const override;
    QString currentFolder() const override;

    // Whether a file system of type `type` mounted at `rootPath` belongs in the drive list.
    static bool isUserFileSystem(const QString &rootPath, const QByteArray &type);
};

} // namespace tw
