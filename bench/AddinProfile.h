#pragma once

#include "BenchLibrary.h"

#include "data/DatabaseLocation.h"
#include "platform/automation/dbus/ServiceFiles.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/PlatformError.h"
#include "support/ProcessRuns.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace tw::bench {

// A user of the add-in in a temporary folder, for the benchmarks that start its server: the
// profile, data, runtime and temporary folders point there (set before a bus starts, so that the
// servers it starts see them too), with an empty code block library and the setting that names it,
// and VB.INI loading the add-in whenever the IDE starts.
class AddinProfile
{
public:
    AddinProfile()
    {
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("runtime")).toUtf8());
        qunsetenv("WINDIR");
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString library = m_dir.filePath(QStringLiteral("library")) + QLatin1Char('/');
        QDir().mkpath(m_dir.filePath(QStringLiteral("config/vb4")));
        QFile ini(m_dir.filePath(QStringLiteral("config/vb4/VB.INI")));
        try {
            createLibrary(DatabaseLocation::databasePath(library), 0, {});
            SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                                 DatabaseLocation::writeKey(), library);
            if (!ini.open(QIODevice::WriteOnly) ||
                ini.write("[Add-Ins32]\r\ntwSnipvault32.twSnip=1\r\n") < 0 || !ini.flush())
                m_fault =
                    QStringLiteral("cannot write %1: %2").arg(ini.fileName(), ini.errorString());
        } catch (...) {
            m_fault = caughtError().description();
        }
    }

    // Writes the service files of the add-in's server, as a user does once with --regserver.
    // Empty on success, else what went wrong (with the profile, or with the registration).
    QString registerServer(const QString &executable) const
    {
        if (!m_fault.isEmpty())
            return m_fault;
        QProcess registration;
        registration.start(executable, {QStringLiteral("--regserver")});
        if (!registration.waitForFinished(60000) ||
            registration.exitStatus() != QProcess::NormalExit || registration.exitCode() != 0)
            return QStringLiteral("%1 --regserver failed: %2%3")
                .arg(executable, registration.errorString(),
                     QString::fromLocal8Bit(registration.readAllStandardError()));
        return {};
    }

    // Where the bus finds the service files.
    static QString servicesFolder() { return ServiceFiles::folder(); }

private:
    QTemporaryDir m_dir;
    QString m_fault;
};

// Runs the event loop, idle between looks every 10 ms, until `done` holds or `ms` have passed;
// gives whether it holds. (processEvents with a time limit would spin and take a core from
// what is being measured.)
inline bool waitUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace tw::bench
