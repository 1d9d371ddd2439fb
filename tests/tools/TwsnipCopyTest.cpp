// twsnip copy between folders and the private PostgreSQL cluster: every field and id kept, a
// target that holds a library refused, all or nothing.
#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "support/BlockLibrary.h"
#include "support/CaseName.h"
#include "support/MadeDatabase.h"
#include "support/PrivatePostgres.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"
#include "tools/twsnip/ProgressLine.h"
#include "tools/twsnip/SnipCommands.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tw::snip {
namespace {

std::vector<CodeBlock> blocksAt(const QString &path)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    std::vector<CodeBlock> blocks = CodeBlockRows::readAllBlocks(*db);
    db->Close();
    return blocks;
}

Variant fieldAt(const QString &path, std::int32_t id, const QString &field)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto rows = db->OpenRecordset(CodeBlockSources::parameters(id));
    Variant value = rows->Collect(field);
    rows->Close();
    db->Close();
    return value;
}

bool holdsTable(const QString &uri)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
    const bool held = db->hasTable(QStringLiteral("CodeBlocks"));
    db->Close();
    return held;
}

// A library whose blocks use every field in every way a user's may: Null apart from "", text
// beyond Latin-1, line ends, tabs, a full template, hidden blocks, and keys with gaps (2 and the
// last one deleted). Its ids are 1, 3, 4 and 5.
class Source
{
public:
    explicit Source(const QString &folder) : library(folder)
    {
        CodeBlock full;
        full.description = QStringLiteral("Grüße — 日本 😀");
        full.code = QStringLiteral("Sub <#1#>()\r\n@\t'<#9#>\r\nEnd Sub");
        full.hasParams = true;
        for (std::size_t i = 0; i < CodeBlock::ParameterCount; ++i) {
            full.parNames[i] = QStringLiteral("p%1").arg(i + 1);
            full.lastValues[i] = QStringLiteral("v%1 ’").arg(i + 1);
        }
        full.moduleName = QStringLiteral("frmMain");
        CodeBlock empties;
        empties.description = QString(QLatin1String(""));
        empties.code = std::nullopt;
        empties.env = std::nullopt;
        empties.moduleName = QString(QLatin1String(""));
        empties.lastValues[2] = QString(QLatin1String(""));
        CodeBlock hidden;
        hidden.description = QStringLiteral("Hidden");
        hidden.code = QString(32767, u'x');
        hidden.env = 0;
        CodeBlock gone;
        gone.description = QStringLiteral("deleted");
        for (const CodeBlock &block : {full, gone, empties, hidden, full, gone})
            library.add(block);
        library.execute(QStringLiteral("DELETE FROM CodeBlocks WHERE [id code] IN (2, 6)"));
        library.execute(QStringLiteral("UPDATE CodeBlocks SET fields = NULL WHERE [id code] = 3"));
    }

    test::BlockLibrary library;
};

Outcome copy(const QString &from, const QString &to)
{
    return run({QStringLiteral("copy"), from, to});
}

} // namespace

// Folder -> server -> folder: the blocks come back field for field with their ids, Null kept
// apart from "" (a Null yes/no too), on the server as well. Nothing is said on standard error
// without a terminal.
TEST(TwsnipCopy, AFolderToAServerAndBackKeepsEveryFieldAndId)
{
    const test::TestEnvironment env;
    const test::PostgresTestDatabase cluster;
    ASSERT_TRUE(cluster.isValid());
    const test::MadeDatabase server(cluster);
    const Source source(env.root() + QStringLiteral("/from/"));
    const QString back = env.root() + QStringLiteral("/back");
    ASSERT_TRUE(QDir().mkpath(back));

    const Outcome there = copy(env.root() + QStringLiteral("/from"), server.uri());
    EXPECT_EQ(there.err, QString());
    EXPECT_EQ(there.status, 0);
    EXPECT_EQ(
        there.out,
        QStringLiteral("Copied 4 blocks from %1 to %2\n").arg(source.library.path(), server.uri()));
    const Outcome home = copy(server.uri(), back);
    EXPECT_EQ(home.err, QString());
    EXPECT_EQ(
        home.out,
        QStringLiteral("Copied 4 blocks from %1 to %2/twsnip32.mdb\n").arg(server.uri(), back));

    const std::vector<CodeBlock> expected = blocksAt(source.library.path());
    ASSERT_EQ(expected.size(), 4u);
    std::vector<std::int32_t> ids;
    for (const CodeBlock &block : expected)
        ids.push_back(block.id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 3, 4, 5}));
    const QString backPath = back + QStringLiteral("/twsnip32.mdb");
    EXPECT_EQ(blocksAt(server.uri()), expected);
    EXPECT_EQ(blocksAt(backPath), expected);
    for (const QString &copied : {server.uri(), backPath}) {
        EXPECT_TRUE(fieldAt(copied, 3, QStringLiteral("fields")).isNull());
        EXPECT_EQ(fieldAt(copied, 1, QStringLiteral("fields")), Variant(true));
    }
}

