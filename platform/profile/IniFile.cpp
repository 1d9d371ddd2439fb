#include "platform/profile/IniFile.h"

#include "platform/profile/IniFileLock.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace tw {

namespace {

// How long a write waits while other processes write the same file.
constexpr std::chrono::seconds kLockWait{30};

void setReason(QString *reason, const QString &text)
{
    if (reason != nullptr)
        *reason = text;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A file whose mode grants write to nobody is read-only for everyone, root included, as the
// original platform's read-only flag was; otherwise the permission bits decide.
bool isReadOnly(const QString &path, const struct stat &status)
{
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || !QFileInfo(path).isWritable();
}

// The new file that replaces an old one takes its owner, group and mode. A user who may not
// give the file to its owner cannot replace it: the owner would lose the file.
bool takeOwnerAndMode(int fd, const struct stat &old, QString *reason)
{
    struct stat now
    {
    };
    if (::fstat(fd, &now) != 0) {
        setReason(reason, systemError());
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        setReason(reason, QStringLiteral("the file belongs to user %1 and group %2, which its "
                                         "replacement cannot keep: %3")
                              .arg(old.st_uid)
                              .arg(old.st_gid)
                              .arg(systemError()));
        return false;
    }
    // Set after the owner, whose change clears the set-id bits.
    constexpr mode_t kModeBits = 07777;
    if ((now.st_mode & kModeBits) != (old.st_mode & kModeBits) &&
        ::fchmod(fd, old.st_mode & kModeBits) != 0) {
        setReason(reason,
                  QStringLiteral("the file's permissions cannot be kept: %1").arg(systemError()));
        return false;
    }
    return true;
}

} // namespace

std::optional<IniDocument> IniFile::load(QString *reason) const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return IniDocument();
    if (info.isDir()) {
        setReason(reason, QStringLiteral("it is a folder"));
        return std::nullopt;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        setReason(reason, file.errorString());
        qCDebug(lcProfile) << "cannot read" << m_path << file.errorString();
        return std::nullopt;
    }
    return IniDocument(file.readAll());
}

std::optional<IniDocument> IniFile::changed(QStringView section, QStringView key, QStringView value,
                                            QString *reason) const
{
    std::optional<IniDocument> document = load(reason);
    if (document && !document->setValue(section, key, value)) {
        setReason(reason, QStringLiteral("the value would not read back as written in this file"));
        return std::nullopt;
    }
    return document;
}

bool IniFile::setValue(QStringView section, QStringView key, QStringView value,
                       QString *reason) const
{
    if (!IniDocument::canStore(section, key, value)) {
        setReason(reason, QStringLiteral("the section, key or value cannot be held by a line"));
        return false;
    }
    // A file is only ever replaced whole, so a read sees one version or the next: a value
    // stored exactly so needs neither a lock nor a write.
    const std::optional<IniDocument> current = load(reason);
    if (!current)
        return false;
    if (const std::optional<IniDocument> unchanged = changed(section, key, value, reason);
        !unchanged || unchanged->bytes() == current->bytes())
        return unchanged.has_value();

    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        setReason(reason, QStringLiteral("the folder cannot be created"));
        return false;
    }
    // Read again under the lock: another process may have replaced the file meanwhile, and a
    // change made to the older text would undo its write.
    IniFileLock lock(m_path);
    if (!lock.acquire(kLockWait, reason))
        return false;
    const std::optional<IniDocument> locked = load(reason);
    if (!locked)
        return false;
    std::optional<IniDocument> document = changed(section, key, value, reason);
    if (!document)
        return false;
    if (document->bytes() == locked->bytes())
        return true;
    return save(*document, reason);
}

bool IniFile::save(const IniDocument &document, QString *reason) const
{
    struct stat old
    {
    };
    const bool exists = ::stat(QFile::encodeName(m_path).constData(), &old) == 0;
    // Replacing the file by renaming would get round its read-only flag; respect the flag.
    if (exists && isReadOnly(m_path, old)) {
        setReason(reason, QStringLiteral("the file is read-only"));
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        setReason(reason, file.errorString());
        return false;
    }
    if (file.write(document.bytes()) != document.bytes().size()) {
        setReason(reason, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (exists && !takeOwnerAndMode(file.handle(), old, reason)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setReason(reason, file.errorString());
        return false;
    }
    return true;
}

QString IniFile::locate(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    std::sort(entries.begin(), entries.end());
    const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const QString &entry) {
        return entry.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found != entries.cend() ? dir.filePath(*found) : exact;
}

} // namespace tw
