#include "main/ServerRegistration.h"

#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tw;
using tw::test::TestEnvironment;

namespace {

const QString kExecutable = QStringLiteral(TW_SNIPVAULT_EXE);

struct CommandRun
{
    int status = -1;
    QString out;
    QString err;
};

// The executable run as a command, in this process's environment (the test's folders) with no
// display.
CommandRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    CommandRun result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString()
                      << " did not finish: " << process.errorString().toStdString();
        return result;
    }
    result.status = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// A test environment whose data folder ($XDG_DATA_HOME) is its own.
class DataHome : public TestEnvironment
{
public:
    DataHome() { set("XDG_DATA_HOME", dataHome()); }
    QString dataHome() const { return root() + QStringLiteral("/data"); }
    QString services() const { return dataHome() + QStringLiteral("/dbus-1/services"); }
    QString serviceFile(const QString &progId) const
    {
        return services() + u'/' + progId + QStringLiteral(".service");
    }
};

QString twSnipFile(const DataHome &env)
{
    return env.serviceFile(QStringLiteral("twSnipvault32.twSnip"));
}

QString exchangeFile(const DataHome &env)
{
    return env.serviceFile(QStringLiteral("twSnipvault32.QIexChange"));
}

QString serviceText(const QString &progId, const QString &exec)
{
    return QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 --automation-server\n")
        .arg(progId, exec);
}

// A copy of the executable in a folder whose name needs quoting, as an installation may be.
QString installedCopy(const TestEnvironment &env)
{
    const QString folder = env.root() + QStringLiteral("/Tarrowind's Snip vault");
    const QString copy = folder + QStringLiteral("/twsnipvault32");
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QFile::copy(kExecutable, copy));
    EXPECT_TRUE(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther));
    return copy;
}

} // namespace

TEST(ServerRegistration, TheClassesAreTheCreatableOnes)
{
    EXPECT_EQ(ServerRegistration::creatableClasses(),
              (QStringList{QStringLiteral("twSnipvault32.twSnip"),
                           QStringLiteral("twSnipvault32.QIexChange")}));
}

TEST(ServerRegistration, RegserverWritesAServiceFilePerClass)
{
    DataHome env;
    const QString program = installedCopy(env);
    const CommandRun registered = run(program, {QStringLiteral("--regserver")});
    EXPECT_EQ(registered.status, 0) << registered.err.toStdString();
    EXPECT_EQ(registered.out, QStringLiteral("Registered the automation server: wrote %1, %2\n")
                                  .arg(twSnipFile(env), exchangeFile(env)));
    EXPECT_EQ(registered.err, QString());

    const QString exec = QStringLiteral("'%1/Tarrowind'\\\\''s Snip vault/twsnipvault32'")
                             .arg(QFileInfo(env.root()).canonicalFilePath());
    EXPECT_EQ(test::readFile(twSnipFile(env)),
              serviceText(QStringLiteral("twSnipvault32.twSnip"), exec));
    EXPECT_EQ(test::readFile(exchangeFile(env)),
              serviceText(QStringLiteral("twSnipvault32.QIexChange"), exec));
}

TEST(ServerRegistration, UnregserverRemovesWhatRegserverWrote)
{
    DataHome env;
    ASSERT_EQ(run(kExecutable, {QStringLiteral("--regserver")}).status, 0);
    const QString keep = env.serviceFile(QStringLiteral("org.example.Other"));
    test::writeFile(keep, "[D-BUS Service]\nName=org.example.Other\nExec=/bin/true\n");

    const CommandRun removed = run(kExecutable, {QStringLiteral("--unregserver")});
    EXPECT_EQ(removed.status, 0) << removed.err.toStdString();
    EXPECT_EQ(removed.out, QStringLiteral("Unregistered the automation server: removed %1, %2\n")
                               .arg(twSnipFile(env), exchangeFile(env)));
    EXPECT_EQ(removed.err, QString());
    EXPECT_FALSE(QFileInfo::exists(twSnipFile(env)));
    EXPECT_FALSE(QFileInfo::exists(exchangeFile(env)));
    EXPECT_TRUE(QFileInfo::exists(keep));

    const CommandRun again = run(kExecutable, {QStringLiteral("--unregserver")});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out,
              QStringLiteral("The automation server was not registered: %1 holds none of its "
                             "files\n")
                  .arg(env.services()));
}

