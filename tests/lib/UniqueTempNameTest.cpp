#include "lib/UniqueTempName.h"

#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tw;

namespace {

QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

TEST(UniqueTempName, FormatsDayMonthHourMinuteYearAndDayOfYear)
{
    struct Case
    {
        QDateTime now;
        const char *name;
    };
    const Case cases[] = {
        {at(2024, 3, 5, 14, 7), "05031407.2465"},
        {at(2025, 1, 2, 8, 3), "02010803.252"},       // day of year without leading zeros
        {at(2024, 12, 31, 23, 59), "31122359.24366"}, // leap year
        {at(2023, 12, 31, 0, 0), "31120000.23365"},
        {at(2000, 7, 14, 12, 30), "14071230.00196"},
    };
    test::TestEnvironment env;
    const QString folder = env.tempFolder() + QLatin1Char('/');
    for (const Case &c : cases)
        EXPECT_EQ(UniqueTempName(folder, c.now), QLatin1String(c.name)) << c.name;
}

TEST(UniqueTempName, TriesTheNameThenItsFirstCharacterReplacedByZeroToEight)
{
    test::TestEnvironment env;
    const QString folder = env.tempFolder() + QLatin1Char('/');
    const QDateTime now = at(2024, 12, 31, 23, 59);
    // "3" comes round again among the digits: that name is the first, already taken.
    const char *const expected[] = {"31122359.24366", "01122359.24366", "11122359.24366",
                                    "21122359.24366", "41122359.24366", "51122359.24366",
                                    "61122359.24366", "71122359.24366", "81122359.24366"};
    for (const char *name : expected) {
        const QString found = UniqueTempName(folder, now);
        ASSERT_EQ(found, QLatin1String(name));
        test::writeFile(folder + found, "taken");
    }
    EXPECT_EQ(UniqueTempName(folder, now), QString());
}

TEST(UniqueTempName, AppendsTheNameToTheFolderAsGiven)
{
    test::TestEnvironment env;
    const QString prefix = env.tempFolder() + QStringLiteral("/pre_");
    const QDateTime now = at(2024, 3, 15, 14, 7);
    test::writeFile(prefix + QStringLiteral("15031407.2475"), "taken");
    EXPECT_EQ(UniqueTempName(prefix, now), QStringLiteral("05031407.2475"));
}

TEST(UniqueTempName, UsesTheCurrentTime)
{
    test::TestEnvironment env;
    const QString name = UniqueTempName(env.tempFolder() + QLatin1Char('/'));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}\\.\\d{3,5}$")).match(name).hasMatch())
        << name.toStdString();
}

// Any entry at a name takes it, also one that cannot be opened as a readable file: a link that
// leads nowhere, a link to a folder, a folder, a file that this user may not read (the test
// runs unprivileged, where a mode grants or refuses access).
TEST(UniqueTempName, AnyEntryTakesTheName)
{
    TW_RUN_UNPRIVILEGED();
    test::TestEnvironment env;
    const QString folder = env.tempFolder() + QLatin1Char('/');
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QDateTime now = at(2024, 12, 31, 23, 59);

    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/gone"), folder + "31122359.24366"));
    ASSERT_TRUE(QFile::link(elsewhere, folder + "01122359.24366"));
    ASSERT_TRUE(QDir().mkdir(folder + "11122359.24366"));
    test::writeFile(folder + "21122359.24366", "private");
    ASSERT_TRUE(QFile::setPermissions(folder + "21122359.24366", {}));
    EXPECT_EQ(UniqueTempName(folder, now), QStringLiteral("41122359.24366"));
}
