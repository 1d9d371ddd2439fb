// The twsnip program on a team library: a database on the private PostgreSQL cluster, named by
// its URI with --library or in the add-in's settings.
#include "data/CodeBlocksTable.h"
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

// env 1 puts the block in the list, and the stored value "SaveOrders" gives the fill test
// something to overwrite.
CodeBlock subHandler()
{
    CodeBlock sub;
    sub.description = QStringLiteral("Error handler for a Sub");
    sub.code = QStringLiteral("Sub <#1#>()\r\n@Exit Sub\r\nEnd Sub");
    sub.env = 1;
    sub.hasParams = true;
    sub.parNames[0] = QStringLiteral("Sub name");
    sub.lastValues[0] = QStringLiteral("SaveOrders");
    return sub;
}

class TwsnipOnAServer : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so without a server the
        // commands are not tried at all.
        ASSERT_TRUE(library.isReady());
        CodeBlock hidden;
        hidden.description = QStringLiteral("Hidden");
        hidden.code = QStringLiteral("H");
        hidden.env = 0;
        // The order gives the ids: the handler is created first and is block 1, which the tests
        // rely on. The block with env 0 is left out of lists but counts in an export.
        const CodeBlock blocks[] = {subHandler(), hidden};
        library.createBlocks(blocks);
    }
    // Runs the real program as a process, with --library and the URI put before the command.
    Outcome twsnip(const QStringList &arguments) const
    {
        return runProgram(QStringLiteral(TW_SNIP_EXE),
                          QStringList{QStringLiteral("--library"), library.setting()} + arguments);
    }

    // Must stay above library, which is built from it: members are constructed in order of
    // declaration and destroyed in reverse.
    TestEnvironment env;
    BackendLibrary library{Backend::Postgres, env};
};

// The steps share one database and build on each other: fill changes a stored value, the export
// holds both blocks, and the imports then run against that same library.
TEST_F(TwsnipOnAServer, EveryCommandWorksOnTheLibraryTheUriNames)
{
    const QString uri = library.setting();
    const Outcome list = twsnip({QStringLiteral("list")});
    EXPECT_EQ(list.err, QString());
    EXPECT_EQ(list.out, QStringLiteral("1\tError handler for a Sub\n"));
    // A search reads the list on two connections; the hidden block is not in it.
    const Outcome search = twsnip({QStringLiteral("list"), QStringLiteral("--search"), QStringLiteral("exit")});
    EXPECT_EQ(search.err, QString());
    EXPECT_EQ(search.out, QStringLiteral("1\tError handler for a Sub\n"));

    const Outcome show = twsnip({QStringLiteral("show"), QStringLiteral("a sub")});
    EXPECT_EQ(show.status, 0) << show.err.toStdString();
    EXPECT_TRUE(show.out.startsWith(QStringLiteral("Block 1: Error handler for a Sub\n")))
        << show.out.toStdString();

    // The parameter is given by its name, and "sub name" finds "Sub name" because case is ignored.
    const Outcome fill = twsnip({QStringLiteral("fill"), QStringLiteral("1"),
                                 QStringLiteral("--set"), QStringLiteral("sub name=Load")});
    EXPECT_EQ(fill.status, 0) << fill.err.toStdString();
    // In the template <#1#> becomes Load, the @ becomes four spaces and a line break is added at
    // the end.
    EXPECT_EQ(fill.out, QStringLiteral("Sub Load()\r\n    Exit Sub\r\nEnd Sub\r\n"));
    // Filling also saves the value, so Load has replaced SaveOrders in the table. The column
    // helper counts parameters from 1, while lastValues[0] is the same parameter in a CodeBlock.
    EXPECT_EQ(library.field(1, CodeBlocksTable::lastParVal(1)), Variant(QStringLiteral("Load")));

    // Names block 1 because a check of the whole library would also warn about the hidden block
    // and end with status 1.
    const Outcome check = twsnip({QStringLiteral("check"), QStringLiteral("1")});
    EXPECT_EQ(check.status, 0) << check.out.toStdString();
    EXPECT_EQ(check.err, QStringLiteral("1 block checked, no problems found\n"));

    const QString file = env.root() + QStringLiteral("/blocks.twsnip.json");
    const Outcome exported = twsnip({QStringLiteral("export"), QStringLiteral("--output"), file});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out, QStringLiteral("Exported 2 blocks to %1 (twsnip)\n").arg(file));
    EXPECT_TRUE(readFile(file).contains(QStringLiteral("Error handler for a Sub")));

    // The export comes back as already there; another tool's snippets come in, on the server.
    const Outcome again = twsnip({QStringLiteral("import"), file});
    // Finding every block already there is not a failure: the status stays 0.
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.out,
              QStringLiteral("Imported 0 blocks into %1 (2 already in the library)\n").arg(uri));
    const Outcome foreign =
        twsnip({QStringLiteral("import"), QStringLiteral(TW_SNIPPETS_DIR "/vb.code-snippets")});
    EXPECT_EQ(foreign.status, 0) << foreign.err.toStdString();
    // The number of imported snippets is left open here; the count below only has to exceed the
    // two blocks already there, so the sample file can grow.
    EXPECT_TRUE(foreign.out.endsWith(QStringLiteral(" into %1\n").arg(uri)))
        << foreign.out.toStdString();
    EXPECT_GT(library.scalar(QStringLiteral("SELECT count(*) FROM codeblocks")).toInt(), 2);

    // The same library when the add-in's settings name it.
    SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                         DatabaseLocation::writeKey(), uri);
    // Calls runProgram directly because the fixture's twsnip() always adds --library, which would
    // hide whether the settings are used. The output is compared with that of an explicit run, as
    // the list now holds imported snippets too.
    const Outcome listed = runProgram(QStringLiteral(TW_SNIP_EXE), {QStringLiteral("list")});
    EXPECT_EQ(listed.err, QString());
    EXPECT_EQ(listed.out, twsnip({QStringLiteral("list")}).out);
}

// A database the server does not have is the server's own error, not a missing file.
TEST_F(TwsnipOnAServer, ADatabaseTheServerDoesNotHaveIsNamedWithTheServersReason)
{
    const PostgresServer &server = library.postgres().server();
    // Only the database name is wrong. Socket folder, port and role are those of the running
    // server, so the connection reaches it and the refusal is its own.
    const QString uri = QStringLiteral("postgresql:///no_such_library?host=%1&port=%2&user=%3")
                            .arg(server.socketDir)
                            .arg(server.port)
                            .arg(server.role);
    const Outcome outcome = runProgram(QStringLiteral(TW_SNIP_EXE),
                                       {QStringLiteral("--library"), uri, QStringLiteral("list")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, QString());
    // The engine's log may say it first; the message is the last line.
    const QString message =
        QStringLiteral("twsnip: Could not find the database '%1' on the PostgreSQL server at the "
                       "socket folder %2 (port %3): database \"no_such_library\" does not "
                       "exist.\n")
            .arg(uri, server.socketDir)
            .arg(server.port);
    // The message must be the whole output or begin a line of its own; the line break in front
    // rules out a match in the middle of a line.
    EXPECT_TRUE(outcome.err.endsWith(QLatin1Char('\n') + message) || outcome.err == message)
        << outcome.err.toStdString();
}

} // namespace
} // namespace tw::test
