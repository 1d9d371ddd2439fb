// twsnipvault32 --create-library with a PostgreSQL URI, run as the executable.
#include "support/PrivatePostgres.h"
#include "support/ProgramRun.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tw;

// The first run makes the library on the server; the second is refused, naming the database.
TEST(CreateLibraryCommand, OnAServerOnceThenRefusedWith3204)
{
    const test::TestEnvironment env;
    const test::PostgresTestDatabase database;
    ASSERT_TRUE(database.isValid());
    const QString uri = database.socketUri();

    const test::Outcome first = test::runProgram(QStringLiteral(TW_SNIPVAULT_EXE),
                                                 {QStringLiteral("--create-library"), uri});
    EXPECT_EQ(first.err, QString());
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, QStringLiteral("Created the code block library %1\n").arg(uri));
    const QVariantList listed =
        database.column(QStringLiteral("SELECT count(*) FROM codeblocks WHERE env = 1"));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_GE(listed.front().toInt(), 12);

    const test::Outcome second = test::runProgram(QStringLiteral(TW_SNIPVAULT_EXE),
                                                  {QStringLiteral("--create-library"), uri});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, QString());
    EXPECT_EQ(second.err, QStringLiteral("twsnipvault32: The database '%1' already holds the "
                                         "table 'CodeBlocks'; it was left as it was.\n")
                              .arg(uri));
    EXPECT_EQ(database.column(QStringLiteral("SELECT count(*) FROM codeblocks WHERE env = 1")),
              listed);
}
