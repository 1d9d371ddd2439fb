#include "platform/system/Environment.h"

#include "support/TestEnvironment.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace tw;

namespace {

// The process may carry "temp" in any spelling; the fallback tests need none of them.
void unsetEveryTemp(test::TestEnvironment &env)
{
    const QStringList keys = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &key : keys) {
        if (key.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
            env.set(key.toLocal8Bit().constData(), std::nullopt);
    }
}

} // namespace

TEST(Environ, FindsVariablesWithoutRegardToCase)
{
    test::TestEnvironment env;
    env.set("TwSnip_Probe", QStringLiteral("/some/\u00e9 folder"));
    env.set("TWSNIP_BOTH", QStringLiteral("upper"));
    env.set("twsnip_both", QStringLiteral("lower"));
    env.set("TWSNIP_ABSENT", std::nullopt);

    EXPECT_EQ(Environ(QStringLiteral("twsnip_probe")), QStringLiteral("/some/\u00e9 folder"));
    EXPECT_EQ(Environ(QStringLiteral("TWSNIP_PROBE")), QStringLiteral("/some/\u00e9 folder"));
    // Where this platform allows both spellings, the exact one wins.
    EXPECT_EQ(Environ(QStringLiteral("TWSNIP_BOTH")), QStringLiteral("upper"));
    EXPECT_EQ(Environ(QStringLiteral("twsnip_both")), QStringLiteral("lower"));
    EXPECT_EQ(Environ(QStringLiteral("twsnip_absent")), QString());
    EXPECT_EQ(Environ(QString()), QString());
}

TEST(Environ, TmpdirStandsInForAMissingTemp)
{
    test::TestEnvironment env;
    unsetEveryTemp(env);
    EXPECT_EQ(Environ(QStringLiteral("temp")), env.tempFolder());
    EXPECT_EQ(Environ(QStringLiteral("TEMP")), env.tempFolder());
    EXPECT_EQ(Environ(QStringLiteral("tmp")), QString()); // only "temp" has a stand-in

    env.set("TMPDIR", std::nullopt);
    EXPECT_EQ(Environ(QStringLiteral("temp")), QString());
}

TEST(Environ, ATempInAnySpellingWinsOverTmpdir)
{
    test::TestEnvironment env;
    unsetEveryTemp(env);
    env.set("Temp", QStringLiteral("/var/own"));
    EXPECT_EQ(Environ(QStringLiteral("temp")), QStringLiteral("/var/own"));

    // Set but empty still exists: the caller then falls back to the current volume.
    env.set("Temp", QString());
    EXPECT_EQ(Environ(QStringLiteral("TEMP")), QString());
}
