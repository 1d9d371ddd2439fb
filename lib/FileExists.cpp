#include "lib/FileExists.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

std::int16_t FileExists(const QString &path) noexcept
{
    try {
        // A NUL would cut the name short and test another file.
        if (path.isEmpty() || path.contains(QChar(0)))
            return 0;
        // Non-blocking, so that a named pipe does not hang the test.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return 0;
        struct stat info = {};
        const bool isFolder = ::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode);
        ::close(fd);
        return isFolder ? 0 : -1;
    } catch (...) {
        return 0;
    }
}

} // namespace tw
