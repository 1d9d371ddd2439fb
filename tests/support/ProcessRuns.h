#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tw::test {

// Whether the process runs; one that has ended but waits for its parent (the bus, for a server
// it started) to collect it counts as ended.
inline bool processRuns(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("State:"))
            return !line.contains('Z');
    }
    return true;
}

} // namespace tw::test