namespace {

// The target's backend: a new folder, or a new database on the cluster. The source is a folder.
struct TargetCase
{
    const char *name;
    bool server;
};

class CopyTarget : public testing::TestWithParam<TargetCase>
{
protected:
    CopyTarget()
        : source(env.root() + QStringLiteral("/from/")),
          target(GetParam().server ? made.uri() : env.root() + QStringLiteral("/to"))
    {
        QDir().mkpath(env.root() + QStringLiteral("/to"));
    }

    // What the engine opens at the target.
    QString targetPath() const
    {
        return GetParam().server ? target : target + QStringLiteral("/twsnip32.mdb");
    }

    test::TestEnvironment env;
    test::PostgresTestDatabase cluster;
    test::MadeDatabase made{cluster};
    Source source;
    QString target;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, CopyTarget,
                         testing::Values(TargetCase{"Folder", false}, TargetCase{"Server", true}),
                         [](const testing::TestParamInfo<TargetCase> &param) {
                             return test::caseName(param.param.name);
                         });

// A block added to the copy gets an id above every copied one; a second copy into the target,
// which now holds a library, is refused with 3204 and changes nothing.
TEST_P(CopyTarget, NewBlocksGoAboveTheCopiedIdsAndATargetWithALibraryIsRefused)
{
    ASSERT_TRUE(cluster.isValid());
    ASSERT_EQ(copy(source.library.folder(), target).status, 0);
    {
        const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(targetPath());
        CodeBlockRows::appendBlocks(*db, test::numberedBlocks(1, 1, QStringLiteral("Added")));
        db->Close();
    }
    const std::vector<CodeBlock> before = blocksAt(targetPath());
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(before.back().id, 6);
    EXPECT_EQ(before.back().description, QStringLiteral("Added 1"));

    const Outcome again = copy(source.library.folder(), target);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, QString());
    EXPECT_EQ(again.err,
              GetParam().server
                  ? QStringLiteral("twsnip: The database '%1' already holds the table "
                                   "'CodeBlocks'; it was left as it was.\n")
                        .arg(target)
                  : QStringLiteral("twsnip: The file '%1' already exists; it was left as it "
                                   "was.\n")
                        .arg(targetPath()));
    EXPECT_EQ(blocksAt(targetPath()), before);
}

// A text the server cannot hold stops the copy naming the block and the field, and the target
// is left without a library; a source that does not exist makes nothing at all.
TEST(TwsnipCopy, AFailureMidCopyLeavesTheTargetWithoutALibrary)
{
    const test::TestEnvironment env;
    const test::PostgresTestDatabase cluster;
    ASSERT_TRUE(cluster.isValid());
    const test::MadeDatabase server(cluster);
    const test::BlockLibrary source(env.root() + QStringLiteral("/from/"));
    source.add(test::numberedBlocks(1, 1).front());
    CodeBlock nul = test::numberedBlocks(2, 2).front();
    nul.description = QStringLiteral("Has a NUL");
    nul.code = QString::fromUtf16(u"before\0after", 12);
    source.add(nul);
    source.add(test::numberedBlocks(3, 3).front());

    const Outcome failed = copy(source.folder(), server.uri());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, QString());
    EXPECT_EQ(failed.err, QStringLiteral("twsnip: Cannot copy the code block 2 'Has a NUL': The "
                                         "text for field 'code' holds the character U+0000, "
                                         "which a PostgreSQL database cannot store; nothing was "
                                         "saved.\n"));
    EXPECT_FALSE(holdsTable(server.uri()));

    const test::MadeDatabase untouched(cluster);
    const QString missing = env.root() + QStringLiteral("/missing/");
    const Outcome none = copy(missing, untouched.uri());
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.contains(missing + QStringLiteral("twsnip32.mdb")))
        << none.err.toStdString();
    const Outcome probe = copy(untouched.uri(), env.root());
    EXPECT_TRUE(probe.err.contains(QStringLiteral("Could not find the database")))
        << probe.err.toStdString();
}

// The bar a terminal shows: redrawn over itself, a line end once all is done.
TEST(TwsnipCopy, TheProgressBarAsATerminalShowsIt)
{
    EXPECT_EQ(progressLine(QStringLiteral("Copying"), 5, 10, QStringLiteral("blocks")),
              QStringLiteral("\rCopying [###############               ]  50% 5 of 10 blocks"));
    EXPECT_EQ(progressLine(QStringLiteral("Copying"), 1, 3, QStringLiteral("blocks")),
              QStringLiteral("\rCopying [#########                     ]  33% 1 of 3 blocks"));
    EXPECT_EQ(progressLine(QStringLiteral("Copying"), 1, 1, QStringLiteral("block")),
              QStringLiteral("\rCopying [##############################] 100% 1 of 1 block\n"));
    EXPECT_EQ(percentOf(0, 0), 100);
}

} // namespace tw::snip
