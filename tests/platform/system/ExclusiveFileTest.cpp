#include "platform/system/ExclusiveFile.h"

#include "platform/runtime/PlatformError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tw;

namespace {

// The error number the creation raised: 0 when it created the file, -1 when the name was taken.
// The description must name the file.
int creationError(const QString &path, const QString &text)
{
    try {
        return CreateExclusiveFile(path, text) ? 0 : -1;
    } catch (const PlatformError &error) {
        EXPECT_TRUE(error.description().contains(path)) << error.description().toStdString();
        return error.number();
    }
}

unsigned modeOf(const QString &path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 07777u;
}

} // namespace

TEST(ExclusiveFile, CreatesANewFileForItsOwnerOnlyAndWritesUtf8)
{
    test::TestEnvironment env;
    const QString path = env.tempFolder() + QStringLiteral("/31122359.24366");
    const QString text = QStringLiteral("Dim \u00e9t\u00e9 As String ' \u4e2d\r\n");
    const mode_t old = ::umask(0); // the mode must not depend on the umask
    const int error = creationError(path, text);
    ::umask(old);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(test::readFile(path), text);
    EXPECT_EQ(modeOf(path), 0600u);
}

// Anything at the name takes it, of any kind, and stays as it was; nothing is written through a
// link.
TEST(ExclusiveFile, ATakenNameIsReportedAsTaken)
{
    test::TestEnvironment env;
    const QString folder = env.tempFolder();
    const QString existing = folder + QStringLiteral("/existing");
    const QString target = folder + QStringLiteral("/target");
    test::writeFile(existing, "keep me");
    test::writeFile(target, "target");
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/link")));
    ASSERT_TRUE(
        QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/dangling")));
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("/folder")));

    EXPECT_EQ(creationError(existing, QStringLiteral("new")), -1);
    EXPECT_EQ(test::readFile(existing), QStringLiteral("keep me"));
    EXPECT_EQ(creationError(folder + QStringLiteral("/link"), QStringLiteral("new")), -1);
    EXPECT_EQ(test::readFile(target), QStringLiteral("target"));
    EXPECT_EQ(creationError(folder + QStringLiteral("/dangling"), QStringLiteral("new")), -1);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/nowhere")));
    EXPECT_EQ(creationError(folder + QStringLiteral("/folder"), QStringLiteral("new")), -1);
    EXPECT_TRUE(QDir(folder + QStringLiteral("/folder")).isEmpty());
    EXPECT_EQ(creationError(folder, QStringLiteral("new")), -1);
}

// A loop of links on the way to the folder is an error of the path, not a taken name.
TEST(ExclusiveFile, ALoopOfLinksInThePathIsAnError)
{
    test::TestEnvironment env;
    const QString loop = env.tempFolder() + QStringLiteral("/loop");
    ASSERT_TRUE(QFile::link(loop, loop));
    EXPECT_EQ(creationError(loop + QStringLiteral("/x"), QStringLiteral("new")), 75);
}

TEST(ExclusiveFile, ReportsAMissingFolderOrABadName)
{
    test::TestEnvironment env;
    EXPECT_EQ(creationError(env.tempFolder() + QStringLiteral("/no/such/x"), QString()), 76);
    EXPECT_EQ(creationError(QString(), QString()), 52);
    const QString withNul =
        env.tempFolder() + QStringLiteral("/a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(creationError(withNul, QString()), 52);
    EXPECT_FALSE(QFileInfo::exists(env.tempFolder() + QStringLiteral("/a")));
}
