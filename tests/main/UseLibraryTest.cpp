// twsnipvault32 --use-library on a folder or a team library's URI, run as the executable itself.
#include "data/DatabaseLocation.h"
#include "platform/profile/SettingsStore.h"
#include "support/BackendLibrary.h"
#include "support/ProgramRun.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

class UseLibrary : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isReady());
        library.createBlocks();
    }
    static Outcome useLibrary(const QString &place)
    {
        return runProgram(QStringLiteral(TW_SNIPVAULT_EXE),
                          {QStringLiteral("--use-library"), place});
    }
    static QString stored()
    {
        return SettingsStore::read(DatabaseLocation::application(), DatabaseLocation::section(),
                                   DatabaseLocation::readKey(), QStringLiteral("<none>"));
    }
    // What --use-library says when it refuses a place and leaves the settings alone.
    void expectRefused(const QString &place, const QString &message)
    {
        const Outcome outcome = useLibrary(place);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, QString());
        // The engine's log may say it first; the message is the last line.
        const QString line = QStringLiteral("twsnipvault32: ") + message + u'\n';
        EXPECT_TRUE(outcome.err == line || outcome.err.endsWith(u'\n' + line))
            << outcome.err.toStdString();
        EXPECT_EQ(stored(), QStringLiteral("<none>"));
    }

    TestEnvironment env;
    BackendLibrary library{GetParam(), env};
};

INSTANTIATE_TEST_SUITE_P(Backends, UseLibrary, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendCaseName());

// The folder is kept with its trailing separator, a URI exactly as given.
TEST_P(UseLibrary, StoresTheLibraryThatIsThere)
{
    QString place = library.setting();
    if (GetParam() == Backend::Sqlite)
        place.chop(1);
    const Outcome outcome = useLibrary(place);
    EXPECT_EQ(outcome.err, QString());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, QStringLiteral("The add-in now uses %1\n").arg(library.name()));
    EXPECT_EQ(stored(), library.setting());
}

TEST_P(UseLibrary, RefusesAPlaceWithoutALibrary)
{
    if (GetParam() == Backend::Sqlite) {
        const QString folder = env.root() + QStringLiteral("/empty/");
        expectRefused(folder,
                      QStringLiteral("there is no code block library %1twsnip32.mdb").arg(folder));
        return;
    }
    const PostgresServer &server = library.postgres().server();
    const QString uri = QStringLiteral("postgresql:///no_such_library?host=%1&port=%2&user=%3")
                            .arg(server.socketDir)
                            .arg(server.port)
                            .arg(server.role);
    expectRefused(uri, QStringLiteral("Could not find the database '%1' on the PostgreSQL server "
                                      "at the socket folder %2 (port %3): database "
                                      "\"no_such_library\" does not exist.")
                           .arg(uri, server.socketDir)
                           .arg(server.port));
}

// A password never reaches the settings, nor any message.
TEST(UseLibraryUri, AUriWithAPasswordIsRefused)
{
    TestEnvironment env;
    const Outcome outcome =
        runProgram(QStringLiteral(TW_SNIPVAULT_EXE),
                   {QStringLiteral("--use-library"),
                    QStringLiteral("postgresql://someone:s3cret@127.0.0.1:1/library")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.startsWith(QStringLiteral(
        "twsnipvault32: The PostgreSQL connection URI 'postgresql://someone:***@127.0.0.1:1/"
        "library' carries a password;")))
        << outcome.err.toStdString();
    EXPECT_FALSE((outcome.out + outcome.err).contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(QFile::exists(SettingsStore::filePath(DatabaseLocation::application())));
}

} // namespace
} // namespace tw::test
