// Creating a library on the private PostgreSQL cluster: a database made when missing, or an
// existing one without the table; the table with its rows, or nothing.
#include "data/CodeBlockRows.h"
#include "data/StarterBlocks.h"
#include "data/StarterLibrary.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "support/ErrorMatchers.h"
#include "support/MadeDatabase.h"
#include "support/PrivatePostgres.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

std::vector<CodeBlock> starterRows()
{
    std::vector<CodeBlock> expected = starterBlocks();
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i].id = std::int32_t(i + 1);
    return expected;
}

bool holdsTable(const QString &uri)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
    const bool held = db->hasTable(QStringLiteral("CodeBlocks"));
    db->Close();
    return held;
}

std::vector<CodeBlock> blocksAt(const QString &uri)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
    std::vector<CodeBlock> blocks = CodeBlockRows::readAllBlocks(*db);
    db->Close();
    return blocks;
}

} // namespace

// A database that does not exist is made, and holds the starter blocks exactly, keys 1 ... n.
TEST(ServerLibraryCreation, MakesTheDatabaseWithTheStarterBlocks)
{
    const test::PostgresTestDatabase cluster;
    ASSERT_TRUE(cluster.isValid());
    const test::MadeDatabase made(cluster);
    EXPECT_EQ(createStarterLibrary(made.uri()), made.uri());
    EXPECT_EQ(blocksAt(made.uri()), starterRows());
}

// An existing database without the table takes the library; once it holds the table a second
// creation is refused with 3204 and changes nothing.
TEST(ServerLibraryCreation, AnEmptyDatabaseTakesItAndOneHoldingTheTableIsRefused)
{
    const test::PostgresTestDatabase empty;
    ASSERT_TRUE(empty.isValid());
    const QString uri = empty.socketUri();
    createStarterLibrary(uri);
    empty.run({QStringLiteral("UPDATE CodeBlocks SET description = 'mine' WHERE \"id code\" = 1")});
    const std::vector<CodeBlock> before = blocksAt(uri);

    const auto error = test::errorOf([&] { createStarterLibrary(uri); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3204);
    EXPECT_EQ(error->description(),
              QStringLiteral("The database '%1' already holds the table 'CodeBlocks'; it was "
                             "left as it was.")
                  .arg(uri));
    EXPECT_EQ(blocksAt(uri), before);
}

// A failure at any step of the build (after the table, after a block) leaves no table, so that
// the next creation succeeds.
TEST(ServerLibraryCreation, AFailureHalfWayLeavesNoTable)
{
    const test::PostgresTestDatabase cluster;
    ASSERT_TRUE(cluster.isValid());
    const test::MadeDatabase made(cluster);
    for (const int failing : {1, 2, 5}) {
        SCOPED_TRACE(failing);
        int step = 0;
        const auto error = test::errorOf([&] {
            createStarterLibrary(made.uri(), [&](const QString &building) {
                EXPECT_EQ(building, made.uri());
                if (++step == failing)
                    throw PlatformError(Err::InvalidCall, QStringLiteral("stopped"));
            });
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), QStringLiteral("stopped"));
        EXPECT_FALSE(holdsTable(made.uri()));
    }
    createStarterLibrary(made.uri());
    EXPECT_EQ(blocksAt(made.uri()), starterRows());
}

// The tests' and benchmarks' quick library on a URI: the database and the table, nothing a file
// would need.
TEST(ServerLibraryCreation, ALibraryFileOnAServerIsTheDatabaseWithTheTable)
{
    const test::PostgresTestDatabase cluster;
    ASSERT_TRUE(cluster.isValid());
    const test::MadeDatabase made(cluster);
    const auto db = CodeBlockRows::createLibraryFile(made.uri());
    EXPECT_TRUE(db->hasTable(QStringLiteral("codeblocks")));
    EXPECT_TRUE(CodeBlockRows::readAllBlocks(*db).empty());
    db->Close();
}
