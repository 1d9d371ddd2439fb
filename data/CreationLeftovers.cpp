/*
 * Marks each library under construction with its maker and clears away what dead makers left.
 * buildingName puts host, process id and a random part into the file name; removeLeftovers takes
 * such names apart and deletes a file only when the host is this one and the process is gone. Both
 * go through hostTag, so the host is spelled alike when written and when compared.
 */
#include "data/CreationLeftovers.h"

#include "platform/runtime/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <signal.h>

namespace tw::CreationLeftovers {

namespace {

const QLatin1String kInfix(".creating-");

// The machine's name as it can stand in a file name; the parts after it are read from the right.
QString hostTag()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') &&
            c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

// A process that exists, also one of another user (EPERM), may still be building.
bool isRunning(qint64 pid)
{
    // kill() takes 0 and negative numbers for process groups, and an id too large for pid_t would
    // be cut down to some other process's. Such ids count as running, so their files stay.
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

QString buildingName(const QString &library)
{
    return library + kInfix + hostTag() + QLatin1Char('-') +
           QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::Id128).left(12);
}

void removeLeftovers(const QString &library)
{
    const QFileInfo info(library);
    // The host may itself hold hyphens. The greedy first group still ends at the right one, since
    // the parts after it hold none: "pc-7-4312-" and twelve hex digits give host "pc-7" and id
    // 4312.
    const QRegularExpression name(
        QLatin1Char('^') + QRegularExpression::escape(info.fileName() + kInfix) +
        QStringLiteral("(.+)-([0-9]+)-[0-9a-f]{12}(-journal|-wal|-shm)?$"));
    const QDir folder = info.absoluteDir();
    const QString host = hostTag();
    const QStringList candidates = folder.entryList({info.fileName() + kInfix + QLatin1Char('*')},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &candidate : candidates) {
        const QRegularExpressionMatch match = name.match(candidate);
        if (!match.hasMatch() || match.captured(1) != host)
            continue;
        // A run of digits too long for qint64 fails to convert, and the file is kept.
        bool valid = false;
        const qint64 pid = match.captured(2).toLongLong(&valid);
        if (!valid || isRunning(pid))
            continue;
        QFile leftover(folder.filePath(candidate));
        if (leftover.remove())
            qCInfo(lcDatabase) << "removed" << leftover.fileName()
                               << "left by a creation that ended";
        else
            qCWarning(lcDatabase) << "cannot remove" << leftover.fileName()
                                  << "left by a creation that ended:" << leftover.errorString();
    }
}

} // namespace tw::CreationLeftovers
