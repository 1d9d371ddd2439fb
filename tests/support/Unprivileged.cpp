#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tw::test {

namespace {

// True when "nobody" can reach and run the file: every folder on the way searchable by others.
bool othersCanRun(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
        return false;
    for (QDir dir = QFileInfo(path).absoluteDir(); !dir.isRoot(); dir.cdUp()) {
        if (::stat(QFile::encodeName(dir.absolutePath()).constData(), &st) != 0 ||
            (st.st_mode & S_IXOTH) == 0)
            return false;
    }
    return true;
}

QString currentTestName()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromStdString(std::string(info->test_suite_name()) + '.' + info->name());
}

} // namespace

bool rerunUnprivileged()
{
    if (::geteuid() != 0)
        return false;

    QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // A build tree inside a private folder: run a copy from a folder that others can enter.
    QTemporaryDir copyDir(QStringLiteral("/tmp/tw-unprivileged-XXXXXX"));
    if (!othersCanRun(program)) {
        const QString copy = copyDir.filePath(QStringLiteral("test"));
        if (!copyDir.isValid() || !QFile::copy(program, copy)) {
            ADD_FAILURE() << "cannot copy the test program for the unprivileged run";
            return true;
        }
        ::chmod(QFile::encodeName(copyDir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(copy).constData(), 0755);
        program = copy;
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The parent's temporary folders are private to root.
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(QStringLiteral("/tmp"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"), program,
                 QStringLiteral("--gtest_filter=") + currentTestName()});
    if (!child.waitForStarted() || !child.waitForFinished(120000)) {
        ADD_FAILURE() << "the unprivileged run did not complete: "
                      << child.errorString().toStdString();
        return true;
    }
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "as user nobody:\n" << output.toStdString();
    // A child that ran no test at all would pass without proving anything.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return true;
}

} // namespace tw::test
