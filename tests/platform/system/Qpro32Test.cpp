#include "platform/system/Qpro32.h"
#include "platform/system/PathSeparator.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <gtest/gtest.h>

using namespace tw;

TEST(Qpro32, InCountCountsOccurrencesWithoutOverlap)
{
    struct Case
    {
        QString source;
        QString search;
        std::int32_t count;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("\t"), 0},
        {QStringLiteral("abc"), QString(), 0},
        {QStringLiteral("\ta\t\tb"), QStringLiteral("\t"), 3},
        {QStringLiteral("a\tb") + QChar(0) + QStringLiteral("\t"), QStringLiteral("\t"), 2},
        {QStringLiteral("aaaa"), QStringLiteral("aa"), 2},
        {QStringLiteral("\u00e9x\u00e9"), QStringLiteral("\u00e9"), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qpro32::InCount(c.source, c.search), c.count) << c.source.toStdString();
}

TEST(Qpro32, ReplaceCharTurnsEveryMarkIntoATabInPlace)
{
    QString text = QStringLiteral("@Sub x()\r\n@@y = \"\u00e9@\u4e2d\"");
    const QString shared = text; // the caller's copy must not change with it
    qpro32::ReplaceChar(text, u'@', u'\t');
    EXPECT_EQ(text, QStringLiteral("\tSub x()\r\n\t\ty = \"\u00e9\t\u4e2d\""));
    EXPECT_EQ(shared, QStringLiteral("@Sub x()\r\n@@y = \"\u00e9@\u4e2d\""));

    QString none = QStringLiteral("no marks");
    qpro32::ReplaceChar(none, u'@', u'\t');
    EXPECT_EQ(none, QStringLiteral("no marks"));
}

TEST(Qpro32, GetVolOfTheEmptyPathIsTheMountPointOfTheCurrentFolder)
{
    const QString volume = qpro32::GetVol(QString());
    EXPECT_FALSE(volume.endsWith(kPathSeparator));
    const QString folder = volume + kPathSeparator;
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_TRUE(QDir::currentPath().startsWith(folder) || QDir::currentPath() == volume);
    EXPECT_EQ(volume, qpro32::GetVol(QDir::currentPath()));
}

TEST(Qpro32, GetVolOfAPathIsTheMountPointThatHoldsIt)
{
    EXPECT_EQ(qpro32::GetVol(QStringLiteral("/")), QString());
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        const QString root = volume.rootPath();
        if (root == QStringLiteral("/") || !QFileInfo(root).isDir())
            continue;
        EXPECT_EQ(qpro32::GetVol(root), root);
        return;
    }
}
