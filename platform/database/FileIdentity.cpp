#include "platform/database/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace tw::dao {

FileIdentity FileIdentity::of(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, true};
}

} // namespace tw::dao
