#include "platform/database/DatabaseFileCheck.h"

#include "platform/database/DaoErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace tw::dao {

namespace {

constexpr qsizetype HeaderSize = 100;
constexpr char Magic[] = "SQLite format 3"; // followed by a NUL byte

quint32 bigEndian32(const QByteArray &header, int offset)
{
    return qFromBigEndian<quint32>(header.constData() + offset);
}

// Page size from the header: a power of two from 512 to 65536 (stored as 1), else 0.
qint64 pageSize(const QByteArray &header)
{
    const quint16 raw = qFromBigEndian<quint16>(header.constData() + 16);
    const qint64 size = raw == 1 ? 65536 : raw;
    if (size < 512 || (size & (size - 1)) != 0)
        return 0;
    return size;
}

bool hasPendingLog(const QString &path)
{
    const QFileInfo wal(path + QLatin1String("-wal"));
    return (wal.exists() && wal.size() > 0) || QFileInfo::exists(path + QLatin1String("-journal"));
}

} // namespace

void checkDatabaseFile(const QString &path)
{
    if (path.isEmpty())
        throw notAValidPath(path, QStringLiteral("no file name was given"));
    const QFileInfo info(path);
    if (!info.exists())
        throw fileNotFound(path);
    if (info.isDir())
        throw notAValidPath(path, QStringLiteral("it is a folder, not a database file"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path);
    const QByteArray header = file.read(HeaderSize);
    const qint64 size = file.size();
    file.close();

    if (!header.startsWith(QByteArray(Magic, sizeof Magic))) // the NUL byte included
        throw unrecognizedFormat(path);
    const qint64 page = header.size() == HeaderSize ? pageSize(header) : 0;
    if (page == 0)
        throw damagedFile(path);

    // The page count in the header is only meaningful when its validity stamp matches; a log
    // beside the file may still hold pages that are not in the file yet.
    const quint32 pages = bigEndian32(header, 28);
    const bool countValid = pages != 0 && bigEndian32(header, 24) == bigEndian32(header, 92);
    if (countValid && !hasPendingLog(path) && size < qint64(pages) * page)
        throw damagedFile(path);
}

bool isMarkedReadOnly(const QString &path)
{
    const QFileInfo info(path);
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !(info.permissions() & anyWrite) || !info.isWritable();
}

} // namespace tw::dao
