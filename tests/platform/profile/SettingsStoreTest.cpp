#include "platform/profile/SettingsStore.h"

#include "platform/runtime/PlatformError.h"
#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace tw;
using tw::test::TestEnvironment;

namespace {

const QString kApp = QStringLiteral("Tarrowind Snipvault");

QString storeFile(const TestEnvironment &env)
{
    return env.configHome() +
           QStringLiteral("/VB and VBA Program Settings/Tarrowind Snipvault.ini");
}

TEST(SettingsStore, KeysAreFoundWithoutRegardToCase)
{
    TestEnvironment env;
    EXPECT_EQ(SettingsStore::filePath(kApp), storeFile(env));
    SettingsStore::write(kApp, u"Settings", u"dbpath", u"/home/me/blocks/");
    EXPECT_EQ(SettingsStore::read(kApp, u"Settings", u"dbPath", QStringLiteral("N/A")),
              QStringLiteral("/home/me/blocks/"));
    SettingsStore::write(kApp, u"settings", u"DBPATH", u"/other/");
    EXPECT_EQ(test::readFile(storeFile(env)), QStringLiteral("[Settings]\ndbpath=/other/\n"));
}

TEST(SettingsStore, MissingEntriesGiveTheDefault)
{
    TestEnvironment env;
    EXPECT_EQ(SettingsStore::read(kApp, u"Settings", u"dbPath", QStringLiteral("N/A")),
              QStringLiteral("N/A"));
    EXPECT_FALSE(QDir(SettingsStore::folder()).exists()) << "a read creates nothing";
    test::writeFile(storeFile(env), "[Other]\ndbPath=/x/\n");
    EXPECT_EQ(SettingsStore::read(kApp, u"Settings", u"dbPath", QStringLiteral("N/A")),
              QStringLiteral("N/A"));
}

struct UnreadableCase
{
    const char *name;
    bool unprivileged; // permission bits that do not bind root: run as an unprivileged user
    const char *reason;
    std::function<void(const QString &)> prepare;

    friend void PrintTo(const UnreadableCase &c, std::ostream *out) { *out << c.name; }
};

const UnreadableCase kUnreadableCases[] = {
    {"FolderInPlaceOfTheFile", false, "it is a folder",
     [](const QString &path) { QDir().mkpath(path); }},
    {"NoReadPermission", true, "Permission denied",
     [](const QString &path) {
         test::writeFile(path, "[Settings]\ndbPath=/x/\n");
         QFile::setPermissions(path, QFile::WriteOwner | QFile::WriteUser);
     }},
};

class UnreadableSettings : public testing::TestWithParam<UnreadableCase>
{
};

// A file that is there holds settings even when they cannot be read: taken for missing, they
// would be chosen again and the file replaced.
TEST_P(UnreadableSettings, RaiseAnErrorNamingTheFileAndWhy)
{
    const UnreadableCase &c = GetParam();
    if (c.unprivileged)
        TW_RUN_UNPRIVILEGED();
    TestEnvironment env;
    c.prepare(storeFile(env));
    try {
        SettingsStore::read(kApp, u"Settings", u"dbPath", QStringLiteral("N/A"));
        ADD_FAILURE() << "no error raised";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.number(), Err::PathFileAccess);
        EXPECT_EQ(error.description(), QStringLiteral("Cannot read the settings file '") +
                                           storeFile(env) + QStringLiteral("': ") +
                                           QString::fromUtf8(c.reason));
    }
    QFile::setPermissions(storeFile(env), QFile::ReadOwner | QFile::WriteOwner);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableSettings, testing::ValuesIn(kUnreadableCases),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(SettingsStore, ApplicationFileFoundWithoutRegardToCase)
{
    TestEnvironment env;
    const QString lower =
        env.configHome() + QStringLiteral("/VB and VBA Program Settings/tarrowind snipvault.ini");
    test::writeFile(lower, "[Settings]\ndbPath=/lower/\n");
    EXPECT_EQ(SettingsStore::read(kApp, u"Settings", u"dbPath", QString()),
              QStringLiteral("/lower/"));
}

TEST(SettingsStore, WriteKeepsOtherLinesAndRoundTripsValues)
{
    TestEnvironment env;
    test::writeFile(storeFile(env), "# mine\n[Settings]\nother=1\n\n[Later]\nx=2\n");
    for (const QString &value :
         {QStringLiteral("/with space /"), QStringLiteral(" lead"), QStringLiteral("\"quoted\""),
          QString::fromUtf8("/donnée/ü/"), QString()}) {
        SettingsStore::write(kApp, u"Settings", u"dbPath", value);
        EXPECT_EQ(SettingsStore::read(kApp, u"Settings", u"DbPath", QStringLiteral("N/A")), value);
    }
    EXPECT_EQ(test::readFile(storeFile(env)),
              QStringLiteral("# mine\n[Settings]\nother=1\ndbPath=\n\n[Later]\nx=2\n"));
}

TEST(SettingsStore, WriteFailureRaisesErrorNamingTheFile)
{
    TestEnvironment env;
    // A regular file where the store's folder belongs makes every write fail, whoever runs.
    test::writeFile(SettingsStore::folder(), "not a folder");
    try {
        SettingsStore::write(kApp, u"Settings", u"dbPath", u"/x/");
        FAIL() << "no error raised";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.number(), Err::PathFileAccess);
        EXPECT_TRUE(error.description().contains(storeFile(env))) << error.what();
    }
    EXPECT_EQ(test::readFile(SettingsStore::folder()), QStringLiteral("not a folder"));
}

TEST(SettingsStore, RefusesNamesThatCannotBeStored)
{
    TestEnvironment env;
    for (const QString &app : {QString(), QStringLiteral(".."), QStringLiteral("../escape"),
                               QStringLiteral("a/b"), QStringLiteral("a\\b")}) {
        EXPECT_THROW(SettingsStore::write(app, u"Settings", u"dbPath", u"/x/"), PlatformError);
        EXPECT_THROW(SettingsStore::read(app, u"Settings", u"dbPath", QString()), PlatformError);
    }
    for (const auto &[section, key, value] :
         {std::tuple{u"Settings", u"db\npath", u"/x/"}, std::tuple{u"Set]", u"dbPath", u"/x/"},
          std::tuple{u"Settings", u"dbPath", u"/x/\r\n[Injected]"}}) {
        try {
            SettingsStore::write(kApp, section, key, value);
            ADD_FAILURE() << "no error raised";
        } catch (const PlatformError &error) {
            EXPECT_EQ(error.number(), Err::InvalidCall);
        }
    }
    EXPECT_FALSE(QFile::exists(storeFile(env)));
    EXPECT_EQ(QDir(env.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("config"), QStringLiteral("tmp")}));
}

} // namespace
