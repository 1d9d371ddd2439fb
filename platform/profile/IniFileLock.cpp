#include "platform/profile/IniFileLock.h"

#include "platform/runtime/Logging.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the open lock file is still the one at the path, not one its holder has removed.
bool isCurrent(int fd, const QByteArray &path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

IniFileLock::IniFileLock(const QString &filePath) : m_lockPath(filePath + QStringLiteral(".lock"))
{}

IniFileLock::~IniFileLock()
{
    release();
}

bool IniFileLock::acquire(std::chrono::milliseconds wait, QString *reason)
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    const QDeadlineTimer deadline(wait);
    // A holder keeps the lock for a read and a write of a small file: short sleeps suffice,
    // and the waiter gets its turn even while another process writes one key after another.
    unsigned long pause = 1;
    for (;;) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        int openError = errno;
        // A lock file left by another user's killed writer can still be locked for reading.
        if (fd < 0 && openError == EACCES) {
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0 && errno != ENOENT)
                openError = errno;
        }
        if (fd < 0) {
            if (reason != nullptr) {
                *reason = QStringLiteral("the lock file '%1' cannot be created: %2")
                              .arg(m_lockPath, systemError(openError));
            }
            return false;
        }
        int locked = -1;
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        const int lockError = errno;
        if (locked == 0 && isCurrent(fd, path)) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
        if (locked != 0 && lockError != EWOULDBLOCK) {
            if (reason != nullptr) {
                *reason = QStringLiteral("the lock file '%1' cannot be locked: %2")
                              .arg(m_lockPath, systemError(lockError));
            }
            return false;
        }
        if (locked == 0)
            continue; // the holder removed that file: lock the new one
        if (deadline.hasExpired()) {
            if (reason != nullptr) {
                *reason = QStringLiteral("another process has held the lock file '%1' for %2 s")
                              .arg(m_lockPath)
                              .arg(wait.count() / 1000.0);
            }
            return false;
        }
        QThread::msleep(std::min<unsigned long>(
            pause, static_cast<unsigned long>(std::max<qint64>(1, deadline.remainingTime()))));
        pause = std::min<unsigned long>(pause * 2, 16);
    }
}

void IniFileLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that no waiter takes a file that is about to go.
    if (::unlink(QFile::encodeName(m_lockPath).constData()) != 0)
        qCDebug(lcProfile) << "cannot remove" << m_lockPath << systemError(errno);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace tw
