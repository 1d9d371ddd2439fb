#pragma once

#include <QString>

#include <chrono>

namespace tw {

// Serializes the read-change-replace of one INI file across processes, as the original
// platform's profile functions were: an exclusive lock (flock) on a lock file beside it,
// "<file>.lock", taken before the file is read and released after it has been replaced.
//
// The kernel drops the lock of a process that dies, so a killed writer never blocks the next
// one; the lock file it leaves behind is simply locked again. The holder removes the file when
// it is done, and a waiter that locked a file removed meanwhile starts again with the new one.
// A folder in which the lock file cannot be created cannot take the new file either: the write
// fails with the reason.
class IniFileLock
{
public:
    explicit IniFileLock(const QString &filePath);
    ~IniFileLock();
    IniFileLock(const IniFileLock &) = delete;
    IniFileLock &operator=(const IniFileLock &) = delete;

    // Waits at most `wait` for the lock. False, with the reason, when the lock file cannot be
    // created or opened, or another process holds the lock all that time.
    bool acquire(std::chrono::milliseconds wait, QString *reason);

    const QString &path() const { return m_lockPath; }

private:
    void release();

    QString m_lockPath;
    int m_fd = -1;
};

} // namespace tw
