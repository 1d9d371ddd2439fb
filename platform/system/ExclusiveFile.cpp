#include "platform/system/ExclusiveFile.h"

#include "platform/runtime/PlatformError.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

namespace {

int errorNumberFor(int osError)
{
    switch (osError) {
    case EEXIST:
        return Err::FileAlreadyExists;
    case ENOENT:
    case ENOTDIR:
        return Err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return Err::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
        return Err::DiskFull;
    default:
        return Err::PathFileAccess;
    }
}

[[noreturn]] void raise(int osError, const QString &path)
{
    const int number = errorNumberFor(osError);
    throw PlatformError(
        number, QStringLiteral("%1: '%2'").arg(PlatformError::standardDescription(number), path));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool CreateExclusiveFile(const QString &path, const QString &text)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        throw PlatformError(
            Err::BadFileNameOrNumber,
            QStringLiteral("%1: '%2'")
                .arg(PlatformError::standardDescription(Err::BadFileNameOrNumber), path));
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL fails on whatever stands at the name and follows no link there; a loop of links
    // in the folder's path is an error of the path (ELOOP), not a taken name.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        raise(errno, path);
    }
    // The umask may have taken bits away; the mode must not depend on it.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, text.toUtf8());
    int osError = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        osError = errno;
    }
    if (!ok) {
        // The file is ours alone (created exclusively above), so a partial one can go.
        ::unlink(name.constData());
        raise(osError, path);
    }
    return true;
}

} // namespace tw
