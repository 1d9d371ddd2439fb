#include "platform/system/ExclusiveFile.h"

#include "platform/runtime/PlatformError.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tw;

namespace {

// The error number the creation raised (0 for none); the description must name the file.
int creationError(const QString &path, const QString &text)
{
    try {
        CreateExclusiveFile(path, text);
    } catch (const PlatformError &error) {
        EXPECT_TRUE(error.description().contains(path)) << error.description().toStdString();
        return error.number();
    }
    return 0;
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

TEST(ExclusiveFile, RefusesANameThatIsTaken)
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

    EXPECT_EQ(creationError(existing, QStringLiteral("new")), 58);
    EXPECT_EQ(test::readFile(existing), QStringLiteral("keep me"));
    EXPECT_EQ(creationError(folder + QStringLiteral("/link"), QStringLiteral("new")), 58);
    EXPECT_EQ(test::readFile(target), QStringLiteral("target"));
    EXPECT_EQ(creationError(folder + QStringLiteral("/dangling"), QStringLiteral("new")), 58);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/nowhere")));
    EXPECT_EQ(creationError(folder, QStringLiteral("new")), 58);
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