TEST(ServerRegistration, RegserverTellsWhyItCannotWrite)
{
    DataHome env;
    test::writeFile(env.dataHome(), "a file where the data folder should be");
    const CommandRun registered = run(kExecutable, {QStringLiteral("--regserver")});
    EXPECT_EQ(registered.status, 1);
    EXPECT_EQ(registered.out, QString());
    EXPECT_EQ(registered.err,
              QStringLiteral("twsnipvault32: Cannot create the D-Bus service folder '%1': Not a "
                             "directory\n")
                  .arg(env.services()));
}

TEST(ServerRegistration, UnregserverTellsWhyAFileStays)
{
    TW_RUN_UNPRIVILEGED();
    DataHome env;
    ASSERT_EQ(run(kExecutable, {QStringLiteral("--regserver")}).status, 0);
    const QByteArray folder = QFile::encodeName(env.services());
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);

    const CommandRun removed = run(kExecutable, {QStringLiteral("--unregserver")});
    EXPECT_EQ(removed.status, 1);
    EXPECT_EQ(removed.out, QString());
    EXPECT_EQ(removed.err,
              QStringLiteral("twsnipvault32: Cannot remove the D-Bus service file '%1': "
                             "Permission denied\n")
                  .arg(twSnipFile(env)));
    EXPECT_TRUE(QFileInfo::exists(twSnipFile(env)));
    ::chmod(folder.constData(), 0755);
}

TEST(ServerRegistration, TheCommandsTakeNoArguments)
{
    DataHome env;
    for (const char *command : {"--regserver", "--unregserver"}) {
        const CommandRun extra =
            run(kExecutable, {QString::fromLatin1(command), QStringLiteral("x")});
        EXPECT_EQ(extra.status, 2);
        EXPECT_EQ(extra.err, QStringLiteral("twsnipvault32: usage: twsnipvault32 %1\n"
                                            "See 'twsnipvault32 --help'.\n")
                                 .arg(QString::fromLatin1(command)));
    }
    EXPECT_FALSE(QFileInfo::exists(env.dataHome()));
}

// A plain start registers the server without a word, beside what Main does.
TEST(ServerRegistration, APlainStartRegistersQuietly)
{
    DataHome env;
    test::writeFile(env.windowsFolder() + QStringLiteral("/VB.INI"),
                    "[Add-Ins32]\ntwSnipvault32.twSnip=0\n");
    const CommandRun started = run(kExecutable, {});
    EXPECT_EQ(started.status, 0);
    EXPECT_EQ(started.out, QString());
    EXPECT_EQ(started.err, QString());
    const QString exec = QFileInfo(kExecutable).canonicalFilePath();
    EXPECT_EQ(test::readFile(twSnipFile(env)),
              serviceText(QStringLiteral("twSnipvault32.twSnip"), exec));
    EXPECT_EQ(test::readFile(exchangeFile(env)),
              serviceText(QStringLiteral("twSnipvault32.QIexChange"), exec));
}

// A failed registration is told on stderr, and Main does its part all the same.
TEST(ServerRegistration, APlainStartThatCannotRegisterStillRunsMain)
{
    DataHome env;
    test::writeFile(env.dataHome(), "a file where the data folder should be");
    const CommandRun started = run(kExecutable, {});
    EXPECT_EQ(started.status, 0);
    EXPECT_TRUE(started.err.startsWith(
        QStringLiteral("twsnipvault32: cannot register the automation server: Cannot create the "
                       "D-Bus service folder '%1': Not a directory\n")
            .arg(env.services())))
        << started.err.toStdString();
    EXPECT_EQ(test::readFile(env.windowsFolder() + QStringLiteral("/VB.INI")),
              QStringLiteral("[Add-Ins32]\ntwSnipvault32.twSnip=0\n"));
}
