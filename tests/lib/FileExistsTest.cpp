#include "lib/FileExists.h"

#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tw;

static_assert(noexcept(FileExists(QString())), "FileExists leaves no error pending");

TEST(FileExists, OnlyFilesThatOpenForReadingCount)
{
    test::TestEnvironment env;
    const QString folder = env.tempFolder();
    test::writeFile(folder + QStringLiteral("/file.mdb"), "data");
    test::writeFile(folder + QStringLiteral("/empty"), "");
    test::writeFile(folder + QStringLiteral("/\u00e9t\u00e9 \u4e2d"), "x");
    QDir(folder).mkdir(QStringLiteral("sub"));
    QFile::link(folder + QStringLiteral("/file.mdb"), folder + QStringLiteral("/link"));
    QFile::link(folder + QStringLiteral("/gone"), folder + QStringLiteral("/dangling"));
    ::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600);

    struct Case
    {
        QString path;
        std::int16_t result;
    };
    const Case cases[] = {
        {folder + QStringLiteral("/file.mdb"), -1},
        {folder + QStringLiteral("/empty"), -1},
        {folder + QStringLiteral("/\u00e9t\u00e9 \u4e2d"), -1},
        {folder + QStringLiteral("/link"), -1},
        {folder + QStringLiteral("/pipe"), -1}, // opens without waiting for a writer
        {folder + QStringLiteral("/missing"), 0},
        {folder + QStringLiteral("/dangling"), 0},
        {folder + QStringLiteral("/sub"), 0},
        {folder, 0},
        {folder + QLatin1Char('/'), 0},
        {QString(), 0},
        {folder + QStringLiteral("/file.mdb") + QChar(0) + QStringLiteral("x"), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileExists(c.path), c.result) << c.path.toStdString();
}

TEST(FileExists, AFileWithoutReadPermissionIsAbsent)
{
    TW_RUN_UNPRIVILEGED();
    test::TestEnvironment env;
    const QString path = env.tempFolder() + QStringLiteral("/locked");
    test::writeFile(path, "secret");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_EQ(FileExists(path), 0);
}
